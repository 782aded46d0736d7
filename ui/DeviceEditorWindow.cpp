/*
 * Builds the Device Editor window: a fixed-size table, a row of tool buttons, a count label and
 * OK/Cancel, all working on the DeviceEditor model held in editor_. Each tool-button handler calls
 * the matching editor_ method and then showGrid() rebuilds the whole table from editor_.grid().
 * The grid counts rows from 1 and the table from 0, which is why every crossing between them adds
 * or subtracts one. Add and Edit open the one shared DeviceDialog on editor_.fields(), and only
 * its accepted signal hands the result back to the editor.
 */
#include "ui/DeviceEditorWindow.h"

#include "ui/DeviceDialog.h"
#include "ui/LazyStandardIconEngine.h"
#include "ui/LogicTexts.h"
#include "ui/QtText.h"

#include <algorithm>

#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace tally {

namespace {

// Added to each title's measured width when a column's width is chosen.
constexpr int kTitlePadding = 8; // the section's padding and its frame

// A cell as the user reads it: "Yes" and "No" in the user's language.
QString cellText(const DeviceGrid::Row& cells, int column) {
    // The caller keeps column within 0 to kColumns - 1, because the row is indexed without a
    // check.
    const std::string& text = cells[static_cast<std::size_t>(column)];
    // Only the columns listed in kYesNoColumns are translated, and only when the text is exactly
    // "Yes" or "No". Any other text passes through unchanged, including a "Yes" that sits in
    // another column.
    const bool yesNo = std::find(DeviceGrid::kYesNoColumns.begin(), DeviceGrid::kYesNoColumns.end(),
                                 column) != DeviceGrid::kYesNoColumns.end();
    return yesNo && (text == "Yes" || text == "No") ? LogicTexts::translated(text.c_str())
                                                    : toQString(text);
}

// rect().center() is in the window's own coordinates, so subtracting it from the screen centre
// gives the top-left corner that centres the window. With no primary screen the window stays where
// it is.
void centreOnScreen(QWidget& window) {
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window.move(screen->availableGeometry().center() - window.rect().center());
}

} // namespace

