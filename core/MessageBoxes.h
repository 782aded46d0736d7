#pragma once

#include <string>

namespace tally {

// Modal message boxes with an OK button (confirm: Yes and No). Texts use
// CR LF or LF CR line breaks as built by the caller.
class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    virtual void error(const std::string& text) = 0;
    virtual void warning(const std::string& text) = 0;
    virtual void information(const std::string& text) = 0;
    virtual bool confirm(const std::string& text) = 0;
};

} // namespace tally
