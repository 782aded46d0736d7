#include "platform/linux/LinuxMachineAddresses.h"

#include <arpa/inet.h>
#include <array>
#include <chrono>
#include <condition_variable>
#include <ifaddrs.h>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <system_error>
#include <thread>

namespace tally {

namespace {

// The numeric text of an IPv4 or IPv6 socket address; empty for other kinds.
std::string addressText(const sockaddr* address) {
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
        return answer_->ready.wait_for(lock, std::chrono::milliseconds(milliseconds),
                                       [this] { return answer_->done; });
    }

    std::vector<std::string> addresses() const override {
        const std::lock_guard lock(answer_->mutex);
        return answer_->addresses;
    }

private:
    std::shared_ptr<Answer> answer_;
};

} // namespace

std::unique_ptr<NameLookup> LinuxMachineAddresses::lookUp(const std::string& name) {
    auto answer = std::make_shared<Answer>();
    try {
        std::thread([answer, name] {
            std::vector<std::string> addresses = resolve(name);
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

std::vector<std::string> LinuxMachineAddresses::interfaceAddresses() const {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return {};
    std::vector<std::string> addresses;
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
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
