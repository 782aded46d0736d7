#include "net/DescriptorBudget.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <sys/resource.h>

namespace tally {

int DescriptorBudget::limit() {
    rlimit limits{};
    if (::getrlimit(RLIMIT_NOFILE, &limits) != 0 || limits.rlim_cur == RLIM_INFINITY)
        return INT_MAX / 2;
    return static_cast<int>(std::min<rlim_t>(limits.rlim_cur, INT_MAX / 2));
}

int DescriptorBudget::open() {
    // Counted, not guessed from the newest descriptor's number: holes below
    // it are reused first, descriptors above it count all the same.
    std::error_code error;
    std::filesystem::directory_iterator entries("/proc/self/fd", error);
    if (error) // most likely none left to open the listing with
        return limit();
    // The listing holds one descriptor of its own while it is read.
    const auto count = std::distance(entries, std::filesystem::directory_iterator());
    return static_cast<int>(std::max<std::ptrdiff_t>(count - 1, 0));
}

} // namespace tally
