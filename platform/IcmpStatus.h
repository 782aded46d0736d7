/*
 * Names the IP status codes an echo ends with and turns any code into words: text() gives the text
 * the host checker logs, and failureReason() gives the shorter reason a failed device shows. Both
 * are pure inline functions with no state. text() covers every named code plus a few with no
 * constant here (11019 to 11021, 11255), so a caller can pass any code it receives.
 */
#pragma once

#include <cstdint>
#include <string>

namespace tally {

// IP status codes an echo ends with, in the numbering the program reports.
namespace IcmpStatus {
inline constexpr std::int32_t Success = 0;
inline constexpr std::int32_t BufferTooSmall = 11001;
inline constexpr std::int32_t DestNetUnreachable = 11002;
inline constexpr std::int32_t DestHostUnreachable = 11003;
inline constexpr std::int32_t DestProtocolUnreachable = 11004;
inline constexpr std::int32_t DestPortUnreachable = 11005;
inline constexpr std::int32_t NoResources = 11006;
inline constexpr std::int32_t BadOption = 11007;
inline constexpr std::int32_t HardwareError = 11008;
inline constexpr std::int32_t PacketTooBig = 11009;
inline constexpr std::int32_t RequestTimedOut = 11010;
inline constexpr std::int32_t BadRequest = 11011;
inline constexpr std::int32_t BadRoute = 11012;
inline constexpr std::int32_t TtlExpiredTransit = 11013;
inline constexpr std::int32_t TtlExpiredReassembly = 11014;
inline constexpr std::int32_t ParameterProblem = 11015;
inline constexpr std::int32_t SourceQuench = 11016;
inline constexpr std::int32_t OptionTooBig = 11017;
inline constexpr std::int32_t BadDestination = 11018;
inline constexpr std::int32_t GeneralFailure = 11050;

// The text the host checker logs for a status code.
inline std::string text(std::int32_t code) {
    // The cases use the raw numbers rather than the constants above, so changing a constant's
    // value does not change its text here. Any code not listed falls to the default, for example
    // 42 gives "ICMP error #42" and -1 gives "ICMP error #-1".
    switch (code) {
    case 0:
        return "No error";
    case 11001:
        return "Buffer too small";
    case 11002:
        return "Destination network unreachable";
    case 11003:
        return "Destination host unreachable";
    case 11004:
        return "Destination protocol unreachable";
    case 11005:
        return "Destination port unreachable";
    case 11006:
        return "No resources";
    case 11007:
        return "Bad option";
    case 11008:
        return "Hardware error";
    case 11009:
        return "Packet too big";
    case 11010:
        return "Request timed out";
    case 11011:
        return "Bad request";
    case 11012:
        return "Bad route";
    case 11013:
        return "TTL expired in transit";
    case 11014:
        return "TTL expired in reassembly";
    case 11015:
        return "Parameter problem";
    case 11016:
        return "Source quench";
    case 11017:
        return "Option too big";
    case 11018:
        return "Bad Destination";
    case 11019:
        return "Address deleted";
    case 11020:
        return "Spec MTU change";
    case 11021:
        return "MTU change";
    case 11050:
        return "General failure";
    case 11255:
        return "Pending";
    default:
        return "ICMP error #" + std::to_string(code);
    }
}

// Why an echo that ended with code failed, as a failed device tells it:
// "time-out", "unreachable (Destination host unreachable)", "name not found".
inline std::string failureReason(std::int32_t code) {
    // Only three kinds of failure are reworded. A time-out gives "time-out", BadDestination gives
    // "name not found", and the seven routing and reachability codes are wrapped around their
    // text(), so 11003 becomes "unreachable (Destination host unreachable)". Every other code,
    // Success (0) included, returns text() unchanged, so PacketTooBig (11009) gives "Packet too
    // big".
    switch (code) {
    case RequestTimedOut:
        return "time-out";
    case BadDestination:
        return "name not found";
    case DestNetUnreachable:
    case DestHostUnreachable:
    case DestProtocolUnreachable:
    case DestPortUnreachable:
    case BadRoute:
    case TtlExpiredTransit:
    case TtlExpiredReassembly:
        return "unreachable (" + text(code) + ")";
    default:
        return text(code);
    }
}
} // namespace IcmpStatus

} // namespace tally
