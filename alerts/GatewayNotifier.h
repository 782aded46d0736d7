#pragma once

#include "alerts/GatewayRequests.h"
#include "alerts/SmsRepeatRule.h"
#include "core/StatusNotifier.h"

#include <functional>
#include <string>

namespace tally {

class DeviceList;
class NotificationSender;
class PercentEncoder;
struct AlertState;
struct Settings;

// The status e-mail and SMS through the vendor's gateway, and the settings
// dialog's two test messages. Reads the settings, devices and alert lists in
// force at each call.
class GatewayNotifier : public StatusNotifier {
public:
    struct Sources {
        const Settings& settings;
        const DeviceList& devices;
        const AlertState& alerts;
        GatewayRequests::LastFreeSpace lastFreeSpace;
        // The behind lines of the failed devices reported (see
        // AlertDispatcher::behindLinesForReports); none when not given.
        std::function<std::string()> behindLines = {};
    };

    GatewayNotifier(Sources sources, NotificationSender& window, const PercentEncoder& percent,
                    std::string gatewayUrl)
        : sources_(std::move(sources)), window_(window), percent_(percent),
          gatewayUrl_(std::move(gatewayUrl)) {}

    void sendStatusEmail() override;
    void sendStatusSms() override;

    // The "Test" buttons, with the dialog's fields as they stand: one e-mail
    // request without waiting; one SMS request per number, one after the other.
    void sendTestEMail(const Settings& fields);
    void sendTestSms(const Settings& fields);

    const SmsRepeatRule& smsRepeat() const { return smsRepeat_; }

private:
    void sendSmsToEachNumber(const Settings& fields, const std::string& text);
    std::string behindLines() const;

    Sources sources_;
    NotificationSender& window_;
    const PercentEncoder& percent_;
    std::string gatewayUrl_;
    SmsRepeatRule smsRepeat_;
};

} // namespace tally
