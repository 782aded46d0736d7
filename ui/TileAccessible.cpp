/*
 * Answers a screen reader's questions about one device tile by asking the ToolbarWindow afresh
 * each time, through a QPointer, so a destroyed bar turns every answer into empty text, a null
 * window or parent, or an invisible state. isValid also fails for a gap, or for a device past the
 * bar's current tile count after a rebuild shortened the list.
 */
#include "ui/TileAccessible.h"

#include "ui/LogicTexts.h"
#include "ui/QtText.h"
#include "ui/ToolbarWindow.h"
#include "ui/models/TileDescription.h"

#include <QCoreApplication>

namespace tally {

bool TileAccessible::isValid() const {
    return bar_ != nullptr && device_ < bar_->tileCount() && !bar_->tileIsGap(device_);
}

QWindow* TileAccessible::window() const {
    return bar_ != nullptr ? bar_->windowHandle() : nullptr;
}

QAccessibleInterface* TileAccessible::parent() const {
    return bar_ != nullptr ? QAccessible::queryAccessibleInterface(bar_.data()) : nullptr;
}

QString TileAccessible::text(QAccessible::Text kind) const {
    if (!isValid())
        return {};
    // The state text gets the mark appended after a comma only when markText gives a non-empty
    // string; Description returns just this, Name puts the device text before it, and any other
    // kind is empty.
    QString state = LogicTexts::translated(TileDescription::stateText(bar_->tileState(device_)));
    if (const char* mark = TileDescription::markText(bar_->tileMark(device_)); *mark != '\0')
        //: A tile's state, then the mark it shows: "not answering, acknowledged".
        state = QCoreApplication::translate("TileAccessible", "%1, %2")
                    .arg(state, LogicTexts::translated(mark));
    if (kind == QAccessible::Description)
        return state;
    if (kind != QAccessible::Name)
        return {};
    const QString device =
        toQString(TileDescription::deviceText(bar_->tileName(device_), bar_->tileHost(device_)));
    //: A tile's spoken name: the device, then what its tile shows.
    return QCoreApplication::translate("TileAccessible", "%1: %2").arg(device, state);
}

QRect TileAccessible::rect() const {
    if (!isValid())
        return {};
    const QRect inBar = bar_->tileRect(device_);
    // tileRect is in the bar's coordinates, and only its top left is mapped to the screen, since
    // the size is the same in both.
    return QRect(bar_->mapToGlobal(inBar.topLeft()), inBar.size());
}

QAccessible::State TileAccessible::state() const {
    QAccessible::State state;
    state.invisible = !isValid() || !bar_->isVisible();
    state.readOnly = true;
    return state;
}

} // namespace tally
