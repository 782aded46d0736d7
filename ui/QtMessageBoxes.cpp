/*
 * Maps the logic's message boxes onto Qt message boxes that carry the program's release as their
 * title. Error, warning, information and confirm use Qt's static boxes, which run their own event
 * loop and return once answered. Alerts are modeless boxes, one slot per kind in alerts_, and
 * openAlert tells whether a kind's box is still on screen. A new alert of a kind that is open
 * rewrites that box rather than stacking a second one.
 */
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

QMessageBox::Icon iconOf(AlertBoxLook look) {
    return look == AlertBoxLook::Warning ? QMessageBox::Warning : QMessageBox::Information;
}

} // namespace

// The QPointers turn null once a closed box has been deleted, and deleting null does nothing, so
// only boxes still alive are freed here.
QtMessageBoxes::~QtMessageBoxes() {
    for (const QPointer<QMessageBox>& box : alerts_)
        delete box.data();
}

void QtMessageBoxes::error(const std::string& text) {
    // With a null parent each box stands alone, centred by Qt rather than over a window.
    QMessageBox::critical(nullptr, title(), shown(text));
}

void QtMessageBoxes::warning(const std::string& text) {
    QMessageBox::warning(nullptr, title(), shown(text));
}

void QtMessageBoxes::information(const std::string& text) {
    QMessageBox::information(nullptr, title(), shown(text));
}

bool QtMessageBoxes::confirm(const std::string& text) {
    // Only an answer of Yes counts as agreement; any other result returns false.
    return QMessageBox::question(nullptr, title(), shown(text),
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void QtMessageBoxes::alert(AlertBoxKind kind, AlertBoxLook look, const std::string& text) {
    // A visible box of this kind takes the new look and text and is brought to the front, so the
    // caller still gets one box per kind.
    if (QMessageBox* open = openAlert(kind)) {
        open->setIcon(iconOf(look));
        open->setText(shown(text));
        open->raise();
        return;
    }
    // at() throws for a kind past the three slots.
    QPointer<QMessageBox>& slot = alerts_.at(static_cast<std::size_t>(kind));
    delete slot.data(); // closed but not yet gone
    // Shown, not run: the caller goes on while the box waits for its OK.
    slot = new QMessageBox(iconOf(look), title(), shown(text), QMessageBox::Ok);
    slot->setWindowModality(Qt::NonModal);
    slot->setAttribute(Qt::WA_DeleteOnClose);
    slot->show();
}

QMessageBox* QtMessageBoxes::openAlert(AlertBoxKind kind) const {
    QMessageBox* box = alerts_.at(static_cast<std::size_t>(kind)).data();
    return box != nullptr && box->isVisible() ? box : nullptr;
}

} // namespace tally
