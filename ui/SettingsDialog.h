#pragma once

#include "core/SettingsReadListener.h"
#include "ui/DialogLinks.h"
#include "ui/models/SettingsModel.h"

#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <QDialog>

class QCheckBox;
class QRadioButton;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSlider;
class QSpinBox;
class QTabWidget;
class QVBoxLayout;

namespace tally {

class SettingsFile;
class SkinList;
class VendorPages;

// "Settings": eight pages whose controls are the live settings.
// Every read of the settings file must be passed on to settingsRead().
class SettingsDialog : public QDialog, public SettingsReadListener {
    Q_OBJECT
public:
    // Where the skins are: the folder holding one sub-folder per skin (with a
    // final "/") and a way to list their names afresh, sorted. With several
    // skins folders, folderOf gives a skin's own folder (with a final "/",
    // empty when there is none) and folder is not used.
    struct SkinFolder {
        std::string folder;
        std::function<std::vector<std::string>()> listNames;
        std::function<std::string(const std::string& name)> folderOf = {};
    };
    static constexpr std::array<const char*, 4> kPreviewBitmaps = {"vPart1.bmp", "vDead.bmp",
                                                                   "vOK.bmp", "vPart2.bmp"};

    SettingsDialog(Settings& settings, SettingsFile& settingsFile, SkinList& skins,
                   SkinFolder skinFolder, VendorPages& vendorPages, DialogLinks links,
                   QWidget* parent = nullptr);

    // The menu command: logs, waits for the running cycle, lists the skins
    // afresh and shows the "General" page.
    void openSettings();

    // Where the history of checks is kept: shown on the "General" page; a
    // file chosen there goes to choose when OK is pressed.
    struct HistoryFile {
        std::function<std::string()> current;
        std::function<void(const std::string& path)> choose;
    };
    void setHistoryFile(HistoryFile historyFile);
    QLineEdit& historyFileField() const { return *historyFile_; }

    void settingsRead() override;

    SettingsModel& model() { return model_; }
    QTabWidget& pages() const { return *pages_; }
    QSlider& intervalBar() const { return *interval_; }
    QSlider& thresholdBar() const { return *threshold_; }
    QLabel& intervalLabel() const { return *intervalLabel_; }
    QLabel& thresholdLabel() const { return *thresholdLabel_; }
    QRadioButton& audioBox(AudioAlert mode) const;
    QLineEdit& textField(SettingsModel::Text id) const { return *texts_.at(id); }
    QLineEdit& passwordField() const { return *password_; }
    QListWidget& skinsList() const { return *skinsList_; }
    // The four preview pictures, top to bottom.
    const std::array<QLabel*, 4>& previewPictures() const { return preview_; }

protected:
    // Escape and the window's close button act as Cancel.
    void reject() override;

private:
    using Page = SettingsModel::Page;
    using Check = SettingsModel::Check;
    using Text = SettingsModel::Text;

    QWidget* makeGeneralPage();
    QWidget* makeMessagesPage();
    QWidget* makeRunFilePage();
    QWidget* makeAudioPage();
    QWidget* makePrintPage();
    QWidget* makeEMailPage();
    QWidget* makeSmsPage();
    QWidget* makeSkinsPage();
    void addCheck(QVBoxLayout& layout, Check id);
    void addText(QVBoxLayout& layout, Text id, const QString& note = {});
    QString intervalText() const;
    QString thresholdText() const;
    QPushButton* addButton(QVBoxLayout& layout, const QString& caption);
    void browseFor(QLineEdit& edit, const SettingsModel::TextControl& control);

    void moveInterval(int position);
    void moveThreshold(int position);
    void chooseAudio(AudioAlert mode);
    void chooseSkin();
    void reloadSkins();
    void showPreview();
    void showSettings();
    void acceptSettings();
    void cancelSettings();
    void setDefaults();

    SettingsModel model_;
    SkinList& skins_;
    SkinFolder skinFolder_;
    VendorPages& vendorPages_;
    QTabWidget* pages_ = nullptr;
    QSlider* interval_ = nullptr;
    QSlider* threshold_ = nullptr;
    QLabel* intervalLabel_ = nullptr;
    QLabel* thresholdLabel_ = nullptr;
    std::map<Check, QCheckBox*> checks_;
    std::map<Text, QLineEdit*> texts_;
    std::array<QRadioButton*, 4> audio_{}; // one choice of four
    QLineEdit* password_ = nullptr;
    QSpinBox* smsConsecutive_ = nullptr;
    QListWidget* skinsList_ = nullptr;
    QLineEdit* historyFile_ = nullptr;
    HistoryFile historyFileLink_;
    QWidget* previewArea_ = nullptr;
    std::array<QLabel*, 4> preview_{};
};

} // namespace tally
