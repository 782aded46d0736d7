#include "ui/LogicTexts.h"

#include "ui/QtText.h"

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
    // The device editor's columns and dialog titles, the reboot days.
    QT_TRANSLATE_NOOP("LogicTexts", "DeviceName"),
    QT_TRANSLATE_NOOP("LogicTexts", "IP Address"),
    QT_TRANSLATE_NOOP("LogicTexts", "Alarmed"),
    QT_TRANSLATE_NOOP("LogicTexts", "Space Check"),
    QT_TRANSLATE_NOOP("LogicTexts", "Path"),
    QT_TRANSLATE_NOOP("LogicTexts", "Rebootable"),
    QT_TRANSLATE_NOOP("LogicTexts", "RebootTimes"),
    QT_TRANSLATE_NOOP("LogicTexts", "Add Device"),
    QT_TRANSLATE_NOOP("LogicTexts", "Edit Device"),
    QT_TRANSLATE_NOOP("LogicTexts", "Mon"),
    QT_TRANSLATE_NOOP("LogicTexts", "Tue"),
    QT_TRANSLATE_NOOP("LogicTexts", "Wed"),
    QT_TRANSLATE_NOOP("LogicTexts", "Thr"),
    QT_TRANSLATE_NOOP("LogicTexts", "Fri"),
    QT_TRANSLATE_NOOP("LogicTexts", "Sat"),
    QT_TRANSLATE_NOOP("LogicTexts", "Sun"),
    QT_TRANSLATE_NOOP("LogicTexts", "New release now available!"),
    // Boxes the logic raises with fixed texts.
    QT_TRANSLATE_NOOP("LogicTexts", "Unable to detect a suitable web browser!"),
    QT_TRANSLATE_NOOP("LogicTexts", "Error in INI file!\r\nExpected version 2.00 or above."),
    QT_TRANSLATE_NOOP("LogicTexts", "Can not find INI file!\r\nTo create a new INI file, you "
                                    "must first save your default settings."),
    QT_TRANSLATE_NOOP("LogicTexts", "Do you wish to save changes now?"),
    QT_TRANSLATE_NOOP("LogicTexts",
                      "The SMS password can only hold the characters 0 to 9, A to Z, a to y and "
                      ": ; < = > ? @ [ \\ ] ^ _ `\r\nThe settings file could not give any other "
                      "character back. Please enter another password."),
    QT_TRANSLATE_NOOP("LogicTexts", "A test e-mail cannot be sent: no gateway is connected."),
    QT_TRANSLATE_NOOP("LogicTexts", "A test SMS cannot be sent: no gateway is connected."),
    QT_TRANSLATE_NOOP("LogicTexts", "Unable to start web browser!"),
    QT_TRANSLATE_NOOP("LogicTexts", "No Skins Found!\r\nPlease contact your administrator."),
    QT_TRANSLATE_NOOP("LogicTexts",
                      "The device list is full.\r\nThe toolbar shows at most 999 devices and "
                      "gaps; delete an entry before adding another."),
    QT_TRANSLATE_NOOP("LogicTexts",
                      "Please enter a DeviceName.\r\nThe device list ends at the first row "
                      "without a name, so the devices below it would be lost. For an empty line "
                      "between devices use \"Add Gap\"."),
    QT_TRANSLATE_NOOP("LogicTexts", "Are you sure you wish to reboot these machines now?"),
};

} // namespace

QString LogicTexts::translated(const char* source) {
    return QCoreApplication::translate(kContext, source);
}

QString LogicTexts::shown(const std::string& text) {
    const QString translation = translated(text.c_str());
    return translation != QString::fromUtf8(text) ? translation : toQString(text);
}

} // namespace tally
