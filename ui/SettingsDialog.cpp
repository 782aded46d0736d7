/*
 * Builds the tabbed Settings dialog over a SettingsModel that owns the values being edited. Each
 * control writes the user's change into the model at once through its signal, and showSettings
 * writes the model's values back into every control with the signals that would echo them blocked.
 * OK, Cancel and Set Defaults hand over to the model; OK may be refused, which leaves the dialog
 * open on the SMS page. The skins page lists skin folders by their byte names and previews a skin
 * from four bitmaps stacked in a fixed area.
 */
#include "ui/SettingsDialog.h"

#include "ui/LineEditFilter.h"
#include "ui/LogicTexts.h"
#include "ui/QtText.h"
#include "ui/models/VendorPages.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tally {

namespace {

constexpr int kCaptionWidth = 110; // text fields line up after their captions

QString pageTitle(SettingsModel::Page page) {
    // The page's enum value indexes the title table; at() throws for a value past its end.
    return LogicTexts::translated(SettingsModel::kPageTitles.at(static_cast<std::size_t>(page)));
}

QSlider* makeTrackBar(int minimum, int maximum, QWidget* parent) {
    auto* bar = new QSlider(Qt::Horizontal, parent);
    bar->setRange(minimum, maximum);
    // A page step of 1 makes a click on the groove move the bar by one notch.
    bar->setPageStep(1);
    bar->setTickPosition(QSlider::TicksBelow);
    return bar;
}

// Skin bitmaps are found whatever the letter case of their file names.
QString bitmapPath(const QString& folder, const QString& name) {
    const QDir dir(folder);
    const QStringList files = dir.entryList(QDir::Files);
    for (const QString& file : files) {
        // The first name in the folder's listing that matches without regard to case wins; a
        // missing folder lists nothing, giving an empty path.
        if (file.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(file);
    }
    return {};
}

} // namespace

SettingsDialog::SettingsDialog(Settings& settings, SettingsFile& settingsFile, SkinList& skins,
                               SkinFolder skinFolder, VendorPages& vendorPages, DialogLinks links,
                               QWidget* parent)
    : QDialog(parent), model_(settings, settingsFile, skins, links.messages, links.log, links.host),
      skins_(skins), skinFolder_(std::move(skinFolder)), vendorPages_(vendorPages) {
    setWindowTitle(tr("Settings"));
    pages_ = new QTabWidget(this);
    // acceptSettings selects a tab by the value of Page::Sms, so the tabs are added in the order
    // of the Page values.
    pages_->addTab(makeGeneralPage(), pageTitle(Page::General));
    pages_->addTab(makeMessagesPage(), pageTitle(Page::Messages));
    pages_->addTab(makeRunFilePage(), pageTitle(Page::RunFile));
    pages_->addTab(makeAudioPage(), pageTitle(Page::Audio));
    pages_->addTab(makePrintPage(), pageTitle(Page::Print));
    pages_->addTab(makeEMailPage(), pageTitle(Page::EMail));
    pages_->addTab(makeSmsPage(), pageTitle(Page::Sms));
    pages_->addTab(makeSkinsPage(), pageTitle(Page::Skins));
    // All eight page tabs in view, without scroll arrows.
    pages_->setUsesScrollButtons(false);
    // With no scroll arrows the tabs must all fit, so the widget is kept at least as wide as the
    // tab bar wants plus a 24-pixel margin.
    pages_->setMinimumWidth(pages_->tabBar()->sizeHint().width() + 24);

    auto* cancel = new QPushButton(tr("&Cancel"), this);
    auto* ok = new QPushButton(tr("&OK"), this);
    auto* defaults = new QPushButton(tr("Set &Defaults"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    ok->setObjectName(QStringLiteral("ok"));
    defaults->setObjectName(QStringLiteral("setDefaults"));
    // Auto-default is turned off on every button so that OK alone, set just below, answers Return.
    for (QPushButton* button : {cancel, ok, defaults})
        button->setAutoDefault(false);
    ok->setDefault(true); // Return in a field acts as OK
    connect(cancel, &QPushButton::clicked, this, &SettingsDialog::cancelSettings);
    connect(ok, &QPushButton::clicked, this, &SettingsDialog::acceptSettings);
    connect(defaults, &QPushButton::clicked, this, &SettingsDialog::setDefaults);

    // The platform's order, as in every dialog.
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(ok, QDialogButtonBox::AcceptRole);
    buttons->addButton(cancel, QDialogButtonBox::RejectRole);
    buttons->addButton(defaults, QDialogButtonBox::ResetRole);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_);
    layout->addWidget(buttons);
    // A fixed-size layout holds the dialog at its size hint, so it cannot be resized and follows
    // changes such as the history group being shown.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Skins are listed before showSettings runs, since showSettings selects the current skin's row
    // and draws its preview.
    reloadSkins();
    showSettings();
}

QWidget* SettingsDialog::makeGeneralPage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    // The bars' ranges come from Settings' limits, and each position is the stored value itself.
    interval_ = makeTrackBar(Settings::kIntervalMin, Settings::kIntervalMax, page);
    threshold_ = makeTrackBar(Settings::kThresholdMin, Settings::kThresholdMax, page);
    intervalLabel_ = new QLabel(page);
    thresholdLabel_ = new QLabel(page);
    connect(interval_, &QSlider::valueChanged, this, &SettingsDialog::moveInterval);
    connect(threshold_, &QSlider::valueChanged, this, &SettingsDialog::moveThreshold);
    // Each row pairs a bar with the label that shows its value in words.
    const std::array<std::array<QWidget*, 2>, 2> rows = {
        {{interval_, intervalLabel_}, {threshold_, thresholdLabel_}}};
    const std::array<QString, 2> captions = {tr("Ping Interval"), tr("Threshold")};
    for (std::size_t row = 0; row < rows.size(); ++row) {
        auto* group = new QGroupBox(captions[row], page);
        auto* line = new QHBoxLayout(group);
        line->addWidget(rows[row][0], 1);
        rows[row][1]->setMinimumWidth(80);
        line->addWidget(rows[row][1]);
        layout->addWidget(group);
    }
    addCheck(*layout, Check::ReleaseNotification);
    auto* history = new QGroupBox(tr("History File"), page);
    auto* historyLine = new QHBoxLayout(history);
    historyFile_ = new QLineEdit(history);
    historyFile_->setObjectName(QStringLiteral("historyFile"));
    auto* browse = new QPushButton(tr("&Move To..."), history);
    browse->setAutoDefault(false);
    connect(browse, &QPushButton::clicked, this, [this] {
        // Overwrite is not confirmed because choosing an existing history file is allowed; a
        // cancelled dialog returns empty and leaves the field as it was. The path only reaches the
        // program when OK is pressed.
        const QString chosen = QFileDialog::getSaveFileName(
            this, tr("History File"), historyFile_->text(), tr("History files (*.sqlite)"), nullptr,
            QFileDialog::DontConfirmOverwrite);
        if (!chosen.isEmpty())
            historyFile_->setText(chosen);
    });
    historyLine->addWidget(historyFile_, 1);
    historyLine->addWidget(browse);
    history->setVisible(false); // until the program says where the history is
    layout->addWidget(history);
    layout->addStretch();
    return page;
}

QWidget* SettingsDialog::makeMessagesPage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    addCheck(*layout, Check::MessageOnFailure);
    addText(*layout, Text::OffLineMessage);
    addCheck(*layout, Check::MessageOnLowDisk);
    addText(*layout, Text::DiskMessage);
    addCheck(*layout, Check::MessageWhenAllOk);
    addText(*layout, Text::OnLineMessage);
    layout->addStretch();
    return page;
}

