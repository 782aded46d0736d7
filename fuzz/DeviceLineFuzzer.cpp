// A device line from the settings file or the editor: every field and
// threshold reads from any text, fields without a "," survive a round
// trip through encode, and the host field reads as an ICMP host or a
// service address that either parses in full or says why not.
#include "core/DeviceLine.h"
#include "core/ServiceAddress.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

tally::LocalTime timeFrom(const std::uint8_t* data, std::size_t size) {
    tally::LocalTime now;
    if (size >= 3) {
        now.hour = data[0] % 24;
        now.minute = data[1] % 60;
        now.isoWeekday = data[2] % 7 + 1;
    }
    return now;
}

void checkServiceAddress(const std::string& host) {
    const tally::ServiceAddress address = tally::parseServiceAddress(host);
    const bool icmp = address.kind == tally::ProbeKind::Icmp;
    if (icmp && (!address.valid() || address.host != address.text || address.port != 0))
        std::abort();
    if (!icmp && address.valid() && (address.host.empty() || address.port == 0))
        std::abort();
    if (!address.valid() && (!address.host.empty() || address.port != 0))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const tally::DeviceLine line(std::string(reinterpret_cast<const char*>(data), size));
    for (int k = -1; k <= 8; ++k)
        (void)line.field(k);
    (void)line.isGap();
    (void)line.isCheckable();
    (void)line.alarmed();
    (void)line.rebootable();
    (void)line.percentThreshold();
    (void)line.megabyteThreshold();
    (void)line.rebootDue(timeFrom(data, size));

    const std::string name = line.name();
    const std::string host = line.host();
    checkServiceAddress(host);
    const std::string space = line.spaceCheck();
    const std::string path = line.path();
    const std::string times = line.rebootTimes();
    if (times.find(',') != std::string::npos)
        return 0; // the last field takes the rest of the line
    const auto again = tally::DeviceLine::encode(name, host, line.alarmed(), space, path,
                                                 line.rebootable(), times);
    if (again.name() != name || again.host() != host || again.spaceCheck() != space ||
        again.path() != path || again.rebootTimes() != times || again.alarmed() != line.alarmed() ||
        again.rebootable() != line.rebootable() ||
        again.percentThreshold() != line.percentThreshold() ||
        again.megabyteThreshold() != line.megabyteThreshold())
        std::abort();
    return 0;
}
