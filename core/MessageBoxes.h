#pragma once

#include <string>

namespace tally {

// What an alert box reports; at most one box of each kind is open.
enum class AlertBoxKind { Failure, LowDisk, BackOnline };
enum class AlertBoxLook { Warning, Information };

// Modal message boxes with an OK button (confirm: Yes and No). Texts use
// CR LF or LF CR line breaks as built by the caller.
class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    virtual void error(const std::string& text) = 0;
    virtual void warning(const std::string& text) = 0;
    virtual void information(const std::string& text) = 0;
    virtual bool confirm(const std::string& text) = 0;

    // An alert box returns at once: the box stays until the user closes it,
    // and a newer text of the same kind replaces the open box's text, so the
    // checks never wait for the user and boxes never pile up. Where boxes
    // are only noted (no windows), this default shows it as the others.
    virtual void alert(AlertBoxKind /*kind*/, AlertBoxLook look, const std::string& text) {
        if (look == AlertBoxLook::Warning)
            warning(text);
        else
            information(text);
    }
};

} // namespace tally
