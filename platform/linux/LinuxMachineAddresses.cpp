/*
 * Resolves a machine name to IPv4 and IPv6 address texts on a detached thread, and lists the
 * addresses of the local network interfaces. lookUp first asks "ssh -G", with the configuration
 * file named by an environment variable, which host the name stands for, then resolves that host,
 * or the name itself when ssh names none. The thread and the returned ThreadedLookup share an
 * Answer through shared_ptr, so the thread may finish after the caller has dropped its lookup.
 * Waiting and reading both take the Answer's mutex.
 */
#include "platform/linux/LinuxMachineAddresses.h"

#include "platform/Environment.h"

#include <algorithm>
#include <arpa/inet.h>
#include <array>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <ifaddrs.h>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <spawn.h>
#include <string_view>
#include <sys/socket.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace tally {

namespace {

// The numeric text of an IPv4 or IPv6 socket address; empty for other kinds.
std::string addressText(const sockaddr* address) {
    // INET6_ADDRSTRLEN fits the longest IPv6 text and therefore any IPv4 text too.
    std::array<char, INET6_ADDRSTRLEN> text{};
    const void* bytes = nullptr;
    if (address->sa_family == AF_INET)
        bytes = &reinterpret_cast<const sockaddr_in*>(address)->sin_addr;
    else if (address->sa_family == AF_INET6)
        bytes = &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr;
    if (bytes == nullptr ||
        ::inet_ntop(address->sa_family, bytes, text.data(), text.size()) == nullptr)
        return {};
    return text.data();
}

std::vector<std::string> resolve(const std::string& name) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM; // one entry per address
    addrinfo* found = nullptr;
    // An empty name or a failed resolution both give an empty list.
    if (name.empty() || ::getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0)
        return {};
    std::vector<std::string> addresses;
    for (const addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
        const std::string text = addressText(entry->ai_addr);
        if (!text.empty())
            addresses.push_back(text);
    }
    ::freeaddrinfo(found);
    return addresses;
}

// Shared by the lookup and its thread, which may outlive the lookup when
// the resolver hangs.
struct Answer {
    std::mutex mutex;
    std::condition_variable ready;
    bool done = false;
    std::vector<std::string> addresses;
};

class ThreadedLookup : public NameLookup {
public:
    explicit ThreadedLookup(std::shared_ptr<Answer> answer) : answer_(std::move(answer)) {}

    bool waitForAnswer(int milliseconds) override {
        std::unique_lock lock(answer_->mutex);
        // The predicate is rechecked on every wakeup, so this returns true only once done is set,
        // and false when the time runs out first.
        return answer_->ready.wait_for(lock, std::chrono::milliseconds(milliseconds),
                                       [this] { return answer_->done; });
    }

    std::vector<std::string> addresses() const override {
        const std::lock_guard lock(answer_->mutex);
        // A copy taken under the lock; it stays empty until the thread has finished.
        return answer_->addresses;
    }

private:
    std::shared_ptr<Answer> answer_;
};

} // namespace

std::unique_ptr<NameLookup> LinuxMachineAddresses::lookUp(const std::string& name) {
    auto answer = std::make_shared<Answer>();
    // The environment is read on the calling thread; name and sshConfig are copied into the thread
    // by value.
    const std::string sshConfig = environment_.variable(kSshConfigVariable).value_or("");
    try {
        // The thread is never joined; its captured shared_ptr keeps the Answer alive until it has
        // written its result.
        std::thread([answer, name, sshConfig] {
            const std::string sshHost = sshHostName(name, sshConfig);
            std::vector<std::string> addresses = resolve(sshHost.empty() ? name : sshHost);
            const std::lock_guard lock(answer->mutex);
            answer->addresses = std::move(addresses);
            answer->done = true;
            answer->ready.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        return nullptr; // no thread to spare: the caller decides without an answer
    }
    return std::make_unique<ThreadedLookup>(std::move(answer));
}

std::string LinuxMachineAddresses::sshHostName(const std::string& name,
                                               const std::string& sshConfig) {
    std::vector<std::string> arguments{"ssh", "-G"};
    if (!sshConfig.empty())
        arguments.insert(arguments.end(), {"-F", sshConfig});
    // "--" stops ssh from treating a name that begins with '-' as an option.
    arguments.insert(arguments.end(), {"--", name});
    // The pointers point into arguments, which must stay unchanged until the spawn is done.
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    std::array<int, 2> pipeEnds{};
    // O_CLOEXEC keeps these ends out of other children; dup2 gives ssh's standard output a copy
    // without that flag.
    if (::pipe2(pipeEnds.data(), O_CLOEXEC) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned = ::posix_spawnp(&child, "ssh", &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    std::string output;
    if (spawned == 0) {
        std::array<char, 4096> chunk{};
        for (ssize_t got = 0; (got = ::read(pipeEnds[0], chunk.data(), chunk.size())) > 0;)
            output.append(chunk.data(), static_cast<std::size_t>(got));
        int status = 0;
        ::waitpid(child, &status, 0);
        // If ssh fails or is killed, any output is discarded and the result is empty.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            output.clear();
    }
    ::close(pipeEnds[0]);

    constexpr std::string_view kKey = "hostname ";
    for (std::size_t start = 0; start < output.size();) {
        // A last line with no newline makes find return npos, which min clamps to the end of
        // output.
        const std::size_t end = std::min(output.find('\n', start), output.size());
        const std::string_view line(output.data() + start, end - start);
        // For an output line "hostname build-box", this returns "build-box".
        if (line.starts_with(kKey))
            return std::string(line.substr(kKey.size()));
        start = end + 1;
    }
    return {};
}

std::vector<std::string> LinuxMachineAddresses::interfaceAddresses() const {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return {};
    std::vector<std::string> addresses;
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        // An interface may be listed with no address at all.
        if (entry->ifa_addr == nullptr)
            continue;
        const std::string text = addressText(entry->ifa_addr);
        if (!text.empty())
            addresses.push_back(text);
    }
    ::freeifaddrs(list);
    return addresses;
}

} // namespace tally
