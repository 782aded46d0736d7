/*
 * Builds the program's autostart desktop entry: the entry file's path under a configuration
 * folder, and the entry's text. The Exec line carries the executable path. The path is written
 * unchanged unless it contains a reserved character; in that case it is wrapped in double quotes,
 * with the escapes that both the quoting and the Exec key require.
 */
#include "core/AutostartEntry.h"

#include <string_view>

namespace tally {

// configHome must already end in a separator, because nothing is added before autostart/.
std::string AutostartEntry::path(const std::string& configHome) {
    return configHome + "autostart/" + kDesktopId;
}

std::string AutostartEntry::execQuoted(const std::string& executablePath) {
    constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`=%";
    if (executablePath.find_first_of(kReserved) == std::string::npos)
        return executablePath;
    // Inside double quotes, ", `, $ and \ take a backslash; the Exec key's
    // own escaping doubles every backslash once more, and % is written %%.
    std::string quoted = "\"";
    for (const char c : executablePath) {
        if (c == '"' || c == '`' || c == '$')
            quoted += "\\\\";
        else if (c == '\\')
            quoted += "\\\\\\";
        else if (c == '%')
            quoted += '%';
        // For example, a"b is written "a\\"b", each backslash becomes four, and % becomes %%.
        quoted += c;
    }
    return quoted + "\"";
}

std::string AutostartEntry::contents(const std::string& executablePath) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Tally Lamp\n"
           "Comment=Network device monitor on a small always-on-top bar\n"
           "Exec=" +
           execQuoted(executablePath) +
           "\n"
           "Icon=tallylamp\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

} // namespace tally
