/*
 * Appends "\n\r" count times; a count of zero or below appends nothing.
 */
#include "support/LineBreaks.h"

namespace tally {

void addLineBreaks(int count, std::string& text) {
    for (int added = 0; added < count; ++added)
        text += "\n\r";
}

} // namespace tally