QWidget* SettingsDialog::makeRunFilePage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    addCheck(*layout, Check::RunOnFailure);
    addCheck(*layout, Check::RunOnLowDisk);
    addCheck(*layout, Check::RunAfterReboot);
    addText(*layout, Text::RunFile);
    addText(*layout, Text::RunParameter);
    layout->addStretch();
    return page;
}

QWidget* SettingsDialog::makeAudioPage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    for (std::size_t index = 0; index < audio_.size(); ++index) {
        // Buttons map to AudioAlert values from 1 upward: index 0 is mode 1, index 2 is mode 3.
        // audioBox, chooseAudio and showSettings use the same offset.
        const auto mode = static_cast<AudioAlert>(index + 1);
        audio_[index] =
            new QRadioButton(LogicTexts::translated(SettingsModel::kAudioCaptions[index]), page);
        // clicked fires only for the user, so showSettings checking a button does not reach the
        // model.
        connect(audio_[index], &QRadioButton::clicked, this, [this, mode] { chooseAudio(mode); });
        layout->addWidget(audio_[index]);
    }
    addText(*layout, Text::FailureSound);
    addText(*layout, Text::LowSpaceSound);
    layout->addStretch();
    return page;
}

QWidget* SettingsDialog::makePrintPage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    addCheck(*layout, Check::PrintOnFailure);
    addCheck(*layout, Check::PrintOnLowDisk);
    addCheck(*layout, Check::PrintAfterReboot);
    layout->addStretch();
    return page;
}

