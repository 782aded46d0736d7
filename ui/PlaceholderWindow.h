#pragma once

#include <QLabel>
#include <QWidget>

namespace tally {

// Stands for a window whose own class is built elsewhere: it exists from
// start-up with its title, so the menu command that shows it behaves as it
// will, and says plainly that the window is not part of this build yet.
class PlaceholderWindow : public QWidget {
    Q_OBJECT

public:
    PlaceholderWindow(const QString& title, QWidget* parent = nullptr)
        : QWidget(parent, Qt::Window) {
        setWindowTitle(title);
        auto* label = new QLabel(title + QStringLiteral(": not available in this build."), this);
        label->setMargin(16);
        label->adjustSize();
        adjustSize();
    }
};

} // namespace tally
