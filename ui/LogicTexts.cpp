/*
 * Translates the English texts the logic hands over, whether they are fixed source texts or texts
 * composed from a known format around figures and names. A fixed text is looked up directly under
 * the LogicTexts context. Anything not found there is matched, in turn, against each format in
 * kFormats turned into an anchored pattern, and the translated format is filled with the captured
 * parts. The parts of formats marked partsTranslated go through the same lookup themselves, so a
 * composed text may nest a fixed text or another composed text.
 */
#include "ui/LogicTexts.h"

#include "ui/QtText.h"

#include <optional>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QRegularExpression>

namespace tally {

namespace {

// The source texts, listed for the translation tools.
[[maybe_unused]] constexpr const char* kSourceTexts[] = {
    QT_TRANSLATE_NOOP("LogicTexts", "gap"),
    // The device editor's yes-or-no cells.
    QT_TRANSLATE_NOOP("LogicTexts", "Yes"),
    QT_TRANSLATE_NOOP("LogicTexts", "No"),
    QT_TRANSLATE_NOOP("LogicTexts", "not checked yet"),
    QT_TRANSLATE_NOOP("LogicTexts", "answering"),
    QT_TRANSLATE_NOOP("LogicTexts", "not answering"),
    QT_TRANSLATE_NOOP("LogicTexts", "low on disk space"),
    // What a screen reader adds for a tile's mark.
    QT_TRANSLATE_NOOP("LogicTexts", "unreachable behind a failed device"),
    QT_TRANSLATE_NOOP("LogicTexts", "in maintenance"),
    QT_TRANSLATE_NOOP("LogicTexts", "acknowledged"),
    // The device tip's menu and the device dialog's maintenance choices.
    QT_TRANSLATE_NOOP("LogicTexts", "Acknowledge"),
    QT_TRANSLATE_NOOP("LogicTexts", "Maintenance for 1 h"),
    QT_TRANSLATE_NOOP("LogicTexts", "Maintenance for 4 h"),
    QT_TRANSLATE_NOOP("LogicTexts", "Maintenance until tomorrow 08:00"),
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
    QT_TRANSLATE_NOOP("LogicTexts", "Via"),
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
    QT_TRANSLATE_NOOP("LogicTexts", "Multiple skins have now been installed!"),
    QT_TRANSLATE_NOOP("LogicTexts", "The maintenance window would end before it begins.\r\nPlease "
                                    "choose a later end."),
    // The device tip's free space, the bar's hint while a check runs.
    QT_TRANSLATE_NOOP("LogicTexts", "UNKNOWN"),
    QT_TRANSLATE_NOOP("LogicTexts", ":CHECKING:"),
    // The release history's changes, each without its version or dash.
    QT_TRANSLATE_NOOP("LogicTexts", "Refuses SMS passwords that cannot be stored."),
    QT_TRANSLATE_NOOP("LogicTexts", "Device Editor holds at most 999 entries."),
    QT_TRANSLATE_NOOP("LogicTexts", "Help opens in the default web browser."),
    QT_TRANSLATE_NOOP("LogicTexts", "Skins install from zip archives."),
    QT_TRANSLATE_NOOP("LogicTexts", "Skin preview on the Skins page."),
    QT_TRANSLATE_NOOP("LogicTexts", "SideBar stays on screen after a resize."),
    QT_TRANSLATE_NOOP("LogicTexts", "Added Ping Interval and Threshold."),
    QT_TRANSLATE_NOOP("LogicTexts", "New Release Notification."),
    QT_TRANSLATE_NOOP("LogicTexts", "Consecutive failures before sending SMS."),
    QT_TRANSLATE_NOOP("LogicTexts", "Scheduled reboots on chosen weekdays."),
    QT_TRANSLATE_NOOP("LogicTexts", "Quiet period after a device reboot."),
    QT_TRANSLATE_NOOP("LogicTexts", "Print, run file and e-mail after reboots."),
    QT_TRANSLATE_NOOP("LogicTexts", "One settings file beside the program."),
    QT_TRANSLATE_NOOP("LogicTexts", "Gaps between devices on the SideBar."),
    QT_TRANSLATE_NOOP("LogicTexts", "Horizontal SideBar."),
    QT_TRANSLATE_NOOP("LogicTexts", "SMS notification through the gateway."),
    QT_TRANSLATE_NOOP("LogicTexts", "Several e-mail recipients, separated by ;"),
    QT_TRANSLATE_NOOP("LogicTexts", "E-mail notification through the gateway."),
    QT_TRANSLATE_NOOP("LogicTexts", "Disk space checking of network shares."),
    QT_TRANSLATE_NOOP("LogicTexts", "Device tip shows total and free space."),
    QT_TRANSLATE_NOOP("LogicTexts", "Printed status report."),
    QT_TRANSLATE_NOOP("LogicTexts", "Run a file on device failure."),
    QT_TRANSLATE_NOOP("LogicTexts", "Audio alerts: once, every minute, constant."),
    QT_TRANSLATE_NOOP("LogicTexts", "Message boxes on failure and recovery."),
    QT_TRANSLATE_NOOP("LogicTexts", "Lock SideBar."),
    QT_TRANSLATE_NOOP("LogicTexts", "Initial build"),
};

// Texts the logic composes around figures, names or addresses: "%1", "%2"
// stand for the parts that stay as they are, unless the part is itself one
// of the texts above (a question asked after an explanation). The logic's
// line breaks are LF CR or CR LF.
struct Format {
    // A format's English source. It is the lookup key for its translation and, through patternOf,
    // the pattern a logic text must match. Every format here puts %1 before %2, which matters
    // because patternOf numbers its captures by position.
    const char* text;
    // When set, each captured part goes through partShown before it is put back, so a part that is
    // a known text or another composed text is shown translated; otherwise parts are put back
    // verbatim, which suits figures, names and addresses.
    bool partsTranslated = false;
};

// Searched in this order, and the first format whose pattern matches the whole text wins.
// QT_TRANSLATE_NOOP only marks a text for the translation tools and yields the plain literal. A
// text therefore has to match the logic's text character for character, its \r\n and \n\r
// included, for the lookup to find it.
constexpr Format kFormats[] = {
    {QT_TRANSLATE_NOOP("LogicTexts", "%1 gb free")},
    {QT_TRANSLATE_NOOP("LogicTexts", "%1 mb free")},
    {QT_TRANSLATE_NOOP("LogicTexts", "%1 kb free")},
    {QT_TRANSLATE_NOOP("LogicTexts", "%1 bytes free")},
    {QT_TRANSLATE_NOOP("LogicTexts", "rtt min/avg/max %1 ms, loss %2 %")},
    {QT_TRANSLATE_NOOP("LogicTexts", "Total Items: %1")},
    {QT_TRANSLATE_NOOP("LogicTexts", "%1 has now been released!\n\r\n\r%2")},
    {QT_TRANSLATE_NOOP("LogicTexts", "Unable to detect a suitable web browser!\n\r\n\rPlease "
                                     "visit %1 from your default web browser.")},
    {QT_TRANSLATE_NOOP("LogicTexts", "The settings file lists %1 devices and gaps.\r\nOnly the "
                                     "first %2 are shown and checked; the others are kept in the "
                                     "file.")},
    {QT_TRANSLATE_NOOP("LogicTexts", "The settings could not be saved.\r\n%1")},
    {QT_TRANSLATE_NOOP("LogicTexts",
                       "The settings file holds more than this program could read: "
                       "%1.\r\nSaving replaces the whole file with the settings in use "
                       "now.\r\n\r\n%2"),
     true},
    {QT_TRANSLATE_NOOP("LogicTexts", "The skin archive %1 was not installed:\r\n%2.")},
    {QT_TRANSLATE_NOOP("LogicTexts", "%1 skin has been installed!")},
    // The device tip's lines of a quiet device.
    {QT_TRANSLATE_NOOP("LogicTexts", "unreachable through %1")},
    {QT_TRANSLATE_NOOP("LogicTexts", "maintenance until %1")},
    {QT_TRANSLATE_NOOP("LogicTexts", "acknowledged at %1")},
    // A Via choice the device editor refuses, and the reasons it gives.
    {QT_TRANSLATE_NOOP("LogicTexts", "This Via choice is refused: %1.\r\nA device is reached "
                                     "through one other device at most, and never through itself."),
     true},
    {QT_TRANSLATE_NOOP("LogicTexts", "%1 is already reached through %2")},
    {QT_TRANSLATE_NOOP("LogicTexts", "a loop: %1")},
};

// Declared ahead because partShown and composedTranslation call each other: a translated part may
// itself be composed, such as a refused Via choice whose %1 is "A is already reached through B".
std::optional<QString> composedTranslation(const QString& text);

// A part of a composed text as the user reads it: translated when it is a
// known text or itself composed of one.
QString partShown(const QString& part) {
    // QCoreApplication::translate returns the source itself when it has no translation, so an
    // equal result means the part is not a fixed text.
    const QString translation = LogicTexts::translated(part.toUtf8().constData());
    return translation != part ? translation : composedTranslation(part).value_or(part);
}

// A format as a pattern that matches the whole text and captures its parts.
QRegularExpression patternOf(const QString& format) {
    // Only a percent sign followed by 1 to 9 is a marker, so the lone % after "loss %2" stays
    // literal text.
    static const QRegularExpression marker(QStringLiteral("%[1-9]"));
    QString pattern;
    qsizetype from = 0;
    for (auto found = marker.globalMatch(format); found.hasNext();) {
        const QRegularExpressionMatch part = found.next();
        // The literal text between markers is escaped, so characters such as '.', '(' or '/' in a
        // format match only themselves.
        pattern += QRegularExpression::escape(format.mid(from, part.capturedStart() - from));
        // Each marker becomes a greedy capture. With two, the first takes as much as it can, so "A
        // is already reached through B is already reached through C" splits at the last "is
        // already reached through".
        pattern += QStringLiteral("(.*)");
        from = part.capturedEnd();
    }
    pattern += QRegularExpression::escape(format.mid(from));
    // Anchored, so the whole text must match and not just a piece of it; DotMatchesEverything lets
    // a part run across line breaks. For "%1 gb free", the text "12 gb free" captures "12".
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern),
                              QRegularExpression::DotMatchesEverythingOption);
}

