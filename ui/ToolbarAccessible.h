#pragma once

#include <map>

#include <QAccessibleWidget>

namespace tally {

class ToolbarWindow;

// The bar for screen readers: a tool bar whose children are its device
// tiles (gaps left out), in the bar's order.
class ToolbarAccessible : public QAccessibleWidget {
public:
    explicit ToolbarAccessible(ToolbarWindow* bar);
    ~ToolbarAccessible() override;

    // Makes the bar's accessible interface known to Qt; once per program.
    static void installFactory();
    // Tells a screen reader that the device's tile changed what it shows.
    static void tileChanged(ToolbarWindow* bar, int device);

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;

private:
    ToolbarWindow* bar() const;
    int deviceOfChild(int index) const;

    // The tiles' interfaces by device, registered with Qt, which owns them.
    mutable std::map<int, QAccessible::Id> tiles_;
};

} // namespace tally
