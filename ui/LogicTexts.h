#pragma once

#include <string>

#include <QString>

namespace tally {

// The logic layer has no Qt: the English texts it hands to the windows are
// translated here, at the edge, under one context that lists them all.
class LogicTexts {
public:
    static constexpr const char* kContext = "LogicTexts";

    // The translation of a known source text; any other text as it is.
    static QString translated(const char* source);
    // A text from the logic for a box or window: its translation when it is
    // a known source text, else the text itself (any 8-bit text the user
    // typed comes through the usual conversion).
    static QString shown(const std::string& text);
};

} // namespace tally