// The translation of a composed text, its parts put back; none when the text
// follows no known format.
std::optional<QString> composedTranslation(const QString& text) {
    // The patterns are built once, on the first call, from kFormats in its order; a function-local
    // static is initialised only once, even if several threads make that first call.
    static const std::vector<std::pair<QRegularExpression, Format>> patterns = [] {
        std::vector<std::pair<QRegularExpression, Format>> list;
        for (const Format& format : kFormats)
            list.emplace_back(patternOf(QString::fromLatin1(format.text)), format);
        return list;
    }();
    for (const auto& entry : patterns) {
        const QRegularExpression& pattern = entry.first;
        const Format& format = entry.second;
        const QRegularExpressionMatch match = pattern.match(text);
        if (!match.hasMatch())
            continue;
        const auto part = [&match, &format](int number) {
            const QString captured = match.captured(number);
            return format.partsTranslated ? partShown(captured) : captured;
        };
        // In one pass, so that a part holding "%2" stays as it is.
        const QString translation = LogicTexts::translated(format.text);
        // No format has more than two markers, so one capture fills %1 and otherwise two captures
        // fill %1 and %2. A translation may put its markers in either order. Example: "rtt
        // min/avg/max 1/2/3 ms, loss 0 %" captures "1/2/3" and "0".
        return pattern.captureCount() == 1 ? translation.arg(part(1))
                                           : translation.arg(part(1), part(2));
    }
    // No format matched; the callers fall back to the text as it came.
    return std::nullopt;
}

} // namespace

QString LogicTexts::translated(const char* source) {
    // Looks the source up under kContext, the context every text in this file is listed under.
    return QCoreApplication::translate(kContext, source);
}

QString LogicTexts::shown(const std::string& text) {
    // translate decodes an untranslated source as UTF-8, so that decoding is what the result is
    // compared with.
    const QString translation = translated(text.c_str());
    if (translation != QString::fromUtf8(text))
        return translation;
    // Composed texts are matched on the toQString conversion, which is also how the text is shown
    // when no format fits.
    const QString plain = toQString(text);
    return composedTranslation(plain).value_or(plain);
}

} // namespace tally
