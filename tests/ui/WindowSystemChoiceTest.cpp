/*
 * Checks two WindowSystemChoice rules against tables: platformFor decides from the session
 * variables whether to force the X platform, and placedByCompositor says whether a platform name
 * leaves window placement to the compositor. Each Session is built in the order the rows use: the
 * user's platform choice, the Wayland display, the session type and the X display.
 */
#include "ui/models/WindowSystemChoice.h"

#include <gtest/gtest.h>

namespace tally {
namespace {

using Session = WindowSystemChoice::Session;
// An empty optional stands for an absent variable, which the rows keep apart from a variable set
// to the empty string.
const std::optional<std::string> kUnset;

// From the rows, platformFor gives kXFirst only when all three hold: a non-empty Wayland display
// or a session type of "wayland"; a non-empty X display; and no non-empty platform choice. An
// empty choice counts as none, and an empty display counts as absent.
TEST(WindowSystemChoiceTest, AWaylandSessionWithAnXServerGoesThroughX) {
    struct Case {
        const char* what;
        Session session;
        std::optional<std::string> expected;
    };
    // Wrapped in the optional type so that rows expecting the X platform can hold it in the
    // expected column.
    const std::optional<std::string> xFirst = WindowSystemChoice::kXFirst;
    const Case cases[] = {
        {"plain X session", {kUnset, kUnset, "x11", ":0"}, kUnset},
        {"no session variables at all", {kUnset, kUnset, kUnset, ":0"}, kUnset},
        {"Wayland display and Xwayland", {kUnset, "wayland-0", "wayland", ":0"}, xFirst},
        {"Wayland display, session type unset", {kUnset, "wayland-0", kUnset, ":1"}, xFirst},
        {"session type alone says Wayland", {kUnset, kUnset, "wayland", ":0"}, xFirst},
        {"empty Wayland display is no Wayland", {kUnset, "", "x11", ":0"}, kUnset},
        {"user chose Wayland", {"wayland", "wayland-0", "wayland", ":0"}, kUnset},
        {"user chose offscreen", {"offscreen", "wayland-0", "wayland", ":0"}, kUnset},
        {"empty platform is no choice", {"", "wayland-0", "wayland", ":0"}, xFirst},
        {"Wayland without any X server", {kUnset, "wayland-0", "wayland", kUnset}, kUnset},
        {"Wayland with an empty X display", {kUnset, "wayland-0", "wayland", ""}, kUnset},
        {"neither Wayland nor X", {kUnset, kUnset, "tty", kUnset}, kUnset},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(WindowSystemChoice::platformFor(c.session), c.expected);
    }
}

// Only the two Wayland names give true; xcb, offscreen and the empty name give false.
TEST(WindowSystemChoiceTest, OnlyWaylandPlatformsLeavePlacementToTheCompositor) {
    const std::pair<const char*, bool> cases[] = {
        {"wayland", true}, {"wayland-egl", true}, {"xcb", false}, {"offscreen", false}, {"", false},
    };
    for (const auto& [platform, expected] : cases) {
        SCOPED_TRACE(platform);
        EXPECT_EQ(WindowSystemChoice::placedByCompositor(platform), expected);
    }
}

} // namespace
} // namespace tally