// editor_ is built in the initializer list, before any widget, because the body reads
// editor_.grid() and editor_.fields().
DeviceEditorWindow::DeviceEditorWindow(DeviceList& devices, Settings& settings,
                                       SettingsFile& settingsFile, const Clock& clock,
                                       DialogLinks links, QWidget* parent)
    : QDialog(parent),
      editor_(devices, settings, settingsFile, links.messages, links.log, links.host, clock) {
    setWindowTitle(tr("Device Editor"));

    // Starts with one row; showGrid() sets the real row count each time it runs.
    table_ = new QTableWidget(1, DeviceGrid::kColumns, this);
    QStringList titles;
    for (const char* title : DeviceGrid::kTitles)
        titles << LogicTexts::translated(title);
    table_->setHorizontalHeaderLabels(titles);
    // The grid takes the desktop theme's font and size; rows and titles grow
    // to fit it.
    const QFontMetrics gridMetrics(table_->font());
    // A font 20 pixels high gives device rows of 22 pixels unless kDeviceRowHeight is larger;
    // titles get the font height plus 8 under the same rule.
    deviceRowHeight_ = std::max(DeviceGrid::kDeviceRowHeight, gridMetrics.height() + 2);
    table_->horizontalHeader()->setFixedHeight(
        std::max(DeviceGrid::kTitleHeight, gridMetrics.height() + 8));
    table_->horizontalHeader()->setHighlightSections(false);
    table_->verticalHeader()->hide();
    // Lowers the header's minimum so that showGrid() can give gap rows their short kGapRowHeight.
    table_->verticalHeader()->setMinimumSectionSize(DeviceGrid::kGapRowHeight);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells are never edited in place; a double click opens the device dialog instead.
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const QFont gridFont = table_->font();
    // The fixed column widths leave little room around the titles.
    table_->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { padding: 0px 1px; }"));
    // The width starts with the frame on both sides plus a vertical scroll bar, so the columns
    // keep their widths when the scroll bar appears.
    int gridWidth =
        2 * table_->frameWidth() + table_->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // Each column at least as wide as its title in the user's language.
    const QFontMetrics titleMetrics(gridFont);
    for (int column = 0; column < DeviceGrid::kColumns; ++column) {
        // A column given 60 pixels whose translated title measures 70 becomes 78 pixels wide.
        const int width = std::max(DeviceGrid::kColumnWidths[static_cast<std::size_t>(column)],
                                   titleMetrics.horizontalAdvance(titles[column]) + kTitlePadding);
        table_->setColumnWidth(column, width);
        gridWidth += width;
    }
    table_->setFixedSize(gridWidth, 320);
    connect(table_, &QTableWidget::itemSelectionChanged, this, &DeviceEditorWindow::selectionMoved);
    // The row and column arguments are dropped; editDevice() works on the grid's selected row,
    // which the first click of the double click already set through selectionMoved().
    connect(table_, &QTableWidget::cellDoubleClicked, this, &DeviceEditorWindow::editDevice);

    toolbar_ = new QWidget(this);
    auto* tools = new QHBoxLayout(toolbar_);
    tools->setContentsMargins(0, 0, 0, 0);
    tools->addWidget(addToolButton(QStyle::SP_ArrowUp, tr("Move Up"), &DeviceEditorWindow::moveUp));
    tools->addWidget(
        addToolButton(QStyle::SP_ArrowDown, tr("Move Down"), &DeviceEditorWindow::moveDown));
    tools->addWidget(addToolButton(QStyle::SP_FileDialogNewFolder, tr("Add Device"),
                                   &DeviceEditorWindow::addDevice));
    tools->addWidget(addToolButton(QStyle::SP_ToolBarVerticalExtensionButton, tr("Add Gap"),
                                   &DeviceEditorWindow::addGap));
    tools->addWidget(addToolButton(QStyle::SP_TrashIcon, tr("Delete Device"),
                                   &DeviceEditorWindow::deleteDevice));
    tools->addWidget(addToolButton(QStyle::SP_FileDialogDetailedView, tr("Edit Device"),
                                   &DeviceEditorWindow::editDevice));
    tools->addStretch();

    auto* cancel = new QPushButton(tr("&Cancel"), this);
    auto* ok = new QPushButton(tr("&OK"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    ok->setObjectName(QStringLiteral("ok"));
    // With auto-default off on both, neither button becomes the default button that Enter presses.
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    // The buttons are wired directly rather than through the button box's accepted or rejected
    // signals, so OK runs acceptEditor() and never QDialog::accept().
    connect(cancel, &QPushButton::clicked, this, &DeviceEditorWindow::cancelEditor);
    connect(ok, &QPushButton::clicked, this, &DeviceEditorWindow::acceptEditor);
    count_ = new QLabel(LogicTexts::shown(editor_.grid().countLabel()), this);
    count_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(ok, QDialogButtonBox::AcceptRole);
    buttons->addButton(cancel, QDialogButtonBox::RejectRole);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(count_);
    bottom->addStretch();
    bottom->addWidget(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(toolbar_);
    layout->addWidget(table_);
    layout->addLayout(bottom);
    // The window takes its layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // One dialog serves every add and edit; it reads and writes editor_.fields() in place.
    deviceDialog_ = new DeviceDialog(editor_.fields(), this);
    // When the dialog's OK is pressed, the editor can refuse the stored fields, and the dialog
    // then stays open.
    deviceDialog_->setOkRefusal([this] { return editor_.refusesDevice(); });
    connect(deviceDialog_, &QDialog::accepted, this, &DeviceEditorWindow::deviceAccepted);
}

// toolbar_ must exist before this is called. The hint is used as tooltip, accessible name and
// object name, so the buttons can be found by their translated hint.
QToolButton* DeviceEditorWindow::addToolButton(QStyle::StandardPixmap icon, const QString& hint,
                                               void (DeviceEditorWindow::*action)()) {
    auto* button = new QToolButton(toolbar_);
    button->setIcon(LazyStandardIconEngine::icon(style(), icon));
    button->setIconSize(QSize(20, 20));
    button->setToolTip(hint);
    button->setAccessibleName(hint);
    button->setObjectName(hint);
    button->setAutoRaise(true);
    connect(button, &QToolButton::clicked, this, action);
    return button;
}

// The editor is opened before showGrid(), so the table shows the freshly loaded list. The window
// is centred after that, once the fixed-size layout has its final size.
void DeviceEditorWindow::openEditor() {
    editor_.open();
    showGrid();
    centreOnScreen(*this);
    show();
    raise();
}

void DeviceEditorWindow::moveUp() {
    editor_.moveUp();
    showGrid();
}

void DeviceEditorWindow::moveDown() {
    editor_.moveDown();
    showGrid();
}

// The dialog opens only when the editor agrees. The grid is redrawn only by deviceAccepted(), not
// here.
void DeviceEditorWindow::addDevice() {
    if (editor_.addDevice())
        deviceDialog_->openWithTitle(LogicTexts::shown(editor_.dialogTitle()),
                                     editor_.viaChoices());
}

void DeviceEditorWindow::addGap() {
    editor_.addGap();
    showGrid();
}

void DeviceEditorWindow::deleteDevice() {
    editor_.deleteDevice();
    showGrid();
}

void DeviceEditorWindow::editDevice() {
    if (editor_.editDevice())
        deviceDialog_->openWithTitle(LogicTexts::shown(editor_.dialogTitle()),
                                     editor_.viaChoices());
}

void DeviceEditorWindow::deviceAccepted() {
    editor_.acceptDevice();
    showGrid();
}

// Escape and the close button go to cancelEditor(), which hides the window; the base
// QDialog::reject() is not called.
void DeviceEditorWindow::reject() {
    cancelEditor();
}

void DeviceEditorWindow::cancelEditor() {
    editor_.cancel();
    hide();
}

void DeviceEditorWindow::acceptEditor() {
    hide();
    editor_.ok();
}

// Single selection of whole rows gives at most one range. An empty selection leaves the grid's
// selected row as it was.
void DeviceEditorWindow::selectionMoved() {
    const QList<QTableWidgetSelectionRange> ranges = table_->selectedRanges();
    if (!ranges.isEmpty())
        editor_.grid().select(ranges.front().topRow() + 1);
}

// The blocker keeps itemSelectionChanged from reaching selectionMoved() while rows are rebuilt and
// reselected, so the grid's selection is not overwritten by the table's intermediate states.
void DeviceEditorWindow::showGrid() {
    const DeviceGrid& grid = editor_.grid();
    const QSignalBlocker blocker(table_);
    table_->setRowCount(grid.rowCount());
    for (int r = 1; r <= grid.rowCount(); ++r) {
        const DeviceGrid::Row& cells = grid.row(r);
        for (int column = 0; column < DeviceGrid::kColumns; ++column) {
            auto* item = new QTableWidgetItem(cellText(cells, column));
            table_->setItem(r - 1, column, item);
        }
        // A row exactly kGapRowHeight high stays a gap row; every other row takes the font-based
        // deviceRowHeight_.
        const int height = grid.rowHeight(r);
        table_->setRowHeight(r - 1,
                             height == DeviceGrid::kGapRowHeight ? height : deviceRowHeight_);
    }
    // Selects and scrolls to the grid's selected row, shifted to the table's 0-based index.
    table_->selectRow(grid.selectedRow() - 1);
    table_->scrollToItem(table_->item(grid.selectedRow() - 1, 0));
    count_->setText(LogicTexts::shown(grid.countLabel()));
}

} // namespace tally
