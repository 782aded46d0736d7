/*
 * Keeps the editor's rows as a vector of entries, each holding cells plus unseen data, and maps
 * the grid's 1-based row numbers onto it through index. load fills the vector from the device
 * list, the move, gap and delete commands rearrange it around selected_, and lines joins the cells
 * back into device lines. Every reordering swaps or erases whole entries, so a row's loaded name
 * and maintenance end travel with it.
 */
#include "ui/models/DeviceGrid.h"

#include "core/DeviceList.h"

#include <algorithm>
#include <utility>

namespace tally {

namespace {

// Splits at every ","; unlike DeviceLine::field a short line leaves the
// remaining cells empty.
DeviceGrid::Row cellsOf(const std::string& line) {
    DeviceGrid::Row cells;
    std::size_t start = 0;
    for (std::size_t column = 0; column < DeviceGrid::kLineFields; ++column) {
        const std::size_t comma = line.find(',', start);
        // For the last field comma is npos, which substr reads as "to the end". For example,
        // "a,,b" gives "a", " ", "b", and the break leaves cells 3 to 7 empty.
        std::string field = line.substr(start, comma == std::string::npos ? comma : comma - start);
        cells[column] = field.empty() ? " " : std::move(field);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return cells;
}

} // namespace

DeviceGrid::DeviceGrid() : rows_(1) {}

void DeviceGrid::load(const DeviceList& devices) {
    // One empty entry makes the grid blank, so the first list entry is written into row 1 instead
    // of after it.
    rows_.assign(1, Entry{});
    selected_ = 1;
    for (const DeviceLine& entry : devices.entries()) {
        if (!isBlank())
            rows_.emplace_back();
        rows_.back().cells = cellsOf(entry.text());
        // Gap lines keep an empty loaded name, like rows added later.
        if (!entry.isGap())
            rows_.back().unseen.loadedName = rows_.back().cells[0];
    }
    showCountOfLimit();
}

bool DeviceGrid::hasDevice(const std::string& name) const {
    return !name.empty() && name != " " &&
           std::any_of(rows_.begin(), rows_.end(),
                       [&](const Entry& entry) { return entry.cells[0] == name; });
}

bool DeviceGrid::isFull() const {
    // A blank grid has one row but no entries, so it never counts as full.
    return !isBlank() && rows_.size() >= DeviceList::kCapacity;
}

void DeviceGrid::select(int r) {
    selected_ = std::clamp(r, 1, rowCount());
}

int DeviceGrid::takeRowForNewEntry() {
    if (isBlank())
        return 1;
    rows_.emplace_back();
    return rowCount();
}

void DeviceGrid::moveUp() {
    if (selected_ <= 1)
        return;
    std::swap(rows_[index(selected_)], rows_[index(selected_ - 1)]);
    --selected_;
}

void DeviceGrid::moveDown() {
    if (selected_ >= rowCount())
        return;
    std::swap(rows_[index(selected_)], rows_[index(selected_ + 1)]);
    ++selected_;
}

void DeviceGrid::addGap() {
    // The gap is first appended as the last row, then moved up under the remembered row. With row
    // 2 of 5 selected, it becomes row 6, and bringBelow(6, 2) moves it up 3 times to row 3. In a
    // blank grid it takes row 1 and the loop runs no steps.
    const int below = selected_;
    const int gapRow = takeRowForNewEntry();
    row(gapRow) = Row{" ", " ", " ", " ", " ", "", ""};
    select(gapRow);
    showTotalItems();
    bringBelow(gapRow, below);
}

void DeviceGrid::bringBelow(int a, int g) {
    select(a);
    for (int step = 0; step < a - g - 1; ++step)
        moveUp();
}

void DeviceGrid::deleteSelected() {
    if (rows_.size() >= 2) {
        // select clamps the old number, so deleting the last row selects the new last row.
        rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(index(selected_)));
        select(selected_);
    } else {
        // Emptying the only row makes the grid blank again, keeping the one-row invariant.
        rows_.front() = Entry{};
    }
    showTotalItems();
}

std::vector<DeviceLine> DeviceGrid::lines() const {
    std::vector<DeviceLine> result;
    if (isBlank())
        return result;
    result.reserve(rows_.size());
    for (const Entry& entry : rows_) {
        std::string text = entry.cells[0];
        // Only the first kLineFields cells are joined, so the Via column never enters the device
        // line.
        for (std::size_t column = 1; column < kLineFields; ++column)
            text.append(",").append(entry.cells[column]);
        result.emplace_back(std::move(text));
    }
    return result;
}

void DeviceGrid::showCountOfLimit() {
    countLabel_ = std::to_string(rowCount()) + "/" + std::to_string(kLabelLimit);
}

void DeviceGrid::showTotalItems() {
    countLabel_ = "Total Items: " + std::to_string(rowCount());
}

} // namespace tally
