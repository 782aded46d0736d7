/*
 * Keeps the toolbar's position and visibility in the per-user settings under three keys, opening
 * the settings afresh on each load or save.
 */
#include "platform/linux/QSettingsPlacementStore.h"

#include <QSettings>

namespace tally {

namespace {

const QString kLeft = QStringLiteral("Placement/Left");
const QString kTop = QStringLiteral("Placement/Top");
const QString kVisible = QStringLiteral("Placement/Visible");

} // namespace

std::optional<WindowPlacement> QSettingsPlacementStore::load() const {
    const QSettings settings(QStringLiteral("Grey-Heron"), QStringLiteral("Tally Lamp 2"));
    bool leftOk = false;
    bool topOk = false;
    WindowPlacement placement;
    placement.left = settings.value(kLeft).toInt(&leftOk);
    placement.top = settings.value(kTop).toInt(&topOk);
    // A placement comes back only when both coordinates read as integers, so a first run or a
    // damaged entry gives nullopt; a missing visibility counts as visible.
    if (!leftOk || !topOk)
        return std::nullopt;
    placement.visible = settings.value(kVisible, true).toBool();
    return placement;
}

void QSettingsPlacementStore::save(const WindowPlacement& placement) {
    QSettings settings(QStringLiteral("Grey-Heron"), QStringLiteral("Tally Lamp 2"));
    settings.setValue(kLeft, placement.left);
    settings.setValue(kTop, placement.top);
    settings.setValue(kVisible, placement.visible);
    // sync writes the values out now rather than leaving it to the settings object's end.
    settings.sync();
}

} // namespace tally