QWidget* SettingsDialog::makeEMailPage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    addCheck(*layout, Check::EMailOnFailure);
    addCheck(*layout, Check::EMailOnLowDisk);
    addCheck(*layout, Check::EMailAfterReboot);
    addText(*layout, Text::EMailAddresses, tr("Use ; to send to multiple recipients"));
    QPushButton* test = addButton(*layout, tr("Test"));
    test->setObjectName(QStringLiteral("testEMail"));
    connect(test, &QPushButton::clicked, this, [this] { model_.testEMail(); });
    layout->addStretch();
    return page;
}

QWidget* SettingsDialog::makeSmsPage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    addText(*layout, Text::SmsUsername);

    password_ = new QLineEdit(page);
    password_->setEchoMode(QLineEdit::Password);
    // textEdited fires only for typing, so setting the text in showSettings does not write back
    // into the model.
    connect(password_, &QLineEdit::textEdited, this,
            [this](const QString& text) { model_.editPassword(toStdString(text)); });
    auto* signup = new QPushButton(tr("or Signup"), page);
    signup->setObjectName(QStringLiteral("signup"));
    signup->setAutoDefault(false);
    connect(signup, &QPushButton::clicked, this, [this] { vendorPages_.openSignup(); });
    auto* passwordRow = new QHBoxLayout;
    auto* passwordLabel = new QLabel(tr("Password:"), page);
    passwordLabel->setMinimumWidth(kCaptionWidth);
    passwordRow->addWidget(passwordLabel);
    passwordRow->addWidget(password_, 1);
    passwordRow->addWidget(signup);
    layout->addLayout(passwordRow);

    smsConsecutive_ = new QSpinBox(page);
    smsConsecutive_->setRange(Settings::kSmsConsecutiveMin, Settings::kSmsConsecutiveMax);
    // valueChanged also fires on setValue, which is why showSettings blocks this box's signals
    // while filling it.
    connect(smsConsecutive_, &QSpinBox::valueChanged, this,
            [this](int count) { model_.setSmsConsecutive(count); });
    auto* countRow = new QHBoxLayout;
    countRow->addWidget(new QLabel(tr("Consecutive failures before sending SMS:"), page));
    countRow->addWidget(smsConsecutive_);
    countRow->addStretch();
    layout->addLayout(countRow);

    addCheck(*layout, Check::SmsOnLowDisk);
    addCheck(*layout, Check::SmsOnFailure);
    addText(*layout, Text::SmsNumbers,
            tr("Example Tel: +44xxx xxxxxx\nUse ; to send to multiple recipients"));
    QPushButton* test = addButton(*layout, tr("Test"));
    test->setObjectName(QStringLiteral("testSms"));
    connect(test, &QPushButton::clicked, this, [this] { model_.testSms(); });
    layout->addStretch();
    return page;
}

