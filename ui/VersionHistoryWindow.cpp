#include "ui/VersionHistoryWindow.h"

#include "core/EventLog.h"
#include "ui/QtText.h"
#include "ui/models/DialogHost.h"
#include "ui/models/VersionHistory.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tally {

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
    text_->setPlainText(toQString(VersionHistory::text()));

    auto* ok = new QPushButton(tr("OK"), this);
    ok->setObjectName(QStringLiteral("ok"));
    connect(ok, &QPushButton::clicked, this, &QWidget::hide);
    auto* panel = new QHBoxLayout;
    panel->addStretch();
    panel->addWidget(ok);
    panel->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 6);
    layout->addWidget(text_, 1);
    layout->addLayout(panel);
}

void VersionHistoryWindow::openHistory() {
    log_.addToLog("VERSION HISTORY: Window Active");
    host_.waitWhileChecking();
    show();
    raise();
}

} // namespace tally
