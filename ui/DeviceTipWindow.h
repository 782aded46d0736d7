#pragma once

#include "ui/models/TipContents.h"

#include <QPoint>
#include <QRect>
#include <QTimer>
#include <QWidget>

namespace tally {

// The small pop-up with a device's name, address and free disk space. It
// closes by itself once the pointer has left it (checked every 2.5 seconds),
// or at once when clicked, shrinking towards its middle line.
class DeviceTipWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr int kCloseTimerMs = 2500;

    explicit DeviceTipWindow(QWidget* parent = nullptr);

    void showTip(const std::string& tipData, QRect tileInBar, QPoint barTopLeft, QPoint pointer);

    // A timer tick closes only when the pointer is outside the window.
    void closeTip(bool fromTimer);

    const TipContents& contents() const { return contents_; }
    QRect gaugeRect() const;
    bool closeTimerActive() const { return closeTimer_.isActive(); }

Q_SIGNALS:
    // The free space is shown: the bar stops being top-most until closed().
    void freeSpaceShown();
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void shrinkAndHide();

    TipContents contents_{""};
    TipContents::Layout layout_;
    QTimer closeTimer_;
    int showCount_ = 0;
};

} // namespace tally
