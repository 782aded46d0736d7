#pragma once

#include <functional>

#include <QObject>

class QSocketNotifier;

namespace tally::gateway {

// Turns SIGTERM and SIGINT into a call on the event loop's thread. The
// handler only writes a byte to a socket pair; the rest happens when the
// event loop reads it.
class StopRequests : public QObject {
public:
    explicit StopRequests(std::function<void()> onStop, QObject* parent = nullptr);
    ~StopRequests() override;

private:
    void drain();

    std::function<void()> onStop_;
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace tally::gateway
