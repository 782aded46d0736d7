/*
 * Puts the reboot model's entries into a multi-select list whose row numbers match the entries'
 * order. Reboot hands the selected row numbers back to the model and hides the dialog only when
 * the model accepts them; Cancel just hides it.
 */
#include "ui/RebootDialog.h"

#include "reboot/OnDemandReboot.h"
#include "ui/QtText.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace tally {

RebootDialog::RebootDialog(OnDemandReboot& model, QWidget* parent)
    : QDialog(parent), model_(model) {
    setWindowTitle(tr("Reboot Devices"));
    setModal(false);
    list_ = new QListWidget(this);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    selectAll_ = new QPushButton(tr("Select &ALL"), this);
    selectNone_ = new QPushButton(tr("Select &NONE"), this);
    cancel_ = new QPushButton(tr("&Cancel"), this);
    reboot_ = new QPushButton(tr("&Reboot"), this);
    // With auto-default off, Return does not press whichever of these buttons has the focus.
    for (QPushButton* button : {selectAll_, selectNone_, cancel_, reboot_})
        button->setAutoDefault(false);

    auto* selection = new QHBoxLayout;
    selection->addWidget(selectAll_);
    selection->addWidget(selectNone_);
    selection->addStretch();
    auto* actions = new QDialogButtonBox(this);
    actions->addButton(reboot_, QDialogButtonBox::AcceptRole);
    actions->addButton(cancel_, QDialogButtonBox::RejectRole);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    layout->addLayout(selection);
    layout->addWidget(actions);

    connect(selectAll_, &QPushButton::clicked, list_, &QListWidget::selectAll);
    connect(selectNone_, &QPushButton::clicked, list_, &QListWidget::clearSelection);
    // Cancel hides the dialog without rejecting it, and the model is not told.
    connect(cancel_, &QPushButton::clicked, this, &QDialog::hide);
    connect(reboot_, &QPushButton::clicked, this, &RebootDialog::rebootSelected);
}

void RebootDialog::openFromMenu(const std::function<void()>& waitWhileChecking) {
    // The model opens first, with the wait it may need while a check is running, so the list is
    // filled from the entries it has afterwards.
    model_.open(waitWhileChecking);
    fillList();
    show();
    raise();
    activateWindow();
}

void RebootDialog::fillList() {
    list_->clear();
    for (const std::string& entry : model_.entries())
        list_->addItem(toQString(entry));
}

void RebootDialog::rebootSelected() {
    std::vector<std::size_t> rows;
    // Rows are gathered top to bottom, so the indices reach the model in ascending order, e.g.
    // picking rows 2 and 0 gives {0, 2}.
    for (int row = 0; row < list_->count(); ++row) {
        if (list_->item(row)->isSelected())
            rows.push_back(static_cast<std::size_t>(row));
    }
    // A refused reboot leaves the dialog open with its selection intact.
    if (model_.reboot(rows))
        hide();
}

} // namespace tally
