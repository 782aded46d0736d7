#include "platform/linux/NameLookups.h"

#include "fakes/PollUntil.h"

#include <atomic>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace tally {
namespace {

using namespace std::chrono_literals;

// A resolver that holds every look-up until released, counting how many
// run at once; "NAME.found" has an address, anything else has none.
class HeldResolver {
public:
    NameLookups::Resolver resolver() {
        return [this](const std::string& name) {
            std::unique_lock lock(mutex_);
            ++running_;
            asked_.push_back(name);
            most_ = std::max(most_, running_);
            released_.wait(lock, [&] { return open_; });
            --running_;
            NameLookups::Answer answer;
            if (name.ends_with(".found"))
                answer.addresses = {"192.0.2.7"};
            else
                answer.notFound = true;
            return answer;
        };
    }
    void release() {
        const std::lock_guard lock(mutex_);
        open_ = true;
        released_.notify_all();
    }
    int running() const {
        const std::lock_guard lock(mutex_);
        return running_;
    }
    int most() const {
        const std::lock_guard lock(mutex_);
        return most_;
    }
    std::vector<std::string> asked() const {
        const std::lock_guard lock(mutex_);
        return asked_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable released_;
    bool open_ = false;
    int running_ = 0;
    int most_ = 0;
    std::vector<std::string> asked_;
};

struct Answers {
    std::mutex mutex;
    std::vector<std::string> got; // "name=address" or "name:not found"
    NameLookups::Done forName(const std::string& name) {
        return [this, name](const NameLookups::Answer& answer) {
            const std::lock_guard lock(mutex);
            got.push_back(answer.addresses.empty() ? name + ":not found"
                                                   : name + "=" + answer.addresses.front());
        };
    }
    std::size_t count() {
        const std::lock_guard lock(mutex);
        return got.size();
    }
};

// A silent resolver holds at most sixteen threads however many names wait;
// a name asked for twice is looked up once, and a caller that gave up is
// not told.
TEST(NameLookupsTest, AtMostSixteenAtOnceEachNameOnceAndCancelledCallersNotTold) {
    HeldResolver held;
    NameLookups lookups(held.resolver());
    Answers answers;
    std::vector<std::uint64_t> tickets;
    for (int i = 0; i < 40; ++i)
        tickets.push_back(lookups.lookUp("host" + std::to_string(i) + ".found",
                                         answers.forName("host" + std::to_string(i))));
    lookups.lookUp("host0.found", answers.forName("again"));
    ASSERT_TRUE(test::pollUntil([&] { return held.running() == 16; }, 5s));
    EXPECT_EQ(lookups.threadsRunning(), NameLookups::kMaxThreads);
    EXPECT_EQ(lookups.namesQueued(), 24u);
    for (int i = 1; i < 40; ++i)
        lookups.cancel(tickets[static_cast<std::size_t>(i)]);
    held.release();
    ASSERT_TRUE(test::pollUntil([&] { return lookups.threadsRunning() == 0; }, 5s));
    EXPECT_EQ(held.most(), 16);
    EXPECT_EQ(held.asked().size(), 40u);
    EXPECT_EQ(std::set<std::string>(answers.got.begin(), answers.got.end()),
              (std::set<std::string>{"host0=192.0.2.7", "again=192.0.2.7"}));
}

// A name found is answered from memory, at once, for five minutes, or
// until a check of its address fails; then it is looked up again. A name
// not found is asked again every time.
TEST(NameLookupsTest, AnAddressIsKeptForFiveMinutesOrUntilItFailsAndAFailureNotAtAll) {
    HeldResolver held;
    held.release();
    auto now = std::chrono::steady_clock::time_point{};
    NameLookups lookups(held.resolver(), [&] { return now; });
    Answers answers;
    lookups.lookUp("web.found", answers.forName("first"));
    lookups.lookUp("gone.test", answers.forName("gone"));
    ASSERT_TRUE(test::pollUntil([&] { return answers.count() == 2; }, 5s));
    ASSERT_TRUE(test::pollUntil([&] { return lookups.threadsRunning() == 0; }, 5s));

    now += 4min;
    EXPECT_EQ(lookups.lookUp("web.found", answers.forName("kept")), 0u); // answered at once
    EXPECT_EQ(answers.got.back(), "kept=192.0.2.7");
    lookups.lookUp("gone.test", answers.forName("gone again"));
    now += 2min;
    lookups.lookUp("web.found", answers.forName("expired"));
    ASSERT_TRUE(test::pollUntil([&] { return answers.count() == 5; }, 5s));
    ASSERT_TRUE(test::pollUntil([&] { return lookups.threadsRunning() == 0; }, 5s));
    // A check of the address failed: asked again at once.
    lookups.forget("web.found");
    lookups.lookUp("web.found", answers.forName("forgotten"));
    ASSERT_TRUE(test::pollUntil([&] { return answers.count() == 6; }, 5s));
    const std::vector<std::string> asked = held.asked();
    EXPECT_EQ(std::multiset<std::string>(asked.begin(), asked.end()),
              (std::multiset<std::string>{"web.found", "web.found", "web.found", "gone.test",
                                          "gone.test"}));
    EXPECT_EQ(asked.back(), "web.found");
}

} // namespace
} // namespace tally
