/*
 * Holds the one table of settings-file keys, in the order formatted() writes them, and finds a key
 * by name regardless of letter case. Flag and Text keys carry a member pointer into Settings, so
 * the reader and the writer handle all such keys with one case each; every other kind is handled
 * by its own case. Both the table and the lowercase index are built once, on first use.
 */
#include "core/SettingsKeys.h"

#include "support/AsciiCase.h"

#include <unordered_map>

namespace tally {

namespace {

// The pointer that matches the kind is filled in and the other is left null; writeKey and apply
// use only the one their kind needs.
SettingKey flagKey(std::string_view name, bool Settings::*member) {
    return {name, SettingKind::Flag, member, nullptr};
}

SettingKey textKey(std::string_view name, std::string Settings::*member) {
    return {name, SettingKind::Text, nullptr, member};
}

// Entries made without a helper have both pointers null, and the code for their kind reaches the
// Settings fields directly. The reader takes keys in any order; this order matters only for
// writing.
std::vector<SettingKey> makeKeys() {
    using S = Settings;
    return {
        {"Interval", SettingKind::Interval},
        {"Threshold", SettingKind::Threshold},
        {"ReleaseNotify", SettingKind::ReleaseNotify},
        flagKey("MsgDeviceFail", &S::msgDeviceFail),
        textKey("MsgDeviceFailTxt", &S::msgDeviceFailTxt),
        flagKey("MsgLowDisk", &S::msgLowDisk),
        textKey("MsgLowDiskTxt", &S::msgLowDiskTxt),
        flagKey("MsgDeviceOnline", &S::msgDeviceOnline),
        textKey("MsgDeviceOnlineTxt", &S::msgDeviceOnlineTxt),
        flagKey("RunDeviceFail", &S::runDeviceFail),
        flagKey("RunLowDisk", &S::runLowDisk),
        flagKey("RunAfterReboot", &S::runAfterReboot),
        textKey("RunFile", &S::runFile),
        textKey("RunFilePar", &S::runFilePar),
        {"AudAlert", SettingKind::AudioAlert},
        textKey("AudFile", &S::audFile),
        textKey("AudLDFile", &S::audLDFile),
        flagKey("PrintDeviceFail", &S::printDeviceFail),
        flagKey("PrintLowDisk", &S::printLowDisk),
        flagKey("PrintAfterReboot", &S::printAfterReboot),
        flagKey("SMSLowDisk", &S::smsLowDisk),
        flagKey("SMSFail", &S::smsFail),
        textKey("SMSnum", &S::smsNum),
        textKey("SMSuser", &S::smsUser),
        {"SMSpassword", SettingKind::Password},
        {"SMSconsec", SettingKind::SmsConsecutive},
        flagKey("EMailFail", &S::emailFail),
        flagKey("EMailLowDisk", &S::emailLowDisk),
        flagKey("EMailAfterReboot", &S::emailAfterReboot),
        textKey("EMailAddr", &S::emailAddr),
        {"Skin", SettingKind::Skin},
        flagKey("SideLock", &S::sideLock),
        {"Orientation", SettingKind::Orientation},
        {"Device", SettingKind::Device},
        {"Via", SettingKind::Via},
        {"Maintenance", SettingKind::Maintenance},
    };
}

} // namespace

const std::vector<SettingKey>& SettingsKeys::inFileOrder() {
    // A function-local static is built once and never changes, so find's index can point into it.
    static const std::vector<SettingKey> keys = makeKeys();
    return keys;
}

const SettingKey* SettingsKeys::find(std::string_view name) {
    // Maps each lowercased name to an entry of inFileOrder(), for example "smsnum" to the SMSnum
    // key.
    static const auto byLowerCaseName = [] {
        std::unordered_map<std::string, const SettingKey*> index;
        for (const SettingKey& key : inFileOrder())
            index.emplace(asciiLower(key.name), &key);
        return index;
    }();
    // The name is lowercased too, so "interval", "Interval" and "INTERVAL" all find the Interval
    // key.
    const auto found = byLowerCaseName.find(asciiLower(name));
    return found == byLowerCaseName.end() ? nullptr : found->second;
}

} // namespace tally
