#pragma once

#include "core/ReleaseWindow.h"

#include <QDialog>
#include <QTimer>

class QLabel;
class QPushButton;

namespace tally {

class ReleaseCheck;

// "New Release": names a release the user has not been told about and
// offers the download page. Its one-shot timer runs the release check.
class NewReleaseWindow : public QDialog, public ReleaseWindow {
    Q_OBJECT

public:
    explicit NewReleaseWindow(QWidget* parent = nullptr);

    // The check the timer and the buttons call; set before the timer starts.
    void setReleaseCheck(ReleaseCheck* check) { check_ = check; }
    // Starts the one check of this run, ten seconds from now.
    void startReleaseCheck();

    void showRelease(const std::string& message) override;
    void hideRelease() override;

    QLabel* message() const { return message_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* downloadButton() const { return download_; }
    QTimer& checkTimer() { return checkTimer_; }

private:
    void onCheckTimer();

    ReleaseCheck* check_ = nullptr;
    QLabel* message_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* download_ = nullptr;
    QTimer checkTimer_;
};

} // namespace tally
