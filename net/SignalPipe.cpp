/*
 * Carries signals from a handler to the event loop through a nonblocking, close-on-exec socket
 * pair held in one array for the whole process. The handler writes each signal's number as one
 * byte to one end; a socket notifier on the other end calls drain, which reads every waiting byte,
 * keeps each signal once in arrival order, moves SIGHUP to the front and calls onSignal for each.
 * The destructor puts back default handling before closing both ends.
 */
#include "net/SignalPipe.h"

#include <algorithm>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>

namespace tally {

namespace {

int pipeEnds[2] = {-1, -1};

extern "C" void onSignal(int signal) {
    const auto byte = static_cast<char>(signal);
    // Async-signal-safe; a full socket already holds requests of every kind
    // that matters, since each kind is told once per read.
    [[maybe_unused]] const auto written = ::write(pipeEnds[0], &byte, 1);
}

void setHandler(const std::vector<int>& signals, void (*handler)(int)) {
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // Without SA_RESTART, system calls interrupted by the handler would fail with EINTR instead of
    // resuming.
    action.sa_flags = SA_RESTART;
    for (const int signal : signals)
        ::sigaction(signal, &action, nullptr);
}

} // namespace

SignalPipe::SignalPipe(std::initializer_list<int> signals, std::function<void(int)> onSignal,
                       QObject* parent)
    : QObject(parent), signals_(signals), onSignal_(std::move(onSignal)) {
    // When the pair cannot be made, neither a notifier nor the handlers are set, so the signals
    // keep their former handling.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, pipeEnds) != 0)
        return;
    notifier_ = new QSocketNotifier(pipeEnds[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &SignalPipe::drain);
    setHandler(signals_, &tally::onSignal);
}

SignalPipe::~SignalPipe() {
    setHandler(signals_, SIG_DFL);
    for (int& end : pipeEnds) {
        if (end >= 0)
            ::close(end);
        end = -1;
    }
}

void SignalPipe::ignoreBrokenPipes() {
    std::signal(SIGPIPE, SIG_IGN);
}

void SignalPipe::drain() {
    std::vector<int> received;
    char bytes[64];
    // The nonblocking end makes read fail on an empty socket, which ends the loop instead of
    // blocking the event loop.
    for (ssize_t count = 0; (count = ::read(pipeEnds[1], bytes, sizeof bytes)) > 0;)
        for (ssize_t index = 0; index < count; ++index)
            if (std::find(received.begin(), received.end(), bytes[index]) == received.end())
                received.push_back(bytes[index]);
    // A reload asked for with an end goes first: the end has the last word.
    std::stable_partition(received.begin(), received.end(),
                          [](int signal) { return signal == SIGHUP; });
    for (const int signal : received)
        onSignal_(signal);
}

} // namespace tally
