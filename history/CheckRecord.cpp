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
    }
    return "failed";
}

} // namespace tally
