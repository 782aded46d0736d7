#include "support/WellKnownFolders.h"

#include "platform/Environment.h"
#include "support/AsciiCase.h"

#include <array>
#include <optional>

namespace tally {

namespace {

std::string withTrailingSlash(std::string path) {
    if (path.empty() || path.back() != '/')
        path += '/';
    return path;
}

std::optional<std::string> nonEmptyVariable(const Environment& environment,
                                            const std::string& name) {
    auto value = environment.variable(name);
    if (!value || value->empty())
        return std::nullopt;
    return value;
}

struct FixedFolder {
    std::string_view name;
    std::string_view path;
};

constexpr std::array<FixedFolder, 6> kFixedFolders = {{
    {"windows", "/usr/"},
    {"system32", "/usr/bin/"},
    {"programfiles", "/opt/"},
    {"alldesktop", "/usr/share/applications/"},
    {"allprograms", "/usr/share/applications/"},
    {"allstartup", "/etc/xdg/autostart/"},
}};

} // namespace

// Folder names on Linux. Paths are case-sensitive, so they are returned as
// found; a variable counts as missing only when it is unset or empty.
//
//   name                      | path
//   --------------------------+-----------------------------------
//   temp                      | $TMPDIR, else "/tmp/"
//   profile, favorites        | $HOME, else "/"
//   windows                   | "/usr/"
//   system32                  | "/usr/bin/"
//   programfiles              | "/opt/"
//   alldesktop, allprograms   | "/usr/share/applications/"
//   allstartup                | "/etc/xdg/autostart/"
//   any other name            | "/"
std::string expandFolder(std::string_view name, const Environment& environment) {
    const std::string lowered = asciiLower(name);
    if (lowered == "temp")
        return withTrailingSlash(nonEmptyVariable(environment, "TMPDIR").value_or("/tmp/"));
    if (lowered == "profile" || lowered == "favorites")
        return withTrailingSlash(nonEmptyVariable(environment, "HOME").value_or("/"));
    for (const FixedFolder& folder : kFixedFolders) {
        if (lowered == folder.name)
            return std::string(folder.path);
    }
    return "/";
}

} // namespace tally
