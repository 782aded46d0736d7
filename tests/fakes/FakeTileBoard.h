/*
 * Test board whose tile states, marks and disk figures live in maps keyed by device number; a read
 * for a device never set returns Unknown, None or default figures without adding an entry. Whether
 * the highlighter shows is one flag: showHighlighter sets it, hideHighlighter clears it and
 * isChecking reports it.
 */
#pragma once

#include "core/TileBoard.h"

#include <map>
#include <string>
#include <vector>

namespace tally::test {

// Tiles and highlighter in memory; records highlighter moves in order. Given
// a list, it also writes "hide highlighter" there, in order with whatever else
// records into that list.
class FakeTileBoard : public TileBoard {
public:
    FakeTileBoard() = default;
    // Only the list's address is kept, so the list must outlive the board.
    explicit FakeTileBoard(std::vector<std::string>& calls) : calls_(&calls) {}

    std::map<int, TileState> states;
    std::map<int, DiskFigures> disks;
    std::map<int, TileMark> marks;
    std::vector<std::string> highlights; // "first-last" per showHighlighter
    bool shown = false;

    void setTileState(int device, TileState state) override { states[device] = state; }
    TileState tileState(int device) const override {
        const auto found = states.find(device);
        return found == states.end() ? TileState::Unknown : found->second;
    }
    void setTileMark(int device, TileMark mark) override { marks[device] = mark; }
    TileMark tileMark(int device) const override {
        const auto found = marks.find(device);
        return found == marks.end() ? TileMark::None : found->second;
    }
    void setDiskFigures(int device, const DiskFigures& figures) override {
        disks[device] = figures;
    }
    DiskFigures diskFigures(int device) const override {
        const auto found = disks.find(device);
        return found == disks.end() ? DiskFigures{} : found->second;
    }
    void showHighlighter(int firstDevice, int lastDevice) override {
        shown = true;
        // showHighlighter(3, 7) appends "3-7"; each call adds an entry, repeats included.
        highlights.push_back(std::to_string(firstDevice) + "-" + std::to_string(lastDevice));
    }
    void bringHighlighterToFront() override {}
    void hideHighlighter() override {
        shown = false;
        if (calls_)
            calls_->push_back("hide highlighter");
    }
    // True from a showHighlighter until the next hideHighlighter.
    bool isChecking() const override { return shown; }

private:
    // Null after the default constructor, and then hideHighlighter records nothing.
    std::vector<std::string>* calls_ = nullptr;
};

} // namespace tally::test
