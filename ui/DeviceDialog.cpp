/*
 * Edits one device's settings in an application-modal dialog with three tabs, bound to a
 * DeviceFields. openWithTitle stores the list of via choices, copies the current DeviceForm into
 * the widgets through showFields and shows the dialog. OK and Cancel both copy the widgets back
 * into a fresh DeviceForm and store it through fields_. OK then closes only when refusesOk_ is
 * unset or returns false. Name and host edits are filtered as they are typed, the maintenance
 * combo index maps to no window, a period or a fixed moment, and the free-space number is
 * converted when the unit changes.
 */
#include "ui/DeviceDialog.h"

#include "support/IntegerText.h"
#include "ui/LineEditFilter.h"
#include "ui/LogicTexts.h"
#include "ui/QtText.h"
#include "ui/TwoDigitSpinBox.h"
#include "ui/models/TypedTextFilter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tally {

namespace {

using DiskCheck = DeviceForm::DiskCheck;
using Unit = DeviceForm::Unit;

// Device names and addresses drop what the device line cannot carry.
void filterTyped(QLineEdit& edit, const QString& typed, TypedTextFilter::Kind kind) {
    // filtered works on std::string, so the typed text is converted, filtered and converted back.
    // showCleaned receives both the typed and the cleaned text.
    const std::string cleaned = TypedTextFilter::filtered(toStdString(typed), kind);
    LineEditFilter::showCleaned(edit, typed, toQString(cleaned));
}

// The maintenance list: no window, the periods, then until a moment.
constexpr int kNoMaintenance = 0;
// Combo layout: index 0 is no window, 1 to N are kPeriods in order, and N + 1 is "Maintenance
// until:". With three periods this is 4.
constexpr int kMaintenanceUntil = 1 + static_cast<int>(MaintenanceChoice::kPeriods.size());

// Seconds are always zero, because only the hour and minute are carried over.
QDateTime toQDateTime(const LocalTime& moment) {
    return {QDate(moment.year, moment.month, moment.day), QTime(moment.hour, moment.minute)};
}

// Drops the seconds and also fills isoWeekday from the date's dayOfWeek, which runs from 1 for
// Monday to 7 for Sunday.
LocalTime toLocalTime(const QDateTime& moment) {
    LocalTime local;
    local.year = moment.date().year();
    local.month = moment.date().month();
    local.day = moment.date().day();
    local.hour = moment.time().hour();
    local.minute = moment.time().minute();
    local.isoWeekday = moment.date().dayOfWeek();
    return local;
}

// Gives the stored text as a number in 0..maximum and falls back to 0 otherwise. With maximum 23,
// "7" gives 7, while "24" and "x" both give 0.
int timeValue(const std::string& text, int maximum) {
    const auto value = parseInteger32(text);
    return value && *value >= 0 && *value <= maximum ? *value : 0;
}

} // namespace

DeviceDialog::DeviceDialog(DeviceFields& fields, QWidget* parent)
    : QDialog(parent), fields_(fields) {
    // Blocks input to every other window of the application while the dialog is shown.
    setWindowModality(Qt::ApplicationModal);
    pages_ = new QTabWidget(this);
    pages_->addTab(makeDetailsPage(), tr("Device Details"));
    pages_->addTab(makeDiskPage(), tr("Disk Space Checking"));
    pages_->addTab(makeRebootPage(), tr("Reboot Schedule"));

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* cancel = buttons->addButton(tr("&Cancel"), QDialogButtonBox::RejectRole);
    QPushButton* ok = buttons->addButton(tr("&OK"), QDialogButtonBox::AcceptRole);
    cancel->setObjectName(QStringLiteral("cancel"));
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true); // Enter in a field acts as OK
    // OK goes through acceptFields rather than accept, so a refusal can keep the dialog open.
    connect(buttons, &QDialogButtonBox::accepted, this, &DeviceDialog::acceptFields);
    // Cancel reaches the overridden reject, which stores the fields as well.
    connect(buttons, &QDialogButtonBox::rejected, this, &DeviceDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_);
    layout->addWidget(buttons);
    // Fixes the size at the layout's hint, but at least 380 px wide, so the dialog cannot be
    // resized.
    setFixedSize(sizeHint().expandedTo(QSize(380, 0)));
}