QWidget* SettingsDialog::makeSkinsPage() {
    auto* page = new QWidget;
    auto* browser = new QGroupBox(tr(" Skin Browser "), page);
    skinsList_ = new QListWidget(browser);
    // A click on an item makes it the model's skin and redraws the preview.
    connect(skinsList_, &QListWidget::itemClicked, this, &SettingsDialog::chooseSkin);
    (new QVBoxLayout(browser))->addWidget(skinsList_);

    auto* previewGroup = new QGroupBox(tr("Preview "), page);
    previewArea_ = new QWidget(previewGroup);
    // The pictures are placed by hand in showPreview, with no layout, so the area keeps this
    // minimum size even when they are empty.
    previewArea_->setMinimumSize(120, 200);
    for (QLabel*& picture : preview_)
        picture = new QLabel(previewArea_);
    (new QVBoxLayout(previewGroup))->addWidget(previewArea_);

    auto* more = new QPushButton(tr("Download More"), page);
    more->setObjectName(QStringLiteral("downloadMore"));
    more->setAutoDefault(false);
    connect(more, &QPushButton::clicked, this, [this] { vendorPages_.openMoreSkins(); });

    auto* columns = new QHBoxLayout;
    columns->addWidget(browser, 1);
    columns->addWidget(previewGroup);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(columns);
    layout->addWidget(more, 0, Qt::AlignLeft);
    return page;
}

void SettingsDialog::addCheck(QVBoxLayout& layout, Check id) {
    // The lambda keeps a reference to control, so checkControl must hand back an object that lives
    // as long as the dialog. The box is stored under its id so that showSettings can set it.
    const SettingsModel::CheckControl& control = SettingsModel::checkControl(id);
    auto* box = new QCheckBox(LogicTexts::translated(control.caption), layout.parentWidget());
    connect(box, &QCheckBox::clicked, this,
            [this, &control](bool checked) { model_.setChecked(control, checked); });
    checks_[id] = box;
    layout.addWidget(box);
}

void SettingsDialog::addText(QVBoxLayout& layout, Text id, const QString& note) {
    const SettingsModel::TextControl& control = SettingsModel::textControl(id);
    QWidget* page = layout.parentWidget();
    auto* edit = new QLineEdit(page);
    // The model cleans what was typed and returns the text it keeps; LineEditFilter::showCleaned
    // gets both the typed and the cleaned text for the field.
    connect(edit, &QLineEdit::textEdited, this, [this, edit, &control](const QString& typed) {
        LineEditFilter::showCleaned(*edit, typed,
                                    toQString(model_.editText(control, toStdString(typed))));
    });
    texts_[id] = edit;
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(LogicTexts::translated(control.caption), page);
    label->setMinimumWidth(kCaptionWidth);
    row->addWidget(label);
    row->addWidget(edit, 1);
    // Only file-name fields get a "..." button to browse for a file.
    if (control.kind == SettingsModel::TextKind::FileName) {
        auto* browse = new QPushButton(QStringLiteral("..."), page);
        browse->setAutoDefault(false);
        browse->setFixedWidth(32);
        connect(browse, &QPushButton::clicked, this,
                [this, edit, &control] { browseFor(*edit, control); });
        row->addWidget(browse);
    }
    layout.addLayout(row);
    if (!note.isEmpty()) {
        auto* hint = new QLabel(note, page);
        // The note is indented by the caption width plus 5 so that it starts under the field
        // rather than under its caption.
        hint->setIndent(kCaptionWidth + 5);
        layout.addWidget(hint);
    }
}

// The track bars' labels as the model words them, in the user's language.
QString SettingsDialog::intervalText() const {
    // The stored interval counts tens of seconds: a value of 3 reads "30 seconds".
    return tr("%1 seconds").arg(model_.settings().interval * 10);
}

QString SettingsDialog::thresholdText() const {
    const int pings = model_.settings().threshold;
    // A single ping gets its own singular text.
    return pings == 1 ? tr("1 ping") : tr("%1 pings").arg(pings);
}

