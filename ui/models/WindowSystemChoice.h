#pragma once

#include <optional>
#include <string>

namespace tally {

// Which window system the bar runs on. A native Wayland window can neither
// place itself nor stay on top, so in a Wayland session the bar goes through
// Xwayland when there is one, unless the user has named a platform himself.
class WindowSystemChoice {
public:
    // The environment values the choice depends on; nothing means unset.
    struct Session {
        std::optional<std::string> qpaPlatform;    // QT_QPA_PLATFORM
        std::optional<std::string> waylandDisplay; // WAYLAND_DISPLAY
        std::optional<std::string> sessionType;    // XDG_SESSION_TYPE
        std::optional<std::string> x11Display;     // DISPLAY
    };

    static constexpr const char* kPlatformVariable = "QT_QPA_PLATFORM";
    // Tried in order: X first, Wayland when no X server answers.
    static constexpr const char* kXFirst = "xcb;wayland";
    static constexpr const char* kCompositorNote =
        "WAYLAND: Window placement and staying on top are up to the compositor";

    // The platform list to set before the application starts, or nothing to
    // leave the choice to the toolkit.
    static std::optional<std::string> platformFor(const Session& session);

    // Whether windows on this platform are placed by the compositor alone.
    static bool placedByCompositor(const std::string& platformName);

private:
    static bool isWaylandSession(const Session& session);
};

} // namespace tally
