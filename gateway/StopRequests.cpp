/*
 * The constructor makes a nonblocking socket pair, watches its read end with a QSocketNotifier,
 * and installs a handler for SIGTERM and SIGINT that writes one byte to the other end. drain then
 * empties the read end and calls onStop_ on the event loop's thread. The socket ends are kept at
 * file level so that the handler, which receives no object, can reach them.
 */
#include "gateway/StopRequests.h"

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>

namespace tally::gateway {
namespace {

int ends[2] = {-1, -1};
constexpr int kSignals[] = {SIGTERM, SIGINT};

extern "C" void onStopSignal(int) {
    const char byte = 1;
    // Async-signal-safe; a full socket already holds a request.
    [[maybe_unused]] const auto written = ::write(ends[0], &byte, 1);
}

} // namespace

StopRequests::StopRequests(std::function<void()> onStop, QObject* parent)
    : QObject(parent), onStop_(std::move(onStop)) {
    // If the pair cannot be made, neither the notifier nor the handler is installed, and the
    // signals keep their previous action.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends) != 0)
        return;
    notifier_ = new QSocketNotifier(ends[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &StopRequests::drain);
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets system calls interrupted by the signal resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (const int signal : kSignals)
        ::sigaction(signal, &action, nullptr);
}

// Restores the default actions, so a signal after destruction ends the process instead of writing
// to the pair.
StopRequests::~StopRequests() {
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    for (const int signal : kSignals)
        ::sigaction(signal, &action, nullptr);
}

void StopRequests::drain() {
    char bytes[16];
    // Reads until the nonblocking socket is empty, so bytes left by several signals are consumed
    // by one drain and one onStop_ call.
    while (::read(ends[1], bytes, sizeof bytes) > 0) {
    }
    onStop_();
}

} // namespace tally::gateway
