#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tally {

// Host names looked up for every check of the program, so that a name
// server that does not answer can neither stall a cycle nor multiply
// threads. At most kMaxThreads look-ups run at once, each on a thread that
// ends with the queue; a name asked for while it is being looked up waits
// for that same look-up. A name found is kept for kAnswerLife and answered
// at once meanwhile, unless a check of its address fails (forget()); a
// failure is not kept, so the next check asks again.
//
// A caller gives up on a look-up when its own time is over (cancel()); the
// look-up goes on in the background and its answer serves later checks.
// The system's resolver cannot be interrupted, so a thread stays with a
// look-up until the resolver gives up; the cap bounds how many do.
class NameLookups {
public:
    static constexpr int kMaxThreads = 16;
    static constexpr std::chrono::minutes kAnswerLife{5};

    struct Answer {
        std::vector<std::string> addresses; // numeric, IPv4 first; empty when not found
        bool notFound = false;              // the name does not exist (or has no address)
        std::string error;                  // why not, when no address came
    };
    // Runs on a look-up thread, or in lookUp() when the answer is known.
    using Done = std::function<void(const Answer& answer)>;
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    using Resolver = std::function<Answer(const std::string& name)>;

    // resolver: the system's (getaddrinfo) unless given.
    explicit NameLookups(Resolver resolver = {}, Clock clock = {});
    ~NameLookups();
    NameLookups(const NameLookups&) = delete;
    NameLookups& operator=(const NameLookups&) = delete;

    // The one shared by the program's checks.
    static std::shared_ptr<NameLookups> shared();

    // Asks for name; done runs once, unless cancelled first. Returns a
    // ticket for cancel().
    std::uint64_t lookUp(const std::string& name, Done done);
    // done of ticket will not run; a no-op once it ran.
    void cancel(std::uint64_t ticket);
    // A check of name's address failed: the next one looks it up again, in
    // case the name has moved.
    void forget(const std::string& name);

    // Threads looking up now, and names waiting for one.
    int threadsRunning() const;
    std::size_t namesQueued() const;

    static Answer systemLookUp(const std::string& name);

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace tally
