#include "ui/LogicTexts.h"

#include <QCoreApplication>

namespace tally {

namespace {

// The source texts, listed for the translation tools.
[[maybe_unused]] constexpr const char* kSourceTexts[] = {
    QT_TRANSLATE_NOOP("LogicTexts", "gap"),
    QT_TRANSLATE_NOOP("LogicTexts", "not checked yet"),
    QT_TRANSLATE_NOOP("LogicTexts", "answering"),
    QT_TRANSLATE_NOOP("LogicTexts", "not answering"),
    QT_TRANSLATE_NOOP("LogicTexts", "low on disk space"),
    // The settings dialog's pages and controls.
    QT_TRANSLATE_NOOP("LogicTexts", "New Release Notification"),
    QT_TRANSLATE_NOOP("LogicTexts", "Show Message Box on Device Failure"),
    QT_TRANSLATE_NOOP("LogicTexts", "Show Message Box on Low Disk Space"),
    QT_TRANSLATE_NOOP("LogicTexts", "Show Message Box when all Devices are OK"),
    QT_TRANSLATE_NOOP("LogicTexts", "Run File on Device Failure"),
    QT_TRANSLATE_NOOP("LogicTexts", "Run File on Low Disk Space"),
    QT_TRANSLATE_NOOP("LogicTexts", "Run File after Device Reboot"),
    QT_TRANSLATE_NOOP("LogicTexts", "Print on Device Failure"),
    QT_TRANSLATE_NOOP("LogicTexts", "Print on Low Disk Space"),
    QT_TRANSLATE_NOOP("LogicTexts", "Print After Device Reboot"),
    QT_TRANSLATE_NOOP("LogicTexts", "Send E-Mail Notification on Failure"),
    QT_TRANSLATE_NOOP("LogicTexts", "Send E-Mail Notification on Low Disk Space"),
    QT_TRANSLATE_NOOP("LogicTexts", "Send E-Mail After Device Reboot"),
    QT_TRANSLATE_NOOP("LogicTexts", "Send SMS Notification on Low Disk Space"),
    QT_TRANSLATE_NOOP("LogicTexts", "Send SMS Notification on Failure"),
    QT_TRANSLATE_NOOP("LogicTexts", "Off-Line Message:"),
    QT_TRANSLATE_NOOP("LogicTexts", "Disk Message:"),
    QT_TRANSLATE_NOOP("LogicTexts", "On-Line Message:"),
    QT_TRANSLATE_NOOP("LogicTexts", "File:"),
    QT_TRANSLATE_NOOP("LogicTexts", "Parameter:"),
    QT_TRANSLATE_NOOP("LogicTexts", "Failure:"),
    QT_TRANSLATE_NOOP("LogicTexts", "Low Space:"),
    QT_TRANSLATE_NOOP("LogicTexts", "Address(s):"),
    QT_TRANSLATE_NOOP("LogicTexts", "Username:"),
    QT_TRANSLATE_NOOP("LogicTexts", "Tel Numbers(s):"),
    QT_TRANSLATE_NOOP("LogicTexts", "General"),
    QT_TRANSLATE_NOOP("LogicTexts", "Message Notification"),
    QT_TRANSLATE_NOOP("LogicTexts", "Run File"),
    QT_TRANSLATE_NOOP("LogicTexts", "Audio Alert"),
    QT_TRANSLATE_NOOP("LogicTexts", "Print Report"),
    QT_TRANSLATE_NOOP("LogicTexts", "E-Mail"),
    QT_TRANSLATE_NOOP("LogicTexts", "SMS"),
    QT_TRANSLATE_NOOP("LogicTexts", "Skins"),
    QT_TRANSLATE_NOOP("LogicTexts", "No Audio Alert"),
    QT_TRANSLATE_NOOP("LogicTexts", "Play Alert Once"),
    QT_TRANSLATE_NOOP("LogicTexts", "Play Alert Every Minute"),
    QT_TRANSLATE_NOOP("LogicTexts", "Constant Audio Alert"),
};

} // namespace

QString LogicTexts::translated(const char* source) {
    return QCoreApplication::translate(kContext, source);
}

} // namespace tally
