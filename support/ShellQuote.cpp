#include "support/ShellQuote.h"

namespace tally {

std::string shellQuote(const std::string& argument) {
    // Inside single quotes nothing is special; a single quote itself is
    // written as: close quote, escaped quote, reopen quote.
    std::string quoted = "'";
    for (const char c : argument) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    quoted += "'";
    return quoted;
}

} // namespace tally
