/*
 * Assembles the gateway's request addresses, and the e-mail and SMS texts, from the device list
 * and the alert marks. Each user field is escaped through the PercentEncoder, with kPlain as the
 * characters left literal. The SMS text is split on its own %0A breaks, so those stay literal
 * while the rest is escaped.
 */
#include "alerts/GatewayRequests.h"

#include "core/AlertState.h"
#include "core/DeviceList.h"
#include "platform/PercentEncoder.h"
#include "support/TextFields.h"

#include <algorithm>
#include <string_view>

namespace tally {

namespace {

// The SMS line break, already in escaped form.
constexpr std::string_view kLineBreak = "%0A";

// Letters and digits stand as they are, and so do the delimiters that mean
// nothing inside a field of the request forms. "|" stays too: it separates
// the e-mail items and no item can hold one. Everything else is escaped:
// "#" (a fragment would cut the request short), "%", "+" (a space to form
// decoders), "&", ",", space, control and 8-bit bytes.
constexpr std::string_view kPlain = "-._~!$'()*;=:@/?|";

} // namespace

std::string GatewayRequests::queryText(const PercentEncoder& percent, const std::string& text) {
    return percent.encoded(text, kPlain);
}

std::string GatewayRequests::smsQueryText(const PercentEncoder& percent, const std::string& text) {
    // The "%0A" line breaks the text carries on purpose go out as they are.
    std::string out;
    std::string_view rest = text;
    // Example: "A (Failed)%0AB" encodes "A (Failed)", appends %0A untouched, then encodes "B"; the
    // space is escaped and the parentheses stay.
    for (auto at = rest.find(kLineBreak); at != std::string_view::npos;
         at = rest.find(kLineBreak)) {
        out += percent.encoded(rest.substr(0, at), kPlain);
        out += kLineBreak;
        rest.remove_prefix(at + kLineBreak.size());
    }
    out += percent.encoded(rest, kPlain);
    return out;
}

std::string GatewayRequests::email(const PercentEncoder& percent, const std::string& gatewayUrl,
                                   const std::string& addresses, const std::string& body) {
    // The "|" between the addresses and the body, like the bars inside the body, stays literal
    // because kPlain keeps it.
    return gatewayUrl + "?10," + queryText(percent, addresses) + "|" + queryText(percent, body);
}

std::string GatewayRequests::sms(const PercentEncoder& percent, const std::string& gatewayUrl,
                                 const std::string& user, const std::string& password,
                                 const std::string& number, const std::string& text) {
    return gatewayUrl + "?11," + queryText(percent, user) + "," + queryText(percent, password) +
           "," + queryText(percent, number) + "," + smsQueryText(percent, text);
}

std::string GatewayRequests::releaseQuery(const std::string& gatewayUrl,
                                          const std::string& productCode) {
    // The product code goes in unescaped.
    return gatewayUrl + "?42," + productCode;
}

std::string GatewayRequests::statusEMailBody(const DeviceList& devices, const AlertState& alerts,
                                             const LastFreeSpace& lastFreeSpace,
                                             const std::string& behindLines) {
    std::string body;
    for (std::size_t index = 0; index < devices.size(); ++index) {
        const DeviceLine& device = devices.at(index);
        if (device.isGap()) {
            body += "||||";
            continue;
        }
        const std::string name = device.name();
        // A free space of "0" means nothing measured yet, so such a device shows "Unknown" even
        // when marked low; without a function every device counts as measured.
        const bool measured = !lastFreeSpace || lastFreeSpace(index) != "0";
        const bool low = measured && alerts.lowDiskDevices.marked(index, name);
        // Marks are looked up by index and name, so two lines with the same name keep separate
        // verdicts.
        body += name + "|" + device.host() + "|" + (low ? "Disk Low" : "Unknown") + "|" +
                (alerts.failedDevices.marked(index, name) ? "Failed" : "OK") + "|";
    }
    return body + behindLines;
}

std::string GatewayRequests::statusSmsText(const DeviceList& devices, const AlertState& alerts,
                                           const std::string& behindLines) {
    std::string text;
    for (std::size_t index = 0; index < devices.size(); ++index) {
        const DeviceLine& device = devices.at(index);
        if (device.isGap())
            continue;
        const std::string name = device.name();
        if (alerts.lowDiskDevices.marked(index, name))
            text += name + " (Disk Low)%0A";
        if (alerts.failedDevices.marked(index, name))
            text += name + " (Failed)%0A";
    }
    std::size_t start = 0;
    // Splits the behind lines on '\n' and ends each with %0A: "x\ny" gives "x%0Ay%0A", and a
    // trailing newline adds no empty line.
    while (start < behindLines.size()) {
        const std::size_t end = std::min(behindLines.find('\n', start), behindLines.size());
        text += behindLines.substr(start, end - start) + "%0A";
        start = end + 1;
    }
    return text;
}

std::vector<std::string> GatewayRequests::smsNumbers(const std::string& numberField) {
    // There is one more entry than separators: "a;b;" gives a, b and an empty number.
    const int count = countOf(numberField, ";") + 1;
    std::vector<std::string> numbers;
    numbers.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        numbers.push_back(extractField(numberField, i, ";", true));
    return numbers;
}

} // namespace tally
