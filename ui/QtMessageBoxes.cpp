#include "ui/QtMessageBoxes.h"

#include "core/Settings.h"
#include "ui/LogicTexts.h"
#include "ui/QtText.h"

#include <QMessageBox>

namespace tally {

namespace {

// The logic builds line breaks as CR LF or LF CR; a box wants one break.
QString shown(const std::string& text) {
    QString result = LogicTexts::shown(text);
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    result.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
    return result;
}

QString title() {
    return toQString(Settings::kProgramRelease);
}

} // namespace

void QtMessageBoxes::error(const std::string& text) {
    QMessageBox::critical(nullptr, title(), shown(text));
}

void QtMessageBoxes::warning(const std::string& text) {
    QMessageBox::warning(nullptr, title(), shown(text));
}

void QtMessageBoxes::information(const std::string& text) {
    QMessageBox::information(nullptr, title(), shown(text));
}

bool QtMessageBoxes::confirm(const std::string& text) {
    return QMessageBox::question(nullptr, title(), shown(text),
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

} // namespace tally
