#pragma once

#include <string>

namespace tally {

// Sends a status text once: on the call that builds it for the
// (consecutive + 1)-th time in a row. A changed text starts the count again.
// Kept for the program's lifetime, never saved.
class SmsRepeatRule {
public:
    // Records text as this call's status text; true when it is to be sent.
    bool shouldSend(const std::string& text, int consecutive);

    const std::string& lastText() const { return lastText_; }

private:
    std::string lastText_;
    int repeatCount_ = 0;
};

} // namespace tally
