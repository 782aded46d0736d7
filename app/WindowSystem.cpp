/*
 * Gathers the Qt platform variable, WAYLAND_DISPLAY, XDG_SESSION_TYPE and DISPLAY into a session
 * and, when WindowSystemChoice names a platform, sets it in the process environment so that
 * QApplication reads it once constructed. The platform Qt finally loaded is checked later to
 * decide on the log note.
 */
#include "app/WindowSystem.h"

#include "core/EventLog.h"
#include "platform/Environment.h"
#include "ui/QtText.h"
#include "ui/models/WindowSystemChoice.h"

#include <QGuiApplication>

namespace tally {

void WindowSystem::chooseBeforeStart(const Environment& environment) {
    const WindowSystemChoice::Session session{
        .qpaPlatform = environment.variable(WindowSystemChoice::kPlatformVariable),
        .waylandDisplay = environment.variable("WAYLAND_DISPLAY"),
        .sessionType = environment.variable("XDG_SESSION_TYPE"),
        .x11Display = environment.variable("DISPLAY")};
    // With no choice, the variable is left as it was.
    if (const auto platform = WindowSystemChoice::platformFor(session))
        qputenv(WindowSystemChoice::kPlatformVariable, QByteArray(platform->c_str()));
}

void WindowSystem::noteIfPlacedByCompositor(EventLog& log) {
    if (WindowSystemChoice::placedByCompositor(toStdString(QGuiApplication::platformName())))
        log.addToLog(WindowSystemChoice::kCompositorNote);
}

} // namespace tally
