#pragma once

#include <string>
#include <string_view>

namespace tally {

// Percent-encoding of text put into a URL.
class PercentEncoder {
public:
    virtual ~PercentEncoder() = default;
    // The bytes with every one that is not an ASCII letter, a digit, one of
    // "-._~" or one of keptAsIs written as "%XX" (upper-case hex).
    virtual std::string encoded(std::string_view bytes, std::string_view keptAsIs) const = 0;
};

} // namespace tally
