#include "net/SignalPipe.h"

#include <csignal>
#include <gtest/gtest.h>
#include <unistd.h>
#include <vector>

#include <QTest>

namespace tally {
namespace {

// A storm of signals before the event loop runs is told once per kind, the
// reload before the end; the handler itself does nothing but write a byte.
TEST(SignalPipeTest, SignalsComeOncePerKindOnTheEventLoop) {
    std::vector<int> told;
    SignalPipe pipe({SIGHUP, SIGTERM}, [&told](int signal) { told.push_back(signal); });
    for (int round = 0; round < 500; ++round) {
        ASSERT_EQ(::raise(round % 7 == 3 ? SIGTERM : SIGHUP), 0);
    }
    EXPECT_TRUE(told.empty()) << "told from the handler, not the event loop";
    ASSERT_TRUE(QTest::qWaitFor([&told] { return told.size() >= 2; }, 5000));
    QTest::qWait(50);
    EXPECT_EQ(told, (std::vector<int>{SIGHUP, SIGTERM}));

    told.clear();
    ASSERT_EQ(::raise(SIGHUP), 0);
    ASSERT_TRUE(QTest::qWaitFor([&told] { return !told.empty(); }, 5000));
    EXPECT_EQ(told, std::vector<int>{SIGHUP});
}

// Writing to a pipe nobody reads fails with EPIPE instead of ending the
// program.
TEST(SignalPipeTest, BrokenPipesEndNothing) {
    SignalPipe::ignoreBrokenPipes();
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ::close(ends[0]);
    errno = 0;
    EXPECT_EQ(::write(ends[1], "x", 1), -1);
    EXPECT_EQ(errno, EPIPE);
    ::close(ends[1]);
}

} // namespace
} // namespace tally
