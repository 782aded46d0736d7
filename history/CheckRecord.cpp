/*
 * Gives each verdict its text name and tells which verdicts are the device's own answer.
 */
#include "history/CheckRecord.h"

namespace tally {

std::string_view verdictName(Verdict verdict) {
    switch (verdict) {
    case Verdict::Up:
        return "up";
    case Verdict::Failed:
        return "failed";
    case Verdict::NotAttempted:
        return "not_attempted";
    case Verdict::Unreachable:
        return "unreachable";
    }
    // Reached only for a value outside the four named ones.
    return "failed";
}

bool countsAsChecked(Verdict verdict) {
    return verdict == Verdict::Up || verdict == Verdict::Failed;
}

} // namespace tally
