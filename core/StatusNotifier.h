#pragma once

namespace tally {

// The two gateway notifications the alert pass and the after-reboot actions
// call. They read the device lists, the alert state and the settings in force.
class StatusNotifier {
public:
    virtual ~StatusNotifier() = default;
    // Builds the status e-mail and hands it to the notification window; does not wait.
    virtual void sendStatusEmail() = 0;
    // Builds the status text, applies the repeat rule and sends it to each number
    // in turn; returns after the last request has finished.
    virtual void sendStatusSms() = 0;
};

} // namespace tally
