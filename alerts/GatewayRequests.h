#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace tally {

class DeviceList;
class PercentEncoder;
struct AlertState;

// The gateway's request addresses and the texts they carry. Each request is
// the gateway address, "?", a two-digit code, "," and the fields, each
// escaped where a URL query cannot carry it literally (the SMS text keeps
// its line breaks, already written as "%0A").
class GatewayRequests {
public:
    static constexpr const char* kTestMessage = "Tally Lamp Test Message";

    // The last measured free space of the device at an index ("0": none yet).
    using LastFreeSpace = std::function<std::string(std::size_t index)>;

    // A field text with "%HH" for every byte a query cannot carry as itself:
    // "#", "%", "+", "&", ",", space, control and 8-bit bytes among them, so
    // that a decoding gateway gets back exactly what was typed.
    static std::string queryText(const PercentEncoder& percent, const std::string& text);
    // The same for an SMS text, whose "%0A" line breaks stay as they are.
    static std::string smsQueryText(const PercentEncoder& percent, const std::string& text);

    // 10: "10," + addresses + "|" + body.
    static std::string email(const PercentEncoder& percent, const std::string& gatewayUrl,
                             const std::string& addresses, const std::string& body);
    // 11: "11," + user + "," + password + "," + number + "," + text.
    static std::string sms(const PercentEncoder& percent, const std::string& gatewayUrl,
                           const std::string& user, const std::string& password,
                           const std::string& number, const std::string& text);
    // 42: "42," + product code.
    static std::string releaseQuery(const std::string& gatewayUrl, const std::string& productCode);

    // Per device "name|host|disk|ping|", per gap "||||". Each entry's disk
    // and ping verdicts are its own (the alert state's marks), never found
    // by its name in the joined lists. After the last bar, the behind lines
    // ("N device(s) behind NAME unreachable.", one per line) when there are.
    static std::string statusEMailBody(const DeviceList& devices, const AlertState& alerts,
                                       const LastFreeSpace& lastFreeSpace,
                                       const std::string& behindLines = {});
    // Per device "name (Disk Low)%0A" and/or "name (Failed)%0A"; gaps
    // skipped; then each behind line and "%0A".
    static std::string statusSmsText(const DeviceList& devices, const AlertState& alerts,
                                     const std::string& behindLines = {});

    // The ";"-separated entries of the number field; an empty field or a
    // trailing ";" gives an empty number.
    static std::vector<std::string> smsNumbers(const std::string& numberField);
};

} // namespace tally
