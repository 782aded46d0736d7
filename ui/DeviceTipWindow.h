#pragma once

#include "core/Settings.h"
#include "monitor/LatencyHistory.h"
#include "ui/models/LatencyStrip.h"
#include "ui/models/QuietTip.h"
#include "ui/models/TipContents.h"

#include <deque>

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QRect>
#include <QTimer>
#include <QWidget>

class QMenu;

namespace tally {

// The small pop-up with a device's name, address and free disk space. It
// closes by itself once the pointer has left it (checked every 2.5 seconds),
// or at once when clicked, shrinking towards its middle line. Below the disk
// figures a strip charts the round trips and losses of the device's last
// checks, when it has been checked. Below that it says why the device is
// quiet, if it is, and its uptime; a right click opens a menu to acknowledge
// its failure or set a maintenance window, which it only passes on. Its texts take the
// application's font, smaller as a tip's are, and its rows grow with that font.
class SkinCatalog;

class DeviceTipWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr int kCloseTimerMs = 2500;
    // The row a failed device's reason takes under its address, at the
    // default font.
    static constexpr int kReasonHeight = TipContents::kLeastReasonRow;

    // A text as the tip paints it: in its font, inside its rectangle.
    struct PlacedText {
        QString text;
        QFont font;
        QRect rect;
        int alignment = 0;
        QColor colour;
    };

    explicit DeviceTipWindow(QWidget* parent = nullptr);

    // checks: the device's last checks, oldest first; none shows no strip.
    // failureReason: why its last check failed, shown under the address;
    // empty for none. historyLines: the device's uptime and last outage,
    // shown under it. quiet: why the device raises no alert, said above the
    // history lines, and the commands of the menu.
    void showTip(const DiskFigures& disk, QRect tileInBar, QPoint barTopLeft, QPoint pointer,
                 const std::deque<LatencyHistory::Check>& checks = {},
                 const std::string& failureReason = {},
                 const std::vector<std::string>& historyLines = {},
                 const QuietTip& quiet = QuietTip());
    // The strip's bars take the colours of the skin's answered and failed
    // tiles.
    void useSkin(const SkinCatalog& skin, Orientation orientation);

    // A timer tick closes only when the pointer is outside the window.
    void closeTip(bool fromTimer);

    const TipContents& contents() const { return contents_; }
    // The free space and the strip's summary line as the user reads them, in
    // the user's language (the figures as they are).
    QString shownFreeSpace() const;
    QString shownLine() const;
    QString shownReason() const { return reason_; }
    QRect gaugeRect() const;
    const LatencyStrip& strip() const { return strip_; }
    QRect chartRect() const;
    const std::vector<std::string>& historyLines() const { return historyLines_; }
    // The quiet lines as the user reads them.
    const QStringList& quietLines() const { return quietLines_; }
    // The quiet lines and the history lines, under the strip.
    QRect historyRect() const;
    // The right-click menu of the shown tip.
    QMenu& menu() const { return *menu_; }
    // Every text of the shown tip, in the order it is painted.
    std::vector<PlacedText> texts() const;
    QColor answeredColour() const { return answered_; }
    QColor failedColour() const { return failed_; }
    bool closeTimerActive() const { return closeTimer_.isActive(); }

Q_SIGNALS:
    // The free space is shown: the bar stops being top-most until closed().
    void freeSpaceShown();
    void closed();
    // A command of the menu for the shown device; the tip then closes.
    void commandChosen(const std::string& device, const QuietTip::Command& command);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void shrinkAndHide();
    void paintStrip(QPainter& painter) const;
    void chooseFonts();
    QString gaugeText() const;
    void placeHistoryLines(const std::vector<std::string>& lines);
    void fillMenu(const QuietTip& quiet);

    TipContents contents_;
    TipContents::Layout layout_;
    LatencyStrip strip_;
    LatencyStrip::Layout stripLayout_;
    std::vector<std::string> historyLines_;
    QStringList quietLines_;
    QStringList notes_; // the quiet lines, then the history lines
    QMenu* menu_ = nullptr;
    int historyTop_ = 0;
    int historyLineHeight_ = 0;
    QFont titleFont_; // the name
    QFont textFont_;  // the address and the gauge figure
    QFont smallFont_; // the rest
    QColor answered_;
    QColor failed_;
    QTimer closeTimer_;
    int showCount_ = 0;
    QString reason_;
};

} // namespace tally
