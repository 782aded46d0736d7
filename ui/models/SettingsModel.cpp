/*
 * Backs the settings dialog by writing every control straight into the shared Settings. It keeps a
 * changed mark that ok() uses to decide whether to offer saving. Check boxes and text fields are
 * described by static tables of member pointers, so one setter serves each kind, and each table is
 * indexed by its enum. The SMS password is held apart as typed text and is copied into Settings
 * only when it survives scrambling. open, cancel and settingsRead bring the typed password back
 * into line with Settings, and ok() and cancel clear the mark.
 */
#include "ui/models/SettingsModel.h"

#include "core/EventLog.h"
#include "core/MessageBoxes.h"
#include "core/SettingsFile.h"
#include "core/SkinList.h"
#include "support/PasswordScrambling.h"
#include "ui/models/DialogHost.h"
#include "ui/models/TypedTextFilter.h"

#include <algorithm>

namespace tally {

// Entries must stay in the order of the Check enum, because checkControl indexes this vector by
// the enum's value and at() throws std::out_of_range past its end.
const std::vector<SettingsModel::CheckControl>& SettingsModel::checkControls() {
    using S = Settings;
    // clang-format off
    static const std::vector<CheckControl> controls = {
        {Check::ReleaseNotification, Page::General, "New Release Notification", &S::releaseNotify},
        {Check::MessageOnFailure, Page::Messages, "Show Message Box on Device Failure", &S::msgDeviceFail},
        {Check::MessageOnLowDisk, Page::Messages, "Show Message Box on Low Disk Space", &S::msgLowDisk},
        {Check::MessageWhenAllOk, Page::Messages, "Show Message Box when all Devices are OK", &S::msgDeviceOnline},
        {Check::RunOnFailure, Page::RunFile, "Run File on Device Failure", &S::runDeviceFail},
        {Check::RunOnLowDisk, Page::RunFile, "Run File on Low Disk Space", &S::runLowDisk},
        {Check::RunAfterReboot, Page::RunFile, "Run File after Device Reboot", &S::runAfterReboot},
        {Check::PrintOnFailure, Page::Print, "Print on Device Failure", &S::printDeviceFail},
        {Check::PrintOnLowDisk, Page::Print, "Print on Low Disk Space", &S::printLowDisk},
        {Check::PrintAfterReboot, Page::Print, "Print After Device Reboot", &S::printAfterReboot},
        {Check::EMailOnFailure, Page::EMail, "Send E-Mail Notification on Failure", &S::emailFail},
        {Check::EMailOnLowDisk, Page::EMail, "Send E-Mail Notification on Low Disk Space", &S::emailLowDisk},
        {Check::EMailAfterReboot, Page::EMail, "Send E-Mail After Device Reboot", &S::emailAfterReboot},
        {Check::SmsOnLowDisk, Page::Sms, "Send SMS Notification on Low Disk Space", &S::smsLowDisk},
        {Check::SmsOnFailure, Page::Sms, "Send SMS Notification on Failure", &S::smsFail},
    };
    // clang-format on
    return controls;
}

// The same order rule as checkControls applies here, for the Text enum. RunFile and RunParameter
// have marks false, so editing them leaves the changed mark as it is.
const std::vector<SettingsModel::TextControl>& SettingsModel::textControls() {
    using S = Settings;
    // clang-format off
    static const std::vector<TextControl> controls = {
        {Text::OffLineMessage, Page::Messages, "Off-Line Message:", &S::msgDeviceFailTxt, TextKind::Filtered, true},
        {Text::DiskMessage, Page::Messages, "Disk Message:", &S::msgLowDiskTxt, TextKind::Filtered, true},
        {Text::OnLineMessage, Page::Messages, "On-Line Message:", &S::msgDeviceOnlineTxt, TextKind::Filtered, true},
        {Text::RunFile, Page::RunFile, "File:", &S::runFile, TextKind::FileName, false},
        {Text::RunParameter, Page::RunFile, "Parameter:", &S::runFilePar, TextKind::Plain, false},
        {Text::FailureSound, Page::Audio, "Failure:", &S::audFile, TextKind::FileName, true},
        {Text::LowSpaceSound, Page::Audio, "Low Space:", &S::audLDFile, TextKind::FileName, true},
        {Text::EMailAddresses, Page::EMail, "Address(s):", &S::emailAddr, TextKind::Filtered, true},
        {Text::SmsUsername, Page::Sms, "Username:", &S::smsUser, TextKind::Filtered, true},
        {Text::SmsNumbers, Page::Sms, "Tel Numbers(s):", &S::smsNum, TextKind::Filtered, true},
    };
    // clang-format on
    return controls;
}

const SettingsModel::CheckControl& SettingsModel::checkControl(Check id) {
    return checkControls().at(static_cast<std::size_t>(id));
}

const SettingsModel::TextControl& SettingsModel::textControl(Text id) {
    return textControls().at(static_cast<std::size_t>(id));
}

SettingsModel::SettingsModel(Settings& settings, SettingsFile& settingsFile, SkinList& skins,
                             MessageBoxes& messages, EventLog& log, DialogHost& host)
    : settings_(settings), settingsFile_(settingsFile), skins_(skins), messages_(messages),
      log_(log), host_(host), passwordText_(settings.smsPassword) {}

void SettingsModel::open() {
    log_.addToLog("SETTINGS: Window Active");
    host_.waitWhileChecking();
    // Drops a typed password that was refused last time, so the field shows the password in force.
    passwordText_ = settings_.smsPassword;
}

void SettingsModel::setInterval(int position) {
    settings_.interval = std::clamp(position, Settings::kIntervalMin, Settings::kIntervalMax);
}

void SettingsModel::setThreshold(int position) {
    settings_.threshold = std::clamp(position, Settings::kThresholdMin, Settings::kThresholdMax);
}

std::string SettingsModel::intervalLabel() const {
    return intervalLabel(settings_.interval);
}

std::string SettingsModel::thresholdLabel() const {
    return thresholdLabel(settings_.threshold);
}

std::string SettingsModel::intervalLabel(int position) {
    // The position counts tens of seconds: 3 reads "30 seconds".
    return std::to_string(position) + "0 seconds";
}

std::string SettingsModel::thresholdLabel(int position) {
    // 1 gives "1 ping" and 4 gives "4 pings".
    return position == 1 ? "1 ping" : std::to_string(position) + " pings";
}

void SettingsModel::setChecked(const CheckControl& control, bool checked) {
    // Writes through the table's member pointer, so any Settings bool listed in checkControls is
    // reached by this one setter.
    settings_.*control.member = checked;
    changed_ = true;
}

std::string SettingsModel::editText(const TextControl& control, const std::string& text) {
    std::string& value = settings_.*control.member;
    // Filtered fields pass through the message filter; file names and plain text are stored as
    // typed.
    value = control.kind == TextKind::Filtered
                ? TypedTextFilter::filtered(text, TypedTextFilter::Kind::Message)
                : text;
    if (control.marks)
        changed_ = true;
    // Returns the stored value, so the field can show the text with the dropped characters
    // removed.
    return value;
}

void SettingsModel::chooseAudio(AudioAlert mode) {
    settings_.audAlert = mode;
    changed_ = true;
}

void SettingsModel::setSmsConsecutive(int count) {
    settings_.smsConsec =
        std::clamp(count, Settings::kSmsConsecutiveMin, Settings::kSmsConsecutiveMax);
}

void SettingsModel::editPassword(const std::string& text) {
    // The typed text is always kept for display. A password that cannot survive scrambling leaves
    // the previously stored one in Settings.
    passwordText_ = text;
    if (passwordStorable())
        settings_.smsPassword = text;
}

bool SettingsModel::passwordStorable() const {
    return survivesScrambling(passwordText_);
}

void SettingsModel::chooseSkin(const std::string& name) {
    skins_.selectByName(name);
    changed_ = true;
}

std::string SettingsModel::currentSkin() const {
    const std::vector<std::string> selected = skins_.selectedNames();
    // Gives an empty string when no skin is selected, and the first name when there are several.
    return selected.empty() ? std::string() : selected.front();
}

void SettingsModel::testEMail() {
    // A sender set through setSendTestEMail does the work; without one, the user is warned
    // instead.
    if (sendTestEMail_)
        sendTestEMail_();
    else
        messages_.warning(kEMailTestUnavailableText);
}

void SettingsModel::testSms() {
    if (sendTestSms_)
        sendTestSms_();
    else
        messages_.warning(kSmsTestUnavailableText);
}

void SettingsModel::setDefaults() {
    // The texts come from a freshly built Settings. The interval, threshold, release notice,
    // e-mail after reboot, the SMS options, the addresses, the sound files and the skin are left
    // as they are.
    const Settings defaults;
    settings_.msgDeviceFail = true;
    settings_.msgDeviceFailTxt = defaults.msgDeviceFailTxt;
    settings_.msgLowDisk = true;
    settings_.msgLowDiskTxt = defaults.msgLowDiskTxt;
    settings_.msgDeviceOnline = true;
    settings_.msgDeviceOnlineTxt = defaults.msgDeviceOnlineTxt;
    settings_.runDeviceFail = false;
    settings_.runLowDisk = false;
    settings_.runAfterReboot = false;
    settings_.runFile.clear();
    settings_.runFilePar.clear();
    settings_.audAlert = AudioAlert::NoAudio;
    settings_.printDeviceFail = false;
    settings_.printLowDisk = false;
    settings_.printAfterReboot = false;
    settings_.emailFail = false;
    settings_.emailLowDisk = false;
    changed_ = true;
}

bool SettingsModel::refusesOk() {
    // Only an unstorable typed password holds the dialog open, and the warning lists the
    // characters allowed.
    if (passwordStorable())
        return false;
    messages_.warning(kPasswordRefusedText);
    return true;
}

void SettingsModel::ok() {
    // The bar is rebuilt before any save question, whether or not anything changed.
    host_.rebuildBar();
    if (changed_ && messages_.confirm(settingsFile_.saveQuestion(kSaveQuestion)))
        settingsFile_.save();
    // The mark is cleared whatever the user answered, so declining to save keeps the changes in
    // memory only.
    changed_ = false;
}

void SettingsModel::cancel() {
    // The mark is cleared before the reload, and the typed password is then reset from what the
    // file put back.
    changed_ = false;
    settingsFile_.load();
    passwordText_ = settings_.smsPassword;
}

void SettingsModel::settingsRead() {
    // A read replaces the settings in memory, so the typed password is brought back into line too.
    changed_ = true;
    passwordText_ = settings_.smsPassword;
}

} // namespace tally
