#pragma once

#include <string>

namespace tally {

// Quotes one argument for /bin/sh so that the shell passes it on unchanged,
// whatever it holds (spaces, quotes, ";", "$", backslashes).
std::string shellQuote(const std::string& argument);

} // namespace tally
