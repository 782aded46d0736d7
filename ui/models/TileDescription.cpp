/*
 * Turns a tile's state and mark into the English phrases a screen reader speaks, and joins a
 * device's name with its address. Each lookup walks its small fixed table and returns the first
 * matching text. A value missing from a table yields an empty text rather than failing.
 */
#include "ui/models/TileDescription.h"

#include <array>
#include <utility>

namespace tally {

namespace {

constexpr std::array<std::pair<TileState, const char*>, 5> kStateTexts = {{
    {TileState::Space, "gap"},
    {TileState::Unknown, "not checked yet"},
    {TileState::OK, "answering"},
    {TileState::Dead, "not answering"},
    {TileState::Low, "low on disk space"},
}};

constexpr std::array<std::pair<TileMark, const char*>, 4> kMarkTexts = {{
    {TileMark::None, ""},
    {TileMark::Unreachable, "unreachable behind a failed device"},
    {TileMark::Maintenance, "in maintenance"},
    {TileMark::Acknowledged, "acknowledged"},
}};

} // namespace

const char* TileDescription::stateText(TileState state) {
    for (const auto& [shown, text] : kStateTexts)
        if (shown == state)
            return text;
    return "";
}

const char* TileDescription::markText(TileMark mark) {
    for (const auto& [shown, text] : kMarkTexts)
        if (shown == mark)
            return text;
    return "";
}

std::string TileDescription::deviceText(const std::string& name, const std::string& host) {
    // With no host, only the name comes back, so no trailing ", " is spoken: ("Router", "") gives
    // "Router".
    return host.empty() ? name : name + ", " + host;
}

} // namespace tally
