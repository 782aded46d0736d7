#pragma once

#include <functional>
#include <thread>

#include <QObject>

namespace tally {

// Runs work on a thread of its own and then hands done to the thread this
// object was made on (the user-interface thread) as a queued call. One job
// at a time: a new run waits for the previous job's thread to end. Going
// away waits for a job under way and drops its done.
class BackgroundJob {
public:
    BackgroundJob() = default;
    ~BackgroundJob();
    BackgroundJob(const BackgroundJob&) = delete;
    BackgroundJob& operator=(const BackgroundJob&) = delete;

    void run(std::function<void()> work, std::function<void()> done);

private:
    void waitForThread();

    QObject receiver_;
    std::thread thread_;
};

} // namespace tally
