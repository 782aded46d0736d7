#pragma once

namespace tally {

// The process's file descriptors: how many more it may open before the
// system refuses (RLIMIT_NOFILE against those open now).
class DescriptorBudget {
public:
    // The soft limit; a very large one counts as a large finite number.
    static int limit();
    static int open();
    static int free() { return limit() - open(); }
};

} // namespace tally
