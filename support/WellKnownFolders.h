#pragma once

#include <string>
#include <string_view>

namespace tally {

class Environment;

// Maps a well-known folder name (ignoring letter case) to a folder path
// ending with "/". Paths keep their letter case. See the table in the
// source file for the names and where each comes from.
std::string expandFolder(std::string_view name, const Environment& environment);

} // namespace tally
