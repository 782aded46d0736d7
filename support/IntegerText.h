#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tally {

// Reads a whole text as a signed decimal integer: an optional "+" or "-",
// then digits only, nothing else. Empty text, other characters or a value
// outside the 64-bit range give nothing.
std::optional<std::int64_t> parseInteger(std::string_view text);

// The same, limited to the 32-bit range the settings file's numbers use.
std::optional<std::int32_t> parseInteger32(std::string_view text);

} // namespace tally