QWidget* DeviceDialog::makeDetailsPage() {
    auto* page = new QWidget;
    alarm_ = new QCheckBox(tr("Enable Alarm"), page);
    name_ = new QLineEdit(page);
    host_ = new QLineEdit(page);
    // textEdited fires only for user edits and not for setText, so values loaded by showFields
    // reach the widget unfiltered.
    connect(name_, &QLineEdit::textEdited, this, [this](const QString& typed) {
        filterTyped(*name_, typed, TypedTextFilter::Kind::Name);
    });
    connect(host_, &QLineEdit::textEdited, this, [this](const QString& typed) {
        filterTyped(*host_, typed, TypedTextFilter::Kind::Host);
    });
    via_ = new QComboBox(page);
    maintenance_ = new QComboBox(page);
    maintenance_->addItem(tr("No maintenance window"));
    // The captions are added in kPeriods order, and the index mapping in showMaintenance and
    // storeQuietFields depends on that order.
    for (const MaintenanceChoice::Period period : MaintenanceChoice::kPeriods)
        maintenance_->addItem(LogicTexts::translated(MaintenanceChoice::caption(period)));
    maintenance_->addItem(tr("Maintenance until:"));
    until_ = new QDateTimeEdit(page);
    until_->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm"));
    until_->setCalendarPopup(true);
    // The date editor can be used only while the last item, "Maintenance until:", is chosen.
    connect(maintenance_, &QComboBox::currentIndexChanged, this,
            [this](int index) { until_->setEnabled(index == kMaintenanceUntil); });
    auto* form = new QFormLayout(page);
    form->addRow(alarm_);
    form->addRow(tr("DeviceName:"), name_);
    form->addRow(tr("IP Address:"), host_);
    form->addRow(tr("Via:"), via_);
    form->addRow(tr("Maintenance:"), maintenance_);
    form->addRow(QString(), until_);
    return page;
}

QWidget* DeviceDialog::makeDiskPage() {
    auto* page = new QWidget;
    noNotification_ = new QRadioButton(tr("No Notification"), page);
    percentCheck_ = new QRadioButton(tr("Notify If Disk Space Reaches"), page);
    freeSpaceCheck_ = new QRadioButton(tr("Notify If Disk Space Has Less than"), page);
    percent_ = new QSpinBox(page);
    percent_->setRange(0, DeviceForm::kPercentMax);
    freeSpace_ = new QDoubleSpinBox(page);
    freeSpace_->setDecimals(0);
    // Starts with the megabyte range; showFreeSpace resets the maximum and step whenever a unit is
    // shown.
    freeSpace_->setRange(0, static_cast<double>(DeviceForm::kMegabytesMax));
    freeSpace_->setSingleStep(10);
    unit_ = new QComboBox(page);
    unit_->addItems({tr("mb free"), tr("gb free")});
    path_ = new QLineEdit(page);

    // clicked comes only from the user, and chooseDisk then sets all three buttons from the one
    // choice.
    connect(noNotification_, &QRadioButton::clicked, this, [this] { chooseDisk(DiskCheck::None); });
    connect(percentCheck_, &QRadioButton::clicked, this,
            [this] { chooseDisk(DiskCheck::Percent); });
    connect(freeSpaceCheck_, &QRadioButton::clicked, this,
            [this] { chooseDisk(DiskCheck::FreeSpace); });
    // activated fires only on a user choice, not on setCurrentIndex in showFields, so loading a
    // form never converts its number.
    connect(unit_, &QComboBox::activated, this, &DeviceDialog::chooseUnit);

    auto* grid = new QGridLayout(page);
    grid->addWidget(noNotification_, 0, 0, 1, 3);
    grid->addWidget(percentCheck_, 1, 0);
    grid->addWidget(percent_, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("%"), page), 1, 2);
    grid->addWidget(freeSpaceCheck_, 2, 0);
    grid->addWidget(freeSpace_, 2, 1);
    grid->addWidget(unit_, 2, 2);
    grid->addWidget(new QLabel(tr("Drive Share Path:"), page), 3, 0);
    grid->addWidget(path_, 3, 1, 1, 2);
    grid->setRowStretch(4, 1);
    return page;
}

