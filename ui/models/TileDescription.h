#pragma once

#include "core/TileMark.h"
#include "core/TileState.h"

#include <string>

namespace tally {

// What a screen reader says about a tile: its device and what the tile shows.
// The texts are English source texts; the windows translate them.
class TileDescription {
public:
    // "answering", "not checked yet", "low on disk space", ...
    static const char* stateText(TileState state);
    // "acknowledged", "in maintenance", ...: said after the state; empty
    // for a tile without a mark.
    static const char* markText(TileMark mark);
    // "Router, 192.168.1.1": the device's name and address.
    static std::string deviceText(const std::string& name, const std::string& host);
};

} // namespace tally
