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

} // namespace

const char* TileDescription::stateText(TileState state) {
    for (const auto& [shown, text] : kStateTexts)
        if (shown == state)
            return text;
    return "";
}

std::string TileDescription::deviceText(const std::string& name, const std::string& host) {
    return host.empty() ? name : name + ", " + host;
}

} // namespace tally
