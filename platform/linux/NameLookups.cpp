/*
 * Resolves names to address texts on detached worker threads, at most kMaxThreads of them, and
 * keeps answers with addresses until kAnswerLife has passed on the injected clock. Shared data
 * lives in State, which NameLookups and every worker hold through shared_ptr, so workers can
 * outlive the object. lookUp answers at once from a kept answer and joins callers asking for the
 * same name onto one queued look-up. Each caller gets a ticket that cancel uses to drop its
 * callback. Callbacks run without the mutex, on a worker thread, or on the caller's thread for
 * kept answers and failures to start a thread.
 */
#include "platform/linux/NameLookups.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <system_error>
#include <thread>

namespace tally {

struct NameLookups::State {
    Resolver resolver;
    Clock clock;
    mutable std::mutex mutex; // guards what follows
    struct Kept {
        Answer answer;
        std::chrono::steady_clock::time_point until;
    };
    std::map<std::string, Kept> kept;
    // Waiters by name, for names queued or being looked up.
    std::map<std::string, std::map<std::uint64_t, Done>> waiting;
    std::deque<std::string> queue;
    // Maps each pending ticket to its name, so cancel can find the waiter map that holds it.
    std::map<std::uint64_t, std::string> tickets;
    std::uint64_t nextTicket = 1;
    // Workers started and not yet finished; changed only under the mutex.
    int threads = 0;

    void work(const std::shared_ptr<State>& self);
    void answered(const std::string& name, const Answer& answer);
};

namespace {

std::string textOf(const sockaddr* address) {
    char text[INET6_ADDRSTRLEN] = {};
    // Callers pass only AF_INET or AF_INET6 addresses, so every other family is treated as IPv6.
    if (address->sa_family == AF_INET)
        ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text,
                    sizeof text);
    else
        ::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, text,
                    sizeof text);
    return text;
}

} // namespace

NameLookups::Answer NameLookups::systemLookUp(const std::string& name) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int result = ::getaddrinfo(name.c_str(), nullptr, &hints, &found);
    Answer answer;
    if (result != 0 || found == nullptr) {
        // notFound separates a name with no address from a failure of the resolver itself;
        // EAI_SYSTEM takes its text from errno.
        answer.notFound = result == EAI_NONAME || result == EAI_NODATA;
        answer.error =
            result == EAI_SYSTEM ? std::system_category().message(errno) : ::gai_strerror(result);
        return answer;
    }
    std::vector<std::string> v6;
    for (const addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
        if (entry->ai_family == AF_INET)
            answer.addresses.push_back(textOf(entry->ai_addr));
        else if (entry->ai_family == AF_INET6)
            v6.push_back(textOf(entry->ai_addr));
    }
    ::freeaddrinfo(found);
    // IPv4 addresses come before IPv6 ones, each group in the resolver's order.
    answer.addresses.insert(answer.addresses.end(), v6.begin(), v6.end());
    if (answer.addresses.empty()) {
        answer.notFound = true;
        answer.error = "no address";
    }
    return answer;
}

NameLookups::NameLookups(Resolver resolver, Clock clock) : state_(std::make_shared<State>()) {
    // An empty resolver or clock falls back to getaddrinfo and steady_clock.
    state_->resolver = resolver ? std::move(resolver) : Resolver(&NameLookups::systemLookUp);
    state_->clock = clock ? std::move(clock) : Clock(&std::chrono::steady_clock::now);
}

// Threads still looking up keep the state and end with their look-up; their
// answers reach no one.
NameLookups::~NameLookups() {
    // With the waiters gone, answered() finds no callback to run for any look-up still in flight.
    const std::lock_guard lock(state_->mutex);
    state_->waiting.clear();
    state_->tickets.clear();
    state_->queue.clear();
}

std::shared_ptr<NameLookups> NameLookups::shared() {
    // A function-local static, built once on the first call even when several threads call at the
    // same moment.
    static const std::shared_ptr<NameLookups> lookups = std::make_shared<NameLookups>();
    return lookups;
}

