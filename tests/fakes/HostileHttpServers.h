#pragma once

#include <arpa/inet.h>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tally::test {

// Web servers that misbehave, each on a port of 127.0.0.1, served by a
// child process so that what they cost shows nowhere in the test's own
// memory and threads. Each connection gets a thread of the child, which
// sends its answer, for ever if the answer is endless, until the client
// goes.
class HostileHttpServers {
public:
    // Writes to a connection until a write fails (the client went).
    using Behaviour = std::function<void(int connection)>;

    explicit HostileHttpServers(std::map<std::string, Behaviour> behaviours) {
        std::vector<int> listeners;
        for (const auto& [name, behaviour] : behaviours) {
            const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            socklen_t length = sizeof address;
            ::bind(listener, reinterpret_cast<sockaddr*>(&address), length);
            ::listen(listener, 64);
            ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
            ports_[name] = ntohs(address.sin_port);
            listeners.push_back(listener);
        }
        child_ = ::fork();
        if (child_ == 0)
            serve(listeners, behaviours);
        for (const int listener : listeners)
            ::close(listener);
    }
    ~HostileHttpServers() {
        if (child_ > 0) {
            ::kill(child_, SIGKILL);
            ::waitpid(child_, nullptr, 0);
        }
    }
    HostileHttpServers(const HostileHttpServers&) = delete;
    HostileHttpServers& operator=(const HostileHttpServers&) = delete;

    std::string url(const std::string& name, const std::string& path = "/") const {
        return "http://127.0.0.1:" + std::to_string(ports_.at(name)) + path;
    }
    std::uint16_t port(const std::string& name) const { return ports_.at(name); }

    // Sends all of text; false once the client is gone.
    static bool send(int connection, const std::string& text) {
        std::size_t sent = 0;
        while (sent < text.size()) {
            const ssize_t now =
                ::send(connection, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
            if (now <= 0)
                return false;
            sent += static_cast<std::size_t>(now);
        }
        return true;
    }
    // Reads the request's head, so that the answer is not a reset.
    static void readRequest(int connection) {
        std::string head;
        char buffer[1024];
        while (head.find("\r\n\r\n") == std::string::npos) {
            const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
            if (got <= 0)
                return;
            head.append(buffer, static_cast<std::size_t>(got));
        }
    }

private:
    [[noreturn]] static void serve(const std::vector<int>& listeners,
                                   const std::map<std::string, Behaviour>& behaviours) {
        std::vector<pollfd> watched;
        for (const int listener : listeners)
            watched.push_back({listener, POLLIN, 0});
        std::vector<const Behaviour*> byListener;
        for (const auto& [name, behaviour] : behaviours)
            byListener.push_back(&behaviour);
        for (;;) {
            if (::poll(watched.data(), watched.size(), -1) <= 0)
                continue;
            for (std::size_t i = 0; i < watched.size(); ++i) {
                if ((watched[i].revents & POLLIN) == 0)
                    continue;
                const int connection = ::accept(watched[i].fd, nullptr, nullptr);
                if (connection < 0)
                    continue;
                std::thread([connection, behaviour = byListener[i]] {
                    readRequest(connection);
                    (*behaviour)(connection);
                    ::close(connection);
                }).detach();
            }
        }
    }

    std::map<std::string, std::uint16_t> ports_;
    pid_t child_ = -1;
};

} // namespace tally::test
