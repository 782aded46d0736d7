#pragma once

#include "core/Settings.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace tally {

class DialogHost;
class EventLog;
class MessageBoxes;
class SettingsFile;
class SkinList;

// The settings dialog's behaviour. Its controls are the live settings: every
// change lands in Settings at once, whether or not it is saved later.
class SettingsModel {
public:
    enum class Page { General, Messages, RunFile, Audio, Print, EMail, Sms, Skins };
    static constexpr std::array<const char*, 8> kPageTitles = {
        "General",      "Message Notification",
        "Run File",     "Audio Alert",
        "Print Report", "E-Mail",
        "SMS",          "Skins"};

    // Every check box but the four audio choices.
    enum class Check {
        ReleaseNotification,
        MessageOnFailure,
        MessageOnLowDisk,
        MessageWhenAllOk,
        RunOnFailure,
        RunOnLowDisk,
        RunAfterReboot,
        PrintOnFailure,
        PrintOnLowDisk,
        PrintAfterReboot,
        EMailOnFailure,
        EMailOnLowDisk,
        EMailAfterReboot,
        SmsOnLowDisk,
        SmsOnFailure,
    };
    // Every text and file-name field but the password.
    enum class Text {
        OffLineMessage,
        DiskMessage,
        OnLineMessage,
        RunFile,
        RunParameter,
        FailureSound,
        LowSpaceSound,
        EMailAddresses,
        SmsUsername,
        SmsNumbers,
    };

    struct CheckControl {
        Check id;
        Page page;
        const char* caption;
        bool Settings::*member;
    };
    enum class TextKind { Plain, Filtered, FileName };
    struct TextControl {
        Text id;
        Page page;
        const char* caption;
        std::string Settings::*member;
        TextKind kind;
        bool marks; // editing sets the changed mark
    };

    static constexpr std::array<const char*, 4> kAudioCaptions = {
        "No Audio Alert", "Play Alert Once", "Play Alert Every Minute", "Constant Audio Alert"};
    static constexpr const char* kSaveQuestion = "Do you wish to save changes now?";
    static constexpr const char* kPasswordRefusedText =
        "The SMS password can only hold the characters 0 to 9, A to Z, a to y and "
        ": ; < = > ? @ [ \\ ] ^ _ `\r\nThe settings file could not give any other character "
        "back. Please enter another password.";
    static constexpr const char* kEMailTestUnavailableText =
        "A test e-mail cannot be sent: no gateway is connected.";
    static constexpr const char* kSmsTestUnavailableText =
        "A test SMS cannot be sent: no gateway is connected.";

    // One entry per Check, in its order; all of them mark the dialog.
    static const std::vector<CheckControl>& checkControls();
    // One entry per Text, in its order.
    static const std::vector<TextControl>& textControls();
    static const CheckControl& checkControl(Check id);
    static const TextControl& textControl(Text id);

    SettingsModel(Settings& settings, SettingsFile& settingsFile, SkinList& skins,
                  MessageBoxes& messages, EventLog& log, DialogHost& host);

    // Logs and waits for the running cycle.
    void open();

    const Settings& settings() const { return settings_; }
    bool changed() const { return changed_; }

    // The track bars; neither marks the dialog.
    void setInterval(int position);
    void setThreshold(int position);
    std::string intervalLabel() const;
    std::string thresholdLabel() const;
    static std::string intervalLabel(int position);
    static std::string thresholdLabel(int position);

    void setChecked(const CheckControl& control, bool checked);
    bool isChecked(const CheckControl& control) const { return settings_.*control.member; }
    // Stores the edited text, without the characters a filtered field drops,
    // and returns what the field is to show.
    std::string editText(const TextControl& control, const std::string& text);
    const std::string& text(const TextControl& control) const { return settings_.*control.member; }

    // Exclusive: choosing one clears the other three.
    void chooseAudio(AudioAlert mode);
    void setSmsConsecutive(int count);

    // The password takes effect only when the settings file can store it.
    void editPassword(const std::string& text);
    const std::string& passwordText() const { return passwordText_; }
    bool passwordStorable() const;

    // A click on a skin in the list.
    void chooseSkin(const std::string& name);
    std::string currentSkin() const;

    void setSendTestEMail(std::function<void()> send) { sendTestEMail_ = std::move(send); }
    void setSendTestSms(std::function<void()> send) { sendTestSms_ = std::move(send); }
    void testEMail();
    void testSms();

    // Restores the alert options to their defaults and marks the dialog.
    void setDefaults();
    // True, after saying why, when the dialog must stay open.
    bool refusesOk();
    // Rebuilds the bar and asks to save when changed.
    void ok();
    // Reads the settings file again, discarding unsaved changes.
    void cancel();
    // Every read of the settings file marks the dialog changed.
    void settingsRead();

private:
    Settings& settings_;
    SettingsFile& settingsFile_;
    SkinList& skins_;
    MessageBoxes& messages_;
    EventLog& log_;
    DialogHost& host_;
    std::string passwordText_;
    std::function<void()> sendTestEMail_;
    std::function<void()> sendTestSms_;
    bool changed_ = false;
};

} // namespace tally
