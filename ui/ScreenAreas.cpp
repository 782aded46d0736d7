/*
 * Lists every screen Qt knows, in QGuiApplication::screens() order, with its whole geometry and
 * the part left free of panels.
 */
#include "ui/ScreenAreas.h"

#include <QGuiApplication>
#include <QScreen>

namespace tally {

namespace {

PixelRect pixelRectOf(const QRect& rect) {
    return {rect.x(), rect.y(), rect.width(), rect.height()};
}

} // namespace

std::vector<ScreenArea> currentScreenAreas() {
    std::vector<ScreenArea> areas;
    for (const QScreen* screen : QGuiApplication::screens())
        areas.push_back(
            {pixelRectOf(screen->geometry()), pixelRectOf(screen->availableGeometry())});
    return areas;
}

} // namespace tally
