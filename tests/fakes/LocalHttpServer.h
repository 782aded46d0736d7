/*
 * One background thread accepts and serves connections one at a time. For each one it reads up to
 * the blank line that ends the head, stores the request line under the mutex, asks the handler for
 * an answer by target, and then either writes a response and closes or keeps the connection. Tests
 * read the stored lines from their own thread through requestLines or decodedTargets. The
 * destructor sets the stop flag, joins the thread, and only then closes the kept connections and
 * the listener.
 */
#pragma once

#include <arpa/inet.h>
#include <atomic>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tally::test {

// A small HTTP server on 127.0.0.1 (a free port) for tests. It records the
// request line of every request and answers as the test tells it; an answer
// marked silent keeps the connection open without a word until the server
// stops.
class LocalHttpServer {
public:
    // By default an answer is an empty 200 page; each factory below sets only the fields it names.
    struct Answer {
        int status = 200;
        std::string body;
        std::string location; // sent as Location: for a redirect
        // When set, handle returns before building a response, so status, body and location are
        // ignored.
        bool silent = false;

        static Answer page(int status, std::string body) {
            Answer answer;
            answer.status = status;
            answer.body = std::move(body);
            return answer;
        }
        static Answer redirect(std::string location) {
            Answer answer;
            answer.status = 302;
            answer.location = std::move(location);
            return answer;
        }
        static Answer silence() {
            Answer answer;
            answer.silent = true;
            return answer;
        }
    };
    using Handler = std::function<Answer(const std::string& target)>;

    explicit LocalHttpServer(Handler handler) : handler_(std::move(handler)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        if (listener_ < 0)
            throw std::runtime_error("no socket");
        const int yes = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system pick a free port, which getsockname then reads back into port_.
        address.sin_port = 0;
        socklen_t length = sizeof address;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(listener_, 16) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("cannot listen on 127.0.0.1");
        port_ = ntohs(address.sin_port);
        // The thread starts last, once the listener and port_ are ready for serve to use.
        thread_ = std::thread([this] { serve(); });
    }

    ~LocalHttpServer() {
        // The serving loops wake every 20 ms and check this flag, so the join returns soon after,
        // unless a handler call itself is still running.
        stop_ = true;
        thread_.join();
        // Silent connections stay open until here, after the thread has stopped, so their clients
        // get neither bytes nor a close before then.
        for (const int connection : silent_)
            ::close(connection);
        ::close(listener_);
    }
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    // "http://127.0.0.1:PORT"
    std::string address() const { return "http://127.0.0.1:" + std::to_string(port_); }

    // Request lines as received ("GET /path?query HTTP/1.1").
    std::vector<std::string> requestLines() const {
        // Returns a copy under the lock, so the test can read while the server thread appends.
        std::lock_guard lock(mutex_);
        return lines_;
    }
    // The request targets with their %HH escapes decoded, byte for byte.
    std::vector<std::string> decodedTargets() const {
        std::vector<std::string> targets;
        for (const std::string& line : requestLines())
            targets.push_back(decode(targetOf(line)));
        return targets;
    }

    static std::string targetOf(const std::string& requestLine) {
        // For "GET /a HTTP/1.1" start is 4, the last space is at 6 and the target is "/a". With no
        // space at all, npos + 1 wraps to 0 and the whole line comes back; an empty line gives "".
        const std::size_t start = requestLine.find(' ') + 1;
        return requestLine.substr(start, requestLine.rfind(' ') - start);
    }

    static std::string decode(const std::string& text) {
        std::string plain;
        for (std::size_t at = 0; at < text.size(); ++at) {
            // "%41" becomes 'A' and skips two characters; a '%' without two characters after it,
            // as in a trailing "%4", is copied as it is.
            if (text[at] == '%' && at + 2 < text.size()) {
                plain += static_cast<char>(std::stoi(text.substr(at + 1, 2), nullptr, 16));
                at += 2;
            } else {
                plain += text[at];
            }
        }
        return plain;
    }

private:
    void serve() {
        while (!stop_) {
            pollfd waiting{listener_, POLLIN, 0};
            // The 20 ms timeout makes the loop recheck stop_; a timeout or a poll error just
            // loops.
            if (::poll(&waiting, 1, 20) <= 0)
                continue;
            const int connection = ::accept(listener_, nullptr, nullptr);
            // Connections are handled on this thread one after another; another client waits in
            // the backlog of 16 until this one is answered.
            if (connection >= 0)
                handle(connection);
        }
    }

    void handle(int connection) {
        std::string head;
        char buffer[4096];
        // Reading ends at the blank line, on stop, or when the client closes or recv fails.
        while (head.find("\r\n\r\n") == std::string::npos && !stop_) {
            pollfd readable{connection, POLLIN, 0};
            if (::poll(&readable, 1, 20) <= 0)
                continue;
            const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
            if (got <= 0)
                break;
            head.append(buffer, static_cast<std::size_t>(got));
        }
        // Without a CRLF, everything received counts as the line; a client that closed early is
        // still recorded, even with an empty line.
        const std::string line = head.substr(0, head.find("\r\n"));
        {
            std::lock_guard lock(mutex_);
            lines_.push_back(line);
        }
        // The handler runs on the server thread, not the test's.
        const Answer answer = handler_(targetOf(line));
        if (answer.silent) {
            silent_.push_back(connection);
            return;
        }
        // The reason phrase is "Test" whatever the status.
        std::string response = "HTTP/1.1 " + std::to_string(answer.status) + " Test\r\n";
        if (!answer.location.empty())
            response += "Location: " + answer.location + "\r\n";
        response +=
            "Content-Type: text/plain\r\nContent-Length: " + std::to_string(answer.body.size()) +
            "\r\nConnection: close\r\n\r\n" + answer.body;
        ::send(connection, response.data(), response.size(), MSG_NOSIGNAL);
        ::close(connection);
    }

    Handler handler_;
    int listener_ = -1;
    unsigned short port_ = 0;
    // Atomic because the destructor writes it while the server thread reads it.
    std::atomic<bool> stop_{false};
    std::thread thread_;
    // Mutable so that the const requestLines can lock it.
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    // Used only on the server thread until the destructor has joined that thread.
    std::vector<int> silent_;
};

} // namespace tally::test