std::uint64_t NameLookups::lookUp(const std::string& name, Done done) {
    std::unique_lock lock(state_->mutex);
    if (const auto kept = state_->kept.find(name); kept != state_->kept.end()) {
        // A cached answer calls done before returning and gives ticket 0; an expired one is erased
        // and looked up again.
        if (state_->clock() < kept->second.until) {
            const Answer answer = kept->second.answer;
            lock.unlock();
            done(answer);
            return 0;
        }
        state_->kept.erase(kept);
    }
    const std::uint64_t ticket = state_->nextTicket++;
    state_->tickets[ticket] = name;
    auto& waiters = state_->waiting[name];
    // Waiters already present mean this name is queued or being looked up, so only the callback is
    // added.
    const bool asked = !waiters.empty();
    waiters[ticket] = std::move(done);
    if (asked)
        return ticket;
    state_->queue.push_back(name);
    // At the limit the name stays queued, and a running worker takes it because workers loop until
    // the queue is empty.
    if (state_->threads >= kMaxThreads)
        return ticket;
    try {
        std::thread([state = state_] { state->work(state); }).detach();
        // The count is raised while the mutex is still held, so the new worker cannot decrement it
        // first.
        ++state_->threads;
    } catch (const std::system_error& error) {
        // No thread now: the name waits for a running one, or fails.
        if (state_->threads == 0) {
            // Only when no worker runs does the name fail here; otherwise a running worker will
            // take it from the queue.
            state_->queue.pop_back();
            auto failed = std::move(waiters[ticket]);
            state_->waiting.erase(name);
            state_->tickets.erase(ticket);
            lock.unlock();
            Answer answer;
            answer.error = std::string("no thread to look the name up on: ") + error.what();
            failed(answer);
            return 0;
        }
    }
    return ticket;
}

void NameLookups::cancel(std::uint64_t ticket) {
    const std::lock_guard lock(state_->mutex);
    const auto found = state_->tickets.find(ticket);
    if (found == state_->tickets.end())
        return;
    if (const auto waiters = state_->waiting.find(found->second); waiters != state_->waiting.end())
        waiters->second.erase(ticket);
    state_->tickets.erase(found);
}

void NameLookups::forget(const std::string& name) {
    const std::lock_guard lock(state_->mutex);
    state_->kept.erase(name);
}

int NameLookups::threadsRunning() const {
    const std::lock_guard lock(state_->mutex);
    return state_->threads;
}

std::size_t NameLookups::namesQueued() const {
    const std::lock_guard lock(state_->mutex);
    return state_->queue.size();
}

// A thread takes names until none is left, then ends.
void NameLookups::State::work(const std::shared_ptr<State>& self) {
    std::unique_lock lock(mutex);
    while (!queue.empty()) {
        const std::string name = queue.front();
        queue.pop_front();
        // The resolver runs unlocked, so a slow look-up does not block lookUp, cancel or other
        // workers.
        lock.unlock();
        const Answer answer = resolver(name);
        self->answered(name, answer);
        lock.lock();
    }
    // Decremented under the same lock that found the queue empty, so a later lookUp sees the lower
    // count and starts a new worker.
    --threads;
}

void NameLookups::State::answered(const std::string& name, const Answer& answer) {
    std::map<std::uint64_t, Done> waiters;
    {
        const std::lock_guard lock(mutex);
        if (!answer.addresses.empty())
            kept[name] = {answer, clock() + kAnswerLife};
        const auto found = waiting.find(name);
        if (found != waiting.end()) {
            waiters = std::move(found->second);
            waiting.erase(found);
        }
        for (const auto& [ticket, done] : waiters)
            tickets.erase(ticket);
    }
    // Callbacks run after the lock is released, so one may call lookUp or cancel without
    // deadlocking.
    for (auto& [ticket, done] : waiters)
        done(answer);
}

} // namespace tally
