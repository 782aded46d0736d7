#pragma once

#include <string>

namespace tally {

// Appends count line breaks, each LF followed by CR.
void addLineBreaks(int count, std::string& text);

} // namespace tally
