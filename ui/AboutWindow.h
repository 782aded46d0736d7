#pragma once

#include <QPixmap>
#include <QWidget>

namespace tally {

class DialogHost;
class EventLog;

// "About": a borderless 400 x 230 picture with the release number on it. A
// click anywhere hides it.
class AboutWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 400;
    static constexpr int kHeight = 230;

    AboutWindow(EventLog& log, DialogHost& host, QWidget* parent = nullptr);

    // The menu command: logs, waits for the running cycle and shows the
    // window centred on the screen.
    void openAbout();

    // The artwork without the release number.
    static QPixmap artwork();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    EventLog& log_;
    DialogHost& host_;
    QPixmap artwork_;
};

} // namespace tally
