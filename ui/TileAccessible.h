#pragma once

#include <QAccessibleInterface>
#include <QPointer>

namespace tally {

class ToolbarWindow;

// One tile of the bar as a screen reader sees it: named after its device and
// address, described by what the tile shows. It reads the bar afresh on every
// question, so it follows state changes and rebuilds.
class TileAccessible : public QAccessibleInterface {
public:
    TileAccessible(ToolbarWindow* bar, int device) : bar_(bar), device_(device) {}

    int device() const { return device_; }

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text kind) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::StaticText; }
    QAccessible::State state() const override;

private:
    QPointer<ToolbarWindow> bar_;
    int device_;
};

} // namespace tally
