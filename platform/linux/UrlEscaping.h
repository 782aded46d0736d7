#pragma once

#include <string>

namespace tally {

// The URL as it goes on the wire: every byte that a URL cannot carry (space,
// control and 8-bit characters, "|", quotes, braces, ...) becomes "%HH"; a "%"
// that starts a valid escape is kept, any other "%" becomes "%25". Nothing
// else changes, so escapes already written into the text ("%0A") pass as
// they are.
std::string escapeUrlForWire(const std::string& url);

} // namespace tally