QPushButton* SettingsDialog::addButton(QVBoxLayout& layout, const QString& caption) {
    auto* button = new QPushButton(caption, layout.parentWidget());
    button->setAutoDefault(false);
    layout.addWidget(button, 0, Qt::AlignLeft);
    return button;
}

void SettingsDialog::browseFor(QLineEdit& edit, const SettingsModel::TextControl& control) {
    const QString chosen =
        QFileDialog::getOpenFileName(this, LogicTexts::translated(control.caption), edit.text());
    if (chosen.isEmpty())
        return;
    // setText does not fire textEdited, so the chosen path goes through the model here and the
    // field shows what the model kept.
    edit.setText(toQString(model_.editText(control, toStdString(chosen))));
}

void SettingsDialog::moveInterval(int position) {
    // The model is updated before the label because the label reads its number back from the
    // model's settings.
    model_.setInterval(position);
    intervalLabel_->setText(intervalText());
}

void SettingsDialog::moveThreshold(int position) {
    model_.setThreshold(position);
    thresholdLabel_->setText(thresholdText());
}

QRadioButton& SettingsDialog::audioBox(AudioAlert mode) const {
    // Modes count from 1, so mode 1 is the first button; mode 0 wraps round and at() throws.
    return *audio_.at(static_cast<std::size_t>(mode) - 1);
}

void SettingsDialog::chooseAudio(AudioAlert mode) {
    model_.chooseAudio(mode);
    for (std::size_t index = 0; index < audio_.size(); ++index)
        audio_[index]->setChecked(static_cast<std::size_t>(mode) == index + 1);
}

void SettingsDialog::chooseSkin() {
    // The list's current item is used rather than the clicked one, and without a current item
    // nothing changes.
    const QListWidgetItem* item = skinsList_->currentItem();
    if (item == nullptr)
        return;
    // The skin is named by the bytes stored in the item, not by its display text.
    model_.chooseSkin(item->data(Qt::UserRole).toByteArray().toStdString());
    showPreview();
}

void SettingsDialog::reloadSkins() {
    // Blocking the list's signals keeps clearing and refilling it from firing its change signals
    // while it is half built.
    const QSignalBlocker blocker(skinsList_);
    skinsList_->clear();
    // Without a listNames function the list stays empty.
    if (skinFolder_.listNames) {
        // Each item keeps its folder's name as bytes, which the list's text
        // may not give back.
        for (const std::string& name : skinFolder_.listNames()) {
            auto* item = new QListWidgetItem(toQString(name), skinsList_);
            item->setData(Qt::UserRole, QByteArray::fromStdString(name));
        }
    }
    const QByteArray current = QByteArray::fromStdString(model_.currentSkin());
    // The row whose stored name matches the model's skin becomes current; with no match no row is
    // current after the clear.
    for (int row = 0; row < skinsList_->count(); ++row) {
        if (skinsList_->item(row)->data(Qt::UserRole).toByteArray() == current)
            skinsList_->setCurrentRow(row);
    }
}

void SettingsDialog::showPreview() {
    const std::string current = model_.currentSkin();
    std::array<QPixmap, 4> bitmaps;
    std::string skinFolder;
    // The folder comes from folderOf when set, otherwise from the base folder plus the name and a
    // slash; no current skin means no folder.
    if (!current.empty())
        skinFolder = skinFolder_.folderOf ? skinFolder_.folderOf(current)
                                          : skinFolder_.folder + current + "/";
    bool complete = !skinFolder.empty();
    const QString folder = toQString(skinFolder);
    for (std::size_t index = 0; complete && index < bitmaps.size(); ++index) {
        const QString path = bitmapPath(folder, toQString(kPreviewBitmaps[index]));
        // The preview is shown only if all four bitmaps are found and load; one failure leaves the
        // whole preview blank.
        complete = !path.isEmpty() && bitmaps[index].load(path);
    }
    int top = 0;
    for (std::size_t index = 0; index < preview_.size(); ++index) {
        QLabel& picture = *preview_[index];
        if (!complete) {
            picture.clear();
            // Resizing to zero also keeps an empty picture from taking any room in the area.
            picture.resize(0, 0);
            continue;
        }
        picture.setPixmap(bitmaps[index]);
        // The pictures are stacked top to bottom: with heights 40 and 60 the second starts at y =
        // 40.
        picture.setGeometry(0, top, bitmaps[index].width(), bitmaps[index].height());
        top += bitmaps[index].height();
    }
}