QWidget* DeviceDialog::makeRebootPage() {
    auto* page = new QWidget;
    rebootable_ = new QCheckBox(tr("Rebootable"), page);
    hour_ = new TwoDigitSpinBox(DeviceForm::kHourMax, page);
    minute_ = new TwoDigitSpinBox(DeviceForm::kMinuteMax, page);
    auto* time = new QHBoxLayout;
    time->addWidget(new QLabel(tr("Time:"), page));
    time->addWidget(hour_);
    time->addWidget(new QLabel(QStringLiteral(":"), page));
    time->addWidget(minute_);
    time->addStretch();
    auto* dayRow = new QHBoxLayout;
    // One box per kDayCaptions entry, in the same order, so days_[day] matches form.days[day].
    for (std::size_t day = 0; day < days_.size(); ++day) {
        days_[day] = new QCheckBox(LogicTexts::translated(DeviceForm::kDayCaptions[day]), page);
        dayRow->addWidget(days_[day]);
    }
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(rebootable_);
    layout->addLayout(time);
    layout->addLayout(dayRow);
    layout->addStretch();
    return page;
}

// Percent and FreeSpace map to their own buttons; any other value, Unchosen included, gives the No
// Notification button.
QRadioButton& DeviceDialog::diskBox(DiskCheck check) const {
    if (check == DiskCheck::Percent)
        return *percentCheck_;
    return check == DiskCheck::FreeSpace ? *freeSpaceCheck_ : *noNotification_;
}

QSpinBox& DeviceDialog::hourBox() const {
    return *hour_;
}

QSpinBox& DeviceDialog::minuteBox() const {
    return *minute_;
}

void DeviceDialog::chooseDisk(DiskCheck check) {
    noNotification_->setChecked(check == DiskCheck::None);
    percentCheck_->setChecked(check == DiskCheck::Percent);
    freeSpaceCheck_->setChecked(check == DiskCheck::FreeSpace);
}

// Index 1 is gigabytes and anything else megabytes. The shown number is converted into the new
// unit through DeviceForm::freeSpaceIn before it is shown again.
void DeviceDialog::chooseUnit(int index) {
    const Unit unit = index == 1 ? Unit::Gigabytes : Unit::Megabytes;
    const auto number =
        DeviceForm::freeSpaceIn(unit, static_cast<std::int64_t>(freeSpace_->value()));
    showFreeSpace(unit, number);
}

// The maximum is set before the value, so the value is clamped against the new unit's range and
// not the old one.
void DeviceDialog::showFreeSpace(Unit unit, std::int64_t number) {
    freeSpace_->setMaximum(static_cast<double>(DeviceForm::freeSpaceMax(unit)));
    freeSpace_->setSingleStep(DeviceForm::freeSpaceStep(unit));
    freeSpace_->setValue(static_cast<double>(number));
}

// viaChoices_ must be set before showFields, because showVia builds the list from it.
void DeviceDialog::openWithTitle(const QString& title, const std::vector<std::string>& viaChoices) {
    setWindowTitle(title);
    viaChoices_ = viaChoices;
    showFields();
    pages_->setCurrentIndex(0);
    show();
    name_->setFocus();
}

// showMaintenance sets the editor's enabled state itself, because currentIndexChanged does not
// fire when the index stays the same.
void DeviceDialog::showFields() {
    const DeviceForm& form = fields_.form();
    alarm_->setChecked(form.alarmed);
    name_->setText(toQString(form.name));
    host_->setText(toQString(form.host));
    chooseDisk(form.diskCheck);
    percent_->setValue(form.percent);
    unit_->setCurrentIndex(form.unit == Unit::Gigabytes ? 1 : 0);
    showFreeSpace(form.unit, form.freeSpace);
    path_->setText(toQString(form.path));
    rebootable_->setChecked(form.rebootable);
    hour_->setValue(timeValue(form.hour, DeviceForm::kHourMax));
    minute_->setValue(timeValue(form.minute, DeviceForm::kMinuteMax));
    for (std::size_t day = 0; day < days_.size(); ++day)
        days_[day]->setChecked(form.days[day]);
    showVia(form.via);
    showMaintenance(form);
}

