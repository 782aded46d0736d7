#include "ui/models/WindowSystemChoice.h"

namespace tally {

namespace {

bool nonEmpty(const std::optional<std::string>& value) {
    return value.has_value() && !value->empty();
}

} // namespace

bool WindowSystemChoice::isWaylandSession(const Session& session) {
    return nonEmpty(session.waylandDisplay) || session.sessionType == "wayland";
}

std::optional<std::string> WindowSystemChoice::platformFor(const Session& session) {
    // A platform the user named is his choice; without an X display there is
    // nothing to prefer over the toolkit's own pick.
    if (nonEmpty(session.qpaPlatform) || !isWaylandSession(session) ||
        !nonEmpty(session.x11Display))
        return std::nullopt;
    return kXFirst;
}

bool WindowSystemChoice::placedByCompositor(const std::string& platformName) {
    return platformName.starts_with("wayland");
}

} // namespace tally