void SettingsDialog::showSettings() {
    const Settings& settings = model_.settings();
    // The history path is shown only when the program gives a way to read it.
    if (historyFileLink_.current)
        historyFile_->setText(toQString(historyFileLink_.current()));
    {
        // With the bars' signals blocked, setting them does not call moveInterval or moveThreshold
        // and write the same values back; the labels are set just after instead.
        const QSignalBlocker intervalBlocker(interval_);
        const QSignalBlocker thresholdBlocker(threshold_);
        interval_->setValue(settings.interval);
        threshold_->setValue(settings.threshold);
    }
    intervalLabel_->setText(intervalText());
    thresholdLabel_->setText(thresholdText());
    for (const auto& control : SettingsModel::checkControls())
        checks_.at(control.id)->setChecked(model_.isChecked(control));
    for (const auto& control : SettingsModel::textControls())
        texts_.at(control.id)->setText(toQString(model_.text(control)));
    for (std::size_t index = 0; index < audio_.size(); ++index)
        audio_[index]->setChecked(static_cast<std::size_t>(settings.audAlert) == index + 1);
    password_->setText(toQString(model_.passwordText()));
    {
        const QSignalBlocker countBlocker(smsConsecutive_);
        smsConsecutive_->setValue(settings.smsConsec);
    }
    const QByteArray current = QByteArray::fromStdString(model_.currentSkin());
    // setCurrentRow does not emit itemClicked, so reselecting the skin does not call chooseSkin.
    for (int row = 0; row < skinsList_->count(); ++row) {
        if (skinsList_->item(row)->data(Qt::UserRole).toByteArray() == current)
            skinsList_->setCurrentRow(row);
    }
    showPreview();
}

void SettingsDialog::openSettings() {
    // The model opens first so that the skins and controls reflect it; the dialog is shown
    // modeless and starts on the first tab each time.
    model_.open();
    reloadSkins(); // skins installed or deleted since the last opening
    pages_->setCurrentIndex(0);
    showSettings();
    show();
    raise();
}

void SettingsDialog::settingsRead() {
    // The model takes in settings read again, then every control is refilled from it.
    model_.settingsRead();
    showSettings();
}

void SettingsDialog::acceptSettings() {
    // A refused OK keeps the dialog open and puts the user on the SMS password, the field the
    // refusal is about.
    if (model_.refusesOk()) {
        pages_->setCurrentIndex(static_cast<int>(Page::Sms));
        password_->setFocus();
        return;
    }
    // The dialog is hidden before the model applies the settings.
    hide();
    model_.ok();
    if (historyFileLink_.choose) {
        const std::string chosen = toStdString(historyFile_->text().trimmed());
        // A history path is handed on only when, once trimmed of spaces, it is not empty and
        // differs from the current one.
        if (!chosen.empty() && chosen != historyFileLink_.current())
            historyFileLink_.choose(chosen);
    }
}

void SettingsDialog::setHistoryFile(HistoryFile historyFile) {
    historyFileLink_ = std::move(historyFile);
    // The history group appears only when the program gives a way to read the path; it stays
    // hidden otherwise.
    historyFile_->parentWidget()->setVisible(static_cast<bool>(historyFileLink_.current));
    if (historyFileLink_.current)
        historyFile_->setText(toQString(historyFileLink_.current()));
}

void SettingsDialog::reject() {
    // Escape and the window's close button come through reject, so they cancel the edits just as
    // the Cancel button does.
    cancelSettings();
}

void SettingsDialog::cancelSettings() {
    hide();
    model_.cancel();
}

void SettingsDialog::setDefaults() {
    // Defaults are put into the model and shown, but the dialog stays open, and OK or Cancel still
    // decides what is kept.
    model_.setDefaults();
    showSettings();
}

} // namespace tally
