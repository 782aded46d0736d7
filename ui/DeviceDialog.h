#pragma once

#include "ui/models/DeviceFields.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

#include <QDialog>

class QCheckBox;
class QRadioButton;
class QComboBox;
class QDateTimeEdit;
class QDoubleSpinBox;
class QLineEdit;
class QSpinBox;
class QTabWidget;

namespace tally {

class TwoDigitSpinBox;

// "Add Device" / "Edit Device": three pages for one device. It shows the
// form it is given and stores the controls back into it when it closes; the
// form keeps its values between uses.
class DeviceDialog : public QDialog {
    Q_OBJECT
public:
    explicit DeviceDialog(DeviceFields& fields, QWidget* parent = nullptr);

    // Asked on OK once the fields are stored: true, after saying why, keeps
    // the dialog open.
    void setOkRefusal(std::function<bool()> refuses) { refusesOk_ = std::move(refuses); }

    // Shows the fields on the first page under the given title; Via offers
    // the names given.
    void openWithTitle(const QString& title, const std::vector<std::string>& viaChoices = {});

    // The controls, for the tests.
    QLineEdit& nameEdit() const { return *name_; }
    QLineEdit& hostEdit() const { return *host_; }
    QRadioButton& diskBox(DeviceForm::DiskCheck check) const;
    QDoubleSpinBox& freeSpaceBox() const { return *freeSpace_; }
    QComboBox& unitList() const { return *unit_; }
    QLineEdit& pathEdit() const { return *path_; }
    QSpinBox& hourBox() const;
    QSpinBox& minuteBox() const;
    QCheckBox& dayBox(std::size_t day) const { return *days_.at(day); }
    QTabWidget& pages() const { return *pages_; }
    QComboBox& viaList() const { return *via_; }
    // No window, the three periods, then "Maintenance until:" with untilEdit().
    QComboBox& maintenanceList() const { return *maintenance_; }
    QDateTimeEdit& untilEdit() const { return *until_; }

protected:
    // Cancel, Escape and the window's close button: the controls keep what
    // the user left in them.
    void reject() override;

private:
    QWidget* makeDetailsPage();
    QWidget* makeDiskPage();
    QWidget* makeRebootPage();
    void chooseDisk(DeviceForm::DiskCheck check);
    void chooseUnit(int index);
    void showFreeSpace(DeviceForm::Unit unit, std::int64_t number);
    void showFields();
    void showVia(const std::string& via);
    void showMaintenance(const DeviceForm& form);
    void storeQuietFields(DeviceForm& form) const;
    DeviceForm::DiskCheck chosenDisk() const;
    void storeFields();
    void acceptFields();

    DeviceFields& fields_;
    std::function<bool()> refusesOk_;
    QTabWidget* pages_ = nullptr;
    QCheckBox* alarm_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLineEdit* host_ = nullptr;
    QComboBox* via_ = nullptr;
    QComboBox* maintenance_ = nullptr;
    QDateTimeEdit* until_ = nullptr;
    std::vector<std::string> viaChoices_;
    // The disk-space kind: one choice of three.
    QRadioButton* noNotification_ = nullptr;
    QRadioButton* percentCheck_ = nullptr;
    QRadioButton* freeSpaceCheck_ = nullptr;
    QSpinBox* percent_ = nullptr;
    QDoubleSpinBox* freeSpace_ = nullptr;
    QComboBox* unit_ = nullptr;
    QLineEdit* path_ = nullptr;
    QCheckBox* rebootable_ = nullptr;
    TwoDigitSpinBox* hour_ = nullptr;
    TwoDigitSpinBox* minute_ = nullptr;
    std::array<QCheckBox*, 7> days_{};
};

} // namespace tally
