#pragma once

#include <functional>

#include <QDialog>

class QListWidget;
class QPushButton;

namespace tally {

class OnDemandReboot;

// "Reboot Devices": the rebootable devices in a multi-select list. Shown
// without being modal, so the toolbar stays usable.
class RebootDialog : public QDialog {
    Q_OBJECT

public:
    explicit RebootDialog(OnDemandReboot& model, QWidget* parent = nullptr);

    // The menu command "Reboot Devices...".
    void openFromMenu(const std::function<void()>& waitWhileChecking);

    QListWidget* list() const { return list_; }
    QPushButton* selectAllButton() const { return selectAll_; }
    QPushButton* selectNoneButton() const { return selectNone_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* rebootButton() const { return reboot_; }

private:
    void fillList();
    void rebootSelected();

    OnDemandReboot& model_;
    QListWidget* list_ = nullptr;
    QPushButton* selectAll_ = nullptr;
    QPushButton* selectNone_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* reboot_ = nullptr;
};

} // namespace tally
