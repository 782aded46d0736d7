#include "alerts/GatewayRequests.h"

#include "core/AlertState.h"
#include "core/DeviceList.h"
#include "support/NatTextHandler.h"

namespace tally {

std::string GatewayRequests::email(const std::string& gatewayUrl, const std::string& addresses,
                                   const std::string& body) {
    return gatewayUrl + "?10," + addresses + "|" + body;
}

std::string GatewayRequests::sms(const std::string& gatewayUrl, const std::string& user,
                                 const std::string& password, const std::string& number,
                                 const std::string& text) {
    return gatewayUrl + "?11," + user + "," + password + "," + number + "," + text;
}

std::string GatewayRequests::releaseQuery(const std::string& gatewayUrl,
                                          const std::string& productCode) {
    return gatewayUrl + "?42," + productCode;
}

std::string GatewayRequests::statusEMailBody(const DeviceList& devices, const AlertState& alerts,
                                             const LastFreeSpace& lastFreeSpace) {
    std::string body;
    for (std::size_t index = 0; index < devices.size(); ++index) {
        const DeviceLine& device = devices.at(index);
        if (device.isGap()) {
            body += "||||";
            continue;
        }
        const std::string name = device.name();
        const bool measured = !lastFreeSpace || lastFreeSpace(index) != "0";
        const bool low = measured && occursIn(name, alerts.lowDiskNow);
        body += name + "|" + device.host() + "|" + (low ? "Disk Low" : "Unknown") + "|" +
                (occursIn(name, alerts.failedNow) ? "Failed" : "OK") + "|";
    }
    return body;
}

std::string GatewayRequests::statusSmsText(const DeviceList& devices, const AlertState& alerts) {
    std::string text;
    for (const DeviceLine& device : devices.entries()) {
        if (device.isGap())
            continue;
        const std::string name = device.name();
        if (occursIn(name, alerts.lowDiskNow))
            text += name + " (Disk Low)%0A";
        if (occursIn(name, alerts.failedNow))
            text += name + " (Failed)%0A";
    }
    return text;
}

std::vector<std::string> GatewayRequests::smsNumbers(const std::string& numberField) {
    const int count = NatTextHandler::CountOf(numberField, ";") + 1;
    std::vector<std::string> numbers;
    numbers.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        numbers.push_back(NatTextHandler::ExtractField(numberField, i, ";", true));
    return numbers;
}

bool GatewayRequests::occursIn(const std::string& name, const std::string& nameList) {
    // An empty name occurs nowhere, as with a plain position search.
    return !name.empty() && nameList.find(name) != std::string::npos;
}

} // namespace tally
