/*
 * Builds status and test messages through GatewayRequests and hands each finished request address
 * to the NotificationSender window. A status SMS must first pass the repeat rule, then goes to
 * each number in turn.
 */
#include "alerts/GatewayNotifier.h"

#include "alerts/NotificationSender.h"
#include "core/Settings.h"

namespace tally {

void GatewayNotifier::sendStatusEmail() {
    const std::string body = GatewayRequests::statusEMailBody(
        sources_.devices, sources_.alerts, sources_.lastFreeSpace, behindLines());
    window_.sendGatewayRequest(
        GatewayRequests::email(percent_, gatewayUrl_, sources_.settings.emailAddr, body));
}

void GatewayNotifier::sendStatusSms() {
    const std::string text =
        GatewayRequests::statusSmsText(sources_.devices, sources_.alerts, behindLines());
    // The repeat rule decides from the text and the consecutive setting whether this SMS goes out
    // at all.
    if (smsRepeat_.shouldSend(text, sources_.settings.smsConsec))
        sendSmsToEachNumber(sources_.settings, text);
}

std::string GatewayNotifier::behindLines() const {
    // Without a behind function there are no behind lines.
    return sources_.behindLines ? sources_.behindLines() : std::string();
}

void GatewayNotifier::sendTestEMail(const Settings& fields) {
    window_.sendGatewayRequest(GatewayRequests::email(percent_, gatewayUrl_, fields.emailAddr,
                                                      GatewayRequests::kTestMessage));
}

void GatewayNotifier::sendTestSms(const Settings& fields) {
    sendSmsToEachNumber(fields, GatewayRequests::kTestMessage);
}

void GatewayNotifier::sendSmsToEachNumber(const Settings& fields, const std::string& text) {
    // Copied first: the settings may change while the window events run.
    const std::string user = fields.smsUser;
    const std::string password = fields.smsPassword;
    for (const std::string& number : GatewayRequests::smsNumbers(fields.smsNum)) {
        window_.sendGatewayRequest(
            GatewayRequests::sms(percent_, gatewayUrl_, user, password, number, text));
        // Waits until the notification is hidden before sending the next number's request.
        window_.waitUntilNotificationHidden();
    }
}

} // namespace tally
