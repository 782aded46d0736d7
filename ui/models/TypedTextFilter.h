#pragma once

#include <string>

namespace tally {

// Characters that texts typed into the dialogs may not hold, because the
// comma-joined device lines and gateway requests they end up in cannot carry
// them. They are dropped as they are typed or pasted.
class TypedTextFilter {
public:
    enum class Kind {
        Message, // message texts, gateway addresses, user name, numbers: " , : * |
        Name,    // device name: the same; spaces between words stay
        Host,    // device address: the same and the space, but ":" stays for
                 // IPv6 and service addresses
    };

    static bool isDropped(char c, Kind kind);
    static std::string filtered(const std::string& text, Kind kind);
    // Only the "," that would split a device line.
    static std::string withoutSeparators(const std::string& text);
};

} // namespace tally
