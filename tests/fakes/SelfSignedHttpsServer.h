/*
 * Runs openssl's own test server as a child process, serving HTTPS on a loopback port with a key
 * and self-signed certificate made fresh in a TemporaryFolder. The constructor first runs openssl
 * req to write the key and certificate files. If that succeeds, start() picks a port, forks, and
 * execs s_server on it. It then polls with plain TCP connects until one succeeds, and only then
 * records the port, so ready() covers both steps. The destructor terminates and reaps the child
 * whenever one was forked, including when it never became ready.
 */
#pragma once

#include "fakes/TemporaryFolder.h"

#include <arpa/inet.h>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tally::test {

// An HTTPS server on 127.0.0.1 (a free port) with a certificate made for the
// test and signed by nobody: openssl's own test server, answering 200 to a
// GET. ready() says whether openssl could make the certificate and start.
class SelfSignedHttpsServer {
public:
    SelfSignedHttpsServer() {
        const std::string made =
            "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1"
            " -addext subjectAltName=IP:127.0.0.1 -keyout '" +
            folder_.pathOf("key.pem") + "' -out '" + certificate() + "' >/dev/null 2>&1";
        // std::system gives nonzero when the shell or openssl fails, for example when openssl is
        // not installed. Then no child is started: pid_ stays -1 and port_ 0, so ready() is false
        // and the destructor has nothing to kill.
        if (std::system(made.c_str()) != 0)
            return;
        start();
    }
    ~SelfSignedHttpsServer() {
        // pid_ is -1 when no fork happened or fork failed. The child itself never gets here, since
        // it either execs or calls _exit.
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    SelfSignedHttpsServer(const SelfSignedHttpsServer&) = delete;
    SelfSignedHttpsServer& operator=(const SelfSignedHttpsServer&) = delete;

    bool ready() const { return port_ != 0; }
    // "https://127.0.0.1:PORT"
    std::string address() const { return "https://127.0.0.1:" + std::to_string(port_); }
    // The certificate file, which a client may be told to trust.
    std::string certificate() const { return folder_.pathOf("cert.pem"); }

private:
    void start() {
        // The port is read before the fork so parent and child use the same number: the child
        // binds to it and the parent polls it.
        const int port = freePort();
        pid_ = ::fork();
        // Only the forked child takes this branch. Its output goes to /dev/null so s_server's
        // chatter stays out of the test log. If execlp fails, _exit(127) ends it at once, before
        // it can go on into the test's code or run this object's destructor, which would remove
        // the folder.
        if (pid_ == 0) {
            const int quiet = ::open("/dev/null", O_WRONLY);
            ::dup2(quiet, STDOUT_FILENO);
            ::dup2(quiet, STDERR_FILENO);
            const std::string accept = "127.0.0.1:" + std::to_string(port);
            const std::string key = folder_.pathOf("key.pem");
            const std::string cert = certificate();
            ::execlp("openssl", "openssl", "s_server", "-quiet", "-accept", accept.c_str(), "-cert",
                     cert.c_str(), "-key", key.c_str(), "-www", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Ready once it accepts a connection; given up on after ten seconds.
        for (int attempt = 0; pid_ > 0 && attempt < 200; ++attempt) {
            // Checks only that the port takes a TCP connection, not that TLS works. port_ is set
            // here and nowhere else; after 200 tries of 50 ms the loop gives up with port_ still
            // 0. The child is left running then and is killed later by the destructor.
            if (accepts(port)) {
                port_ = port;
                return;
            }
            ::usleep(50'000);
        }
    }

    static sockaddr_in loopback(int port) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        return address;
    }

    // Binds a throwaway socket to port 0, reads back the port the kernel assigned through
    // getsockname, and closes the socket so s_server can bind the same number.
    static int freePort() {
        const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = loopback(0);
        socklen_t length = sizeof address;
        ::bind(probe, reinterpret_cast<sockaddr*>(&address), length);
        ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
        ::close(probe);
        return ntohs(address.sin_port);
    }

    // True when a connect to the loopback port succeeds, meaning something is listening there. The
    // socket is closed either way.
    static bool accepts(int port) {
        const int client = ::socket(AF_INET, SOCK_STREAM, 0);
        const sockaddr_in address = loopback(port);
        const bool connected =
            ::connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        ::close(client);
        return connected;
    }

    // Holds key.pem and cert.pem, which are passed to the child. Members are destroyed after the
    // destructor body, so the folder goes only after the child has been killed.
    TemporaryFolder folder_;
    pid_t pid_ = -1;
    // Stays 0 until the server accepts a connection; ready() and address() both read it.
    int port_ = 0;
};

} // namespace tally::test