// The other devices' names, and the device's own choice even when the list
// no longer holds it, so that nothing changes unless the user changes it.
void DeviceDialog::showVia(const std::string& via) {
    via_->clear();
    // The "(none)" item carries empty data, so choosing it stores an empty via.
    via_->addItem(tr("(none)"), QByteArray());
    for (const std::string& name : viaChoices_)
        via_->addItem(toQString(name), QByteArray::fromStdString(name));
    const QByteArray chosen = QByteArray::fromStdString(via);
    // A choice missing from the list is appended, so storing without a change gives back the same
    // bytes.
    if (!via.empty() && via_->findData(chosen) < 0)
        via_->addItem(toQString(via), chosen);
    // An empty via matches the "(none)" item. std::max turns a failed lookup (-1) into index 0.
    via_->setCurrentIndex(std::max(0, via_->findData(chosen)));
}

void DeviceDialog::showMaintenance(const DeviceForm& form) {
    using Maintenance = DeviceForm::Maintenance;
    // A period maps to 1 plus its numeric value, which must equal its position in kPeriods.
    const int index = form.maintenance == Maintenance::None    ? kNoMaintenance
                      : form.maintenance == Maintenance::Until ? kMaintenanceUntil
                                                               : 1 + static_cast<int>(form.period);
    maintenance_->setCurrentIndex(index);
    until_->setEnabled(index == kMaintenanceUntil);
    // The moment is always shown, even while disabled, so switching to Until later shows the
    // stored value.
    until_->setDateTime(toQDateTime(form.maintenanceUntil));
}

void DeviceDialog::storeQuietFields(DeviceForm& form) const {
    using Maintenance = DeviceForm::Maintenance;
    form.via = via_->currentData().toByteArray().toStdString();
    const int index = maintenance_->currentIndex();
    form.maintenance = index == kNoMaintenance      ? Maintenance::None
                       : index == kMaintenanceUntil ? Maintenance::Until
                                                    : Maintenance::Period;
    // form.period changes only when a period is chosen: combo index 2 gives kPeriods[1].
    if (form.maintenance == Maintenance::Period)
        form.period = MaintenanceChoice::kPeriods[static_cast<std::size_t>(index - 1)];
    // The moment is stored whichever maintenance item is chosen, so it survives a switch away and
    // back.
    form.maintenanceUntil = toLocalTime(until_->dateTime());
}

DeviceForm::DiskCheck DeviceDialog::chosenDisk() const {
    if (noNotification_->isChecked())
        return DiskCheck::None;
    if (percentCheck_->isChecked())
        return DiskCheck::Percent;
    // Unchosen is returned when no button is checked.
    return freeSpaceCheck_->isChecked() ? DiskCheck::FreeSpace : DiskCheck::Unchosen;
}

void DeviceDialog::storeFields() {
    const DeviceForm& shown = fields_.form();
    DeviceForm form;
    form.alarmed = alarm_->isChecked();
    // A field nobody changed keeps its bytes, whatever the locale makes of them.
    form.name = keptOrEdited(shown.name, name_->text());
    form.host = keptOrEdited(shown.host, host_->text());
    form.diskCheck = chosenDisk();
    form.percent = percent_->value();
    form.unit = unit_->currentIndex() == 1 ? Unit::Gigabytes : Unit::Megabytes;
    form.freeSpace = static_cast<std::int64_t>(freeSpace_->value());
    form.path = keptOrEdited(shown.path, path_->text());
    form.rebootable = rebootable_->isChecked();
    // Hour and minute are stored as the spin boxes' text; showFields reads them back through
    // timeValue.
    form.hour = toStdString(hour_->text());
    form.minute = toStdString(minute_->text());
    for (std::size_t day = 0; day < days_.size(); ++day)
        form.days[day] = days_[day]->isChecked();
    storeQuietFields(form);
    fields_.store(form);
}

// The fields are stored before the check, so a refused OK still keeps the edits in fields_. The
// dialog then stays open on the first page with the name focused.
void DeviceDialog::acceptFields() {
    storeFields();
    // A null refusesOk_ never refuses.
    if (refusesOk_ && refusesOk_()) {
        pages_->setCurrentIndex(0);
        name_->setFocus();
        return;
    }
    accept();
}

// Escape and closing the window also call this virtual reject, so every way out stores the
// widgets' contents.
void DeviceDialog::reject() {
    storeFields();
    QDialog::reject();
}

} // namespace tally
