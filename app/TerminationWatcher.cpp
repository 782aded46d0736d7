/*
 * Turns SIGTERM, SIGINT and SIGHUP into Qt signals through a connected socket pair: the handler
 * writes the signal's number into one end, and a socket notifier on the other end calls readPipe
 * from the event loop. readPipe drains every waiting byte and then emits hangUpRequested and
 * terminationRequested at most once each.
 */
#include "app/TerminationWatcher.h"

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>

namespace tally {

namespace {

// File-scope so the C handler can reach them; every instance shares this one pair.
int pipeEnds[2] = {-1, -1};

extern "C" void onTerminationSignal(int signal) {
    const auto byte = static_cast<char>(signal);
    // Async-signal-safe; a full pipe already holds a request.
    [[maybe_unused]] const auto written = ::write(pipeEnds[0], &byte, 1);
}

} // namespace

TerminationWatcher::TerminationWatcher(QObject* parent) : QObject(parent) {
    // If the pair cannot be made, no handler is installed and the three signals keep their default
    // action.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, pipeEnds) != 0)
        return;
    notifier_ = new QSocketNotifier(pipeEnds[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationWatcher::readPipe);
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGHUP, SIGINT})
        ::sigaction(signal, &action, nullptr);
}

// Puts back the default action for all three signals.
TerminationWatcher::~TerminationWatcher() {
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    for (const int signal : {SIGTERM, SIGHUP, SIGINT})
        ::sigaction(signal, &action, nullptr);
}

void TerminationWatcher::readPipe() {
    char bytes[16];
    bool terminate = false;
    bool hangUp = false;
    // The sockets are non-blocking, so the loop ends once read finds nothing left; many queued
    // signals fold into one emission of each kind, and any byte other than SIGHUP counts as
    // termination.
    for (ssize_t count = 0; (count = ::read(pipeEnds[1], bytes, sizeof bytes)) > 0;)
        for (ssize_t index = 0; index < count; ++index)
            (bytes[index] == SIGHUP ? hangUp : terminate) = true;
    // When both kinds were read together, the hang-up is emitted before termination.
    if (hangUp)
        Q_EMIT hangUpRequested();
    if (terminate)
        Q_EMIT terminationRequested();
}

} // namespace tally
