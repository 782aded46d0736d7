#pragma once

#include <QString>

namespace tally {

// The logic layer has no Qt: the English texts it hands to the windows are
// translated here, at the edge, under one context that lists them all.
class LogicTexts {
public:
    static constexpr const char* kContext = "LogicTexts";

    // The translation of a known source text; any other text as it is.
    static QString translated(const char* source);
};

} // namespace tally
