/*
 * Fills a fixed-size list with the log's current lines, then follows the log through its
 * line-added handler and trims the list to the log's cap. OK only hides the window, so showing it
 * again finds the list intact.
 */
#include "ui/EventLogWindow.h"

#include "core/EventLog.h"
#include "ui/QtText.h"

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace tally {

// Qt::Window makes this a top-level window although it has a parent.
EventLogWindow::EventLogWindow(EventLog& log, QWidget* parent)
    : QWidget(parent, Qt::Window), list_(new QListWidget(this)),
      ok_(new QPushButton(tr("OK"), this)) {
    setWindowTitle(tr("Event Log"));
    setFixedSize(484, 247);
    // The yellow page takes its own dark text: a dark desktop theme's light
    // text would not read on it.
    QPalette yellow = list_->palette();
    yellow.setColor(QPalette::Base, QColor(255, 255, 176));
    yellow.setColor(QPalette::Text, Qt::black);
    list_->setPalette(yellow);
    for (const std::string& line : log.lines())
        list_->addItem(toQString(line));
    log.setLineAddedHandler([this](const std::string& line, int) {
        // After a line is appended, the oldest row 0 goes once the count passes
        // EventLog::kMaxLines; takeItem hands that row back to the caller, hence the delete.
        list_->addItem(toQString(line));
        // The list keeps what the log keeps.
        if (static_cast<std::size_t>(list_->count()) > EventLog::kMaxLines)
            delete list_->takeItem(0);
    });

    auto* strip = new QWidget(this);
    strip->setAutoFillBackground(true);
    auto* stripLayout = new QHBoxLayout(strip);
    auto* buttons = new QDialogButtonBox(strip);
    buttons->addButton(ok_, QDialogButtonBox::AcceptRole);
    stripLayout->addWidget(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(list_, 1);
    layout->addWidget(strip);
    connect(ok_, &QPushButton::clicked, this, &QWidget::hide);
}

void EventLogWindow::showCentred() {
    // Falls back to the primary screen before the window is on one; with no screen at all it is
    // shown where it stands.
    const QScreen* where = screen() ? screen() : QGuiApplication::primaryScreen();
    if (where)
        move(where->geometry().center() - rect().center());
    show();
    raise();
}

} // namespace tally
