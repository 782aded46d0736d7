/*
 * Shows the release history in a dialog that stays above other windows. Each line's change text is
 * translated, and its leading version or dash is kept as it is. The constructor fills a read-only,
 * unwrapped text view from shownText and then widens the window to the widest line, so the text
 * must be set before it is measured. openHistory logs, waits on the host's running check, then
 * shows and raises the same dialog. OK only hides it, so the dialog and its text stay for the next
 * opening.
 */
#include "ui/VersionHistoryWindow.h"

#include "core/EventLog.h"
#include "ui/LogicTexts.h"
#include "ui/models/DialogHost.h"
#include "ui/models/VersionHistory.h"

#include <algorithm>

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTextDocument>
#include <QVBoxLayout>

namespace tally {

namespace {

// A history line in the user's language: the change after its version or
// dash is translated, the line's start stays as it is.
QString shownLine(const std::string& line) {
    // Example: in "  - Fixed crash  " the dash marks where the change starts and the spaces after
    // it are skipped. "  - " stays, "Fixed crash" is translated, and the trailing spaces are added
    // back. An empty line, a line whose first non-space is neither a dash nor a V later followed
    // by " : ", or one with only spaces after its marker comes back unchanged.
    const std::size_t first = line.find_first_not_of(' ');
    std::size_t start = std::string::npos;
    if (first != std::string::npos && line[first] == '-')
        start = first + 1;
    else if (first != std::string::npos && line[first] == 'V' &&
             line.find(" : ", first) != std::string::npos)
        start = line.find(" : ", first) + 3;
    if (start != std::string::npos)
        start = line.find_first_not_of(' ', start);
    if (start == std::string::npos)
        return QString::fromStdString(line);
    // start points at a non-space here, so find_last_not_of cannot fail and end lies past start.
    const std::size_t end = line.find_last_not_of(' ') + 1;
    return QString::fromStdString(line.substr(0, start)) +
           LogicTexts::translated(line.substr(start, end - start).c_str()) +
           QString::fromStdString(line.substr(end));
}

// Room for the cursor and rounding beside the widest line.
constexpr int kSpareWidth = 4;

} // namespace

QString VersionHistoryWindow::shownText() {
    QString text;
    for (const std::string& line : VersionHistory::lines())
        text += shownLine(line) + u'\n';
    return text;
}

VersionHistoryWindow::VersionHistoryWindow(EventLog& log, DialogHost& host, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint), log_(log), host_(host) {
    setWindowTitle(tr("Version History"));
    resize(479, 248);

    text_ = new QPlainTextEdit(this);
    text_->setReadOnly(true);
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    text_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    QPalette colours = text_->palette();
    colours.setColor(QPalette::Base, QColor(255, 255, 176));
    colours.setColor(QPalette::Text, Qt::black);
    text_->setPalette(colours);
    text_->setPlainText(shownText());
    // The translated lines may be longer than the English ones: the window
    // widens so that no line hides behind the right edge.
    int widest = 0;
    for (const QString& line : text_->toPlainText().split(u'\n'))
        widest = std::max(widest, text_->fontMetrics().horizontalAdvance(line));
    // The text's widest line plus the document margin and frame on both sides, plus the always-on
    // vertical scroll bar. The resize below only ever widens past the 479 set earlier.
    const int needed = widest + 2 * static_cast<int>(text_->document()->documentMargin()) +
                       2 * text_->frameWidth() +
                       text_->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + kSpareWidth;
    resize(std::max(width(), needed), height());

    auto* ok = new QPushButton(tr("OK"), this);
    ok->setObjectName(QStringLiteral("ok"));
    connect(ok, &QPushButton::clicked, this, &QWidget::hide);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(ok, QDialogButtonBox::AcceptRole);
    buttons->setCenterButtons(true);
    auto* layout = new QVBoxLayout(this);
    // No margin except 6 pixels under the buttons; stretch 1 gives the text all the extra height.
    layout->setContentsMargins(0, 0, 0, 6);
    layout->addWidget(text_, 1);
    layout->addWidget(buttons);
}

void VersionHistoryWindow::openHistory() {
    log_.addToLog("VERSION HISTORY: Window Active");
    host_.waitWhileChecking();
    show();
    raise();
}

} // namespace tally
