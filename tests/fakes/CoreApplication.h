#pragma once

#include <QCoreApplication>

namespace tally::test {

// For tests of parts that run Qt event loops on threads of their own, in a
// test program whose entry makes no application: makes one on first use, on
// the calling (main) thread, and keeps it for the rest of the run.
inline void ensureCoreApplication() {
    if (QCoreApplication::instance() != nullptr)
        return;
    static int argc = 1;
    static char name[] = "tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
}

} // namespace tally::test
