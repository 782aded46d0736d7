#pragma once

#include "core/DeviceLine.h"
#include "core/DeviceList.h"

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace tally {

class DeviceList;

// The device editor's working copy of the device list: one row of text cells
// per entry, the device line's seven fields and the device it is reached
// through ("Via"). Rows are numbered from 1 (row 0 is the title row) and
// there is always at least one data row; an empty grid is a single row of
// empty cells. A row whose name cell is exactly " " is a gap. Each row also
// keeps, unseen, the name it was loaded with and its one-off maintenance
// window, so that both follow the row wherever it moves.
class DeviceGrid {
public:
    static constexpr int kColumns = 8;
    // The cells that make the device line; the last column is kViaColumn.
    static constexpr int kLineFields = 7;
    static constexpr int kViaColumn = 7;
    static constexpr std::array<const char*, kColumns> kTitles = {
        "DeviceName", "IP Address", "Alarmed",     "Space Check",
        "Path",       "Rebootable", "RebootTimes", "Via"};
    static constexpr std::array<int, kColumns> kColumnWidths = {120, 95, 53, 67, 106, 62, 98, 90};
    static constexpr int kTitleHeight = 24;
    static constexpr int kDeviceRowHeight = 15;
    static constexpr int kGapRowHeight = 5;
    // Shown after the count ("5/999"): the most entries the bar shows.
    static constexpr int kLabelLimit = static_cast<int>(DeviceList::kCapacity);
    // The columns that hold "Yes" or "No".
    static constexpr std::array<int, 2> kYesNoColumns = {2, 5};

    using Row = std::array<std::string, kColumns>;
    // What a row keeps besides its cells.
    struct Unseen {
        std::string loadedName;     // empty for a row added since the grid was loaded
        std::string maintenanceEnd; // "YYYY-MM-DD HH:MM"; empty for no one-off window
        friend bool operator==(const Unseen&, const Unseen&) = default;
    };

    DeviceGrid();

    // Rebuilds the grid from the list. Empty fields become " " so the cell
    // counts as used; missing fields stay empty and surplus fields are dropped.
    // Each device row keeps its name as the loaded name.
    void load(const DeviceList& devices);

    int rowCount() const { return static_cast<int>(rows_.size()); }
    const Row& row(int r) const { return rows_.at(index(r)).cells; }
    Row& row(int r) { return rows_.at(index(r)).cells; }
    const Unseen& unseen(int r) const { return rows_.at(index(r)).unseen; }
    Unseen& unseen(int r) { return rows_.at(index(r)).unseen; }
    bool isGapRow(int r) const { return row(r)[0] == " "; }
    int rowHeight(int r) const { return isGapRow(r) ? kGapRowHeight : kDeviceRowHeight; }
    // Row 1 with an empty name: the grid holds nothing.
    bool isBlank() const { return rows_.front().cells[0].empty(); }
    // Whether a device row is named so.
    bool hasDevice(const std::string& name) const;
    // True when one more entry would pass the toolbar's capacity.
    bool isFull() const;

    int selectedRow() const { return selected_; }
    void select(int r);

    // The row an added entry goes into: row 1 while the grid is blank, else a
    // new last row.
    int takeRowForNewEntry();

    // Each does nothing when the selected row is already at that end.
    void moveUp();
    void moveDown();
    // Inserts a gap directly below the selected row.
    void addGap();
    // Removes the selected row; the last remaining row is emptied instead.
    void deleteSelected();
    // Moves the entry in row a up until it sits directly below row g.
    void bringBelow(int a, int g);

    // One device line per data row, or none when the grid is blank.
    std::vector<DeviceLine> lines() const;

    // "5/999" after opening and after the device dialog; "Total Items: 5"
    // after Add Gap and Delete Device.
    const std::string& countLabel() const { return countLabel_; }
    void showCountOfLimit();
    void showTotalItems();

private:
    struct Entry {
        Row cells;
        Unseen unseen;
    };

    std::size_t index(int r) const { return static_cast<std::size_t>(r - 1); }

    std::vector<Entry> rows_;
    int selected_ = 1;
    std::string countLabel_ = "Total Items: 0";
};

} // namespace tally
