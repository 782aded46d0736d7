/*
 * Shows a release message from the release check and hands the user's button presses back to that
 * check. The check is started by a single-shot timer of ReleaseCheck::kDelayMs, and it reaches the
 * window through showRelease and hideRelease.
 */
#include "ui/NewReleaseWindow.h"

#include "core/ReleaseCheck.h"
#include "ui/LogicTexts.h"
#include "ui/QtText.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tally {

NewReleaseWindow::NewReleaseWindow(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("New Release"));
    // Holds the translated default message until showRelease replaces it; plain text format keeps
    // markup-like characters literal.
    message_ = new QLabel(LogicTexts::translated(ReleaseCheck::kDefaultMessage), this);
    message_->setTextFormat(Qt::PlainText);
    message_->setWordWrap(true);
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ok_ = new QPushButton(tr("OK"), this);
    download_ = new QPushButton(tr("- Go to Download Page -"), this);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(ok_, QDialogButtonBox::AcceptRole);
    buttons->addButton(download_, QDialogButtonBox::ActionRole);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(message_);
    layout->addWidget(buttons);

    checkTimer_.setSingleShot(true);
    checkTimer_.setInterval(ReleaseCheck::kDelayMs);
    connect(&checkTimer_, &QTimer::timeout, this, &NewReleaseWindow::onCheckTimer);
    // Neither button hides the window here, and with no check set a press does nothing.
    connect(ok_, &QPushButton::clicked, this, [this] {
        if (check_)
            check_->acknowledge();
    });
    connect(download_, &QPushButton::clicked, this, [this] {
        if (check_)
            check_->goToDownloadPage();
    });
}

void NewReleaseWindow::startReleaseCheck() {
    // Calling this again restarts the countdown rather than adding a second check.
    checkTimer_.start();
}

void NewReleaseWindow::onCheckTimer() {
    checkTimer_.stop();
    if (check_)
        check_->check();
}

void NewReleaseWindow::showRelease(const std::string& message) {
    // The text's line breaks are LF CR; the label wants plain LF.
    QString text = LogicTexts::shown(message);
    text.remove(QLatin1Char('\r'));
    message_->setText(text);
    show();
    raise();
}

void NewReleaseWindow::hideRelease() {
    hide();
}

} // namespace tally
