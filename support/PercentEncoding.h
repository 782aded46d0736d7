#pragma once

#include <string>
#include <string_view>

namespace tally {

// The bytes with every one that is not an ASCII letter, a digit or one of
// `keptAsIs` written as "%XX" (upper-case hex), for a URL.
std::string percentEncoded(std::string_view bytes, std::string_view keptAsIs);

} // namespace tally
