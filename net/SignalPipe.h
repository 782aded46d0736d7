#pragma once

#include <functional>
#include <initializer_list>
#include <vector>

#include <QObject>

class QSocketNotifier;

namespace tally {

// Turns process signals into calls on the event loop's thread, for the
// monitor and the gateway alike. The handler only writes the signal's number
// to a socket pair; everything else happens when the event loop reads it.
// Signals that come before it is read are told once per kind, SIGHUP before
// the others. One at a time per process: the handler has one socket.
class SignalPipe : public QObject {
public:
    SignalPipe(std::initializer_list<int> signals, std::function<void(int signal)> onSignal,
               QObject* parent = nullptr);
    ~SignalPipe() override;
    SignalPipe(const SignalPipe&) = delete;
    SignalPipe& operator=(const SignalPipe&) = delete;

    // A reader that goes away (a closed pipe or socket, standard error of a
    // closed session) must not end the program: writes to it fail instead.
    static void ignoreBrokenPipes();

private:
    void drain();

    std::vector<int> signals_;
    std::function<void(int)> onSignal_;
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace tally
