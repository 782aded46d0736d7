/*
 * Exposes the bar to Qt's accessibility as a tool bar whose children are its non-gap tiles,
 * numbered in bar order with gaps skipped. The factory builds this interface for any
 * ToolbarWindow. Tile interfaces are made in child the first time they are asked for, registered
 * with Qt and remembered by device, so repeated calls for a device give the same registered
 * interface while this object lives.
 */
#include "ui/ToolbarAccessible.h"

#include "ui/TileAccessible.h"
#include "ui/ToolbarWindow.h"

namespace tally {

namespace {

QAccessibleInterface* barFactory(const QString&, QObject* object) {
    if (auto* bar = qobject_cast<ToolbarWindow*>(object))
        return new ToolbarAccessible(bar);
    return nullptr;
}

} // namespace

ToolbarAccessible::ToolbarAccessible(ToolbarWindow* bar)
    : QAccessibleWidget(bar, QAccessible::ToolBar) {}

ToolbarAccessible::~ToolbarAccessible() {
    // Every id here was registered in child; deleting by id removes those tile interfaces along
    // with the bar's.
    for (const auto& [device, id] : tiles_)
        QAccessible::deleteAccessibleInterface(id);
}

void ToolbarAccessible::installFactory() {
    // A function-local static is initialised once, so later calls do not install the factory
    // again.
    static const bool installed = [] {
        QAccessible::installFactory(barFactory);
        return true;
    }();
    (void)installed;
}

void ToolbarAccessible::tileChanged(ToolbarWindow* bar, int device) {
    // With no active assistive client there is nobody to tell, so the bar's interface is not even
    // looked up.
    if (!QAccessible::isActive())
        return;
    QAccessibleInterface* barInterface = QAccessible::queryAccessibleInterface(bar);
    if (barInterface == nullptr)
        return;
    for (int index = 0; index < barInterface->childCount(); ++index) {
        QAccessibleInterface* tile = barInterface->child(index);
        // The cast holds because child only hands out TileAccessible interfaces.
        if (static_cast<TileAccessible*>(tile)->device() != device)
            continue;
        QAccessibleEvent named(tile, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&named);
        QAccessibleEvent described(tile, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&described);
        return;
    }
}

ToolbarWindow* ToolbarAccessible::bar() const {
    return static_cast<ToolbarWindow*>(widget());
}

int ToolbarAccessible::deviceOfChild(int index) const {
    // seen counts non-gap tiles: for gap, A, gap, B and index 1, seen becomes 0 at device 1 and 1
    // at device 3, so device 3 is returned.
    int seen = -1;
    for (int device = 0; device < bar()->tileCount(); ++device)
        if (!bar()->tileIsGap(device) && ++seen == index)
            return device;
    return -1;
}

int ToolbarAccessible::childCount() const {
    int count = 0;
    for (int device = 0; device < bar()->tileCount(); ++device)
        count += bar()->tileIsGap(device) ? 0 : 1;
    return count;
}

QAccessibleInterface* ToolbarAccessible::child(int index) const {
    const int device = deviceOfChild(index);
    if (device < 0)
        return nullptr;
    auto known = tiles_.find(device);
    if (known == tiles_.end()) {
        auto* tile = new TileAccessible(bar(), device);
        known = tiles_.emplace(device, QAccessible::registerAccessibleInterface(tile)).first;
    }
    return QAccessible::accessibleInterface(known->second);
}

int ToolbarAccessible::indexOfChild(const QAccessibleInterface* child) const {
    for (int index = 0; index < childCount(); ++index)
        if (this->child(index) == child)
            return index;
    return -1;
}

QAccessibleInterface* ToolbarAccessible::childAt(int x, int y) const {
    for (int index = 0; index < childCount(); ++index)
        if (QAccessibleInterface* tile = child(index); tile->rect().contains(x, y))
            return tile;
    return nullptr;
}

} // namespace tally
