#include "platform/linux/HistoryWriter.h"

#include "history/OutageTracker.h"
#include "platform/linux/SqliteHistoryStore.h"

#include <array>
#include <ctime>
#include <filesystem>
#include <sys/resource.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace tally {

namespace {

constexpr int kBackgroundNice = 10;

std::string dateForName(std::int64_t now) {
    const auto time = static_cast<std::time_t>(now);
    std::tm local{};
    localtime_r(&time, &local);
    std::array<char, 32> text{};
    std::strftime(text.data(), text.size(), "%Y-%m-%d-%H%M%S", &local);
    return text.data();
}

std::int64_t microsecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                 start)
        .count();
}

// The writer's threads run below the interface thread's priority: on a
// busy or small machine the disk work waits, never a cycle's checks.
void lowerThisThreadsPriority() {
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kBackgroundNice);
}

} // namespace

HistoryWriter::HistoryWriter(std::string path, LogLine log, Clock clock)
    : log_(std::move(log)), clock_(std::move(clock)), path_(std::move(path)) {
    thread_ = std::thread([this] {
        lowerThisThreadsPriority();
        run();
    });
    checkpointer_ = std::thread([this] {
        lowerThisThreadsPriority();
        runCheckpoints();
    });
}

HistoryWriter::~HistoryWriter() {
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    checkpointWanted_.notify_all();
    thread_.join();
    checkpointer_.join();
}

// Copies the log into the file beside the writer, on a connection of its
// own made for each checkpoint (the file may have moved meanwhile).
void HistoryWriter::runCheckpoints() {
    std::unique_lock lock(mutex_);
    for (;;) {
        checkpointWanted_.wait(lock, [this] { return stop_ || checkpointDue_; });
        if (stop_)
            return;
        checkpointDue_ = false;
        const std::string path = path_;
        lock.unlock();
        try {
            SqliteHistoryStore::checkpoint(path);
        } catch (const SqliteError&) {
            // Busy or gone: the next cycle asks again, the writer in the end.
        }
        lock.lock();
    }
}

void HistoryWriter::submit(std::vector<CheckRecord> checks, std::int64_t now) {
    {
        const std::lock_guard lock(mutex_);
        queue_.push_back({std::move(checks), now});
        while (queue_.size() > kCyclesKeptWhilePaused)
            queue_.pop_front();
        fresh_ = true;
    }
    wake_.notify_all();
}

void HistoryWriter::acknowledge(std::string device, std::int64_t time) {
    {
        const std::lock_guard lock(mutex_);
        queue_.push_back({{}, time, std::move(device)});
        while (queue_.size() > kCyclesKeptWhilePaused)
            queue_.pop_front();
        fresh_ = true;
    }
    wake_.notify_all();
}

void HistoryWriter::moveTo(std::string path) {
    {
        const std::lock_guard lock(mutex_);
        if (path == path_)
            return;
        movedFrom_ = path_;
        path_ = std::move(path);
        reopen_ = true;
        fresh_ = true;
    }
    wake_.notify_all();
}

void HistoryWriter::waitIdle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock,
               [this] { return !busy_ && !fresh_ && !reopen_ && (queue_.empty() || stalled_); });
}

bool HistoryWriter::paused() const {
    const std::lock_guard lock(mutex_);
    return paused_;
}

std::string HistoryWriter::path() const {
    const std::lock_guard lock(mutex_);
    return path_;
}

std::map<HistoryWriter::DeviceKey, DeviceUptime> HistoryWriter::uptime() const {
    const std::lock_guard lock(mutex_);
    return uptime_;
}

std::optional<DeviceUptime> HistoryWriter::uptimeOf(const std::string& device,
                                                    const std::string& host) const {
    const std::lock_guard lock(mutex_);
    const auto found = uptime_.find({device, host});
    if (found == uptime_.end())
        return std::nullopt;
    return found->second;
}

std::vector<CheckRecord> HistoryWriter::recentChecks() const {
    const std::lock_guard lock(mutex_);
    return recent_;
}

void HistoryWriter::onOpened(std::function<void()> opened) {
    bool already = false;
    {
        const std::lock_guard lock(mutex_);
        already = opened_;
        if (!already)
            openedCallback_ = opened;
    }
    if (already && opened)
        opened();
}

std::int64_t HistoryWriter::lastWriteMicroseconds() const {
    const std::lock_guard lock(mutex_);
    return lastWriteMicroseconds_;
}

void HistoryWriter::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || reopen_ || fresh_; });
        fresh_ = false;
        stalled_ = false;
        // A file that could not be opened (busy, paused) is tried again
        // with each new cycle.
        if (!store_ && !queue_.empty())
            reopen_ = true;
        if (reopen_ && !open(lock))
            stalled_ = true;
        while (!stalled_ && store_ && !queue_.empty()) {
            const Cycle cycle = queue_.front();
            busy_ = true;
            lock.unlock();
            const bool written = write(cycle);
            lock.lock();
            busy_ = false;
            if (written)
                queue_.pop_front();
            else
                stalled_ = !reopen_;
        }
        idle_.notify_all();
        if (stop_ && (queue_.empty() || stalled_ || !store_))
            break;
    }
    store_.reset();
}

// Opens the file, makes the summaries missed while the program was not
// running and reads what the tip shows. Entered and left with the lock held.
bool HistoryWriter::open(std::unique_lock<std::mutex>& lock) {
    const std::string path = path_;
    const std::string movedFrom = std::exchange(movedFrom_, {});
    reopen_ = false;
    busy_ = true;
    lock.unlock();
    std::error_code missing;
    if (store_ && !movedFrom.empty() && !std::filesystem::exists(path, missing)) {
        try {
            std::filesystem::create_directories(std::filesystem::path(path).parent_path(), missing);
            store_->copyTo(path);
            log_("HISTORY: moved to " + path + "; " + movedFrom + " is kept");
        } catch (const SqliteError& error) {
            log_("HISTORY: " + path + " starts empty, the history could not be copied (" +
                 error.what() + ")");
        }
    }
    store_.reset();
    bool opened = false;
    for (int attempt = 0; attempt < 2 && !opened; ++attempt) {
        try {
            std::error_code ignored;
            std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
            store_ = std::make_unique<SqliteHistoryStore>(path, SqliteHistoryStore::Mode::Write);
            const std::int64_t now = clock_();
            store_->keepTiers(now);
            refreshUptime(now);
            auto recent = store_->recentChecks(now - 24 * 3600, kRecentChecks);
            const std::lock_guard relock(mutex_);
            recent_ = std::move(recent);
            opened = true;
        } catch (const SqliteError& error) {
            store_.reset();
            if (error.corrupt() && attempt == 0) {
                moveAside(error.what());
                continue;
            }
            if (!error.busy())
                pause(error.what());
            break;
        }
    }
    std::function<void()> callback;
    lock.lock();
    busy_ = false;
    if (opened && !opened_) {
        opened_ = true;
        callback = std::move(openedCallback_);
    }
    if (opened && paused_) {
        paused_ = false;
        lock.unlock();
        log_("HISTORY: resumed, writing to " + path);
        lock.lock();
    }
    if (callback) {
        lock.unlock();
        callback();
        lock.lock();
    }
    return opened;
}

// Runs without the lock.
bool HistoryWriter::write(const Cycle& cycle) {
    const auto start = std::chrono::steady_clock::now();
    try {
        if (!cycle.acknowledged.empty()) {
            store_->acknowledgeOutage(cycle.acknowledged, cycle.now);
            markAcknowledged(cycle.acknowledged, cycle.now);
            return true;
        }
        const bool summarized = store_->writeCycle(cycle.checks, cycle.now);
        addToUptime(cycle.checks);
        if (summarized)
            moveUptimeWindows(cycle.now);
        const std::int64_t took = microsecondsSince(start);
        const int logPages = store_->logPages();
        if (logPages >= 10 * kCheckpointPages)
            SqliteHistoryStore::checkpoint(path());
        else if (logPages >= kCheckpointPages) {
            const std::lock_guard lock(mutex_);
            checkpointDue_ = true;
            checkpointWanted_.notify_one();
        }
        bool resumed = false;
        {
            const std::lock_guard lock(mutex_);
            lastWriteMicroseconds_ = took;
            resumed = paused_;
            paused_ = false;
        }
        if (resumed)
            log_("HISTORY: resumed, writing to " + path());
        return true;
    } catch (const SqliteError& error) {
        if (error.busy())
            return false;
        store_.reset();
        if (error.corrupt())
            moveAside(error.what());
        else
            pause(error.what());
        return false;
    }
}

void HistoryWriter::moveAside(const std::string& reason) {
    store_.reset();
    const std::string path = this->path();
    std::string aside = path + ".corrupt-" + dateForName(clock_());
    std::error_code error;
    for (int number = 2; std::filesystem::exists(aside, error); ++number)
        aside = path + ".corrupt-" + dateForName(clock_()) + "-" + std::to_string(number);
    std::filesystem::rename(path, aside, error);
    // The log and index beside the file belong to the damaged one.
    for (const char* suffix : {"-wal", "-shm"}) {
        std::error_code ignored;
        if (std::filesystem::exists(path + suffix, ignored))
            std::filesystem::rename(path + suffix, aside + suffix, ignored);
    }
    log_("HISTORY: " + path + " is damaged (" + reason + "), moved aside as " + aside +
         "; a new history is started");
    const std::lock_guard lock(mutex_);
    reopen_ = true;
}

void HistoryWriter::pause(const std::string& reason) {
    std::string path;
    {
        const std::lock_guard lock(mutex_);
        if (paused_)
            return;
        paused_ = true;
        path = path_;
    }
    log_("HISTORY: paused, " + path + " cannot be written (" + reason +
         "); checking goes on and the history resumes by itself");
}

void HistoryWriter::refreshUptime(std::int64_t now) {
    auto uptime = store_->uptime(now);
    const std::lock_guard lock(mutex_);
    uptime_ = std::move(uptime);
    uptimeHour_ = HistoryTiers::hourOf(now);
    uptimeDay_ = HistoryTiers::dayOf(now);
}

// A new hour: the hours that left each window are taken out, read from
// their summaries; once a day the windows are read afresh, which also takes
// in what other programs on the file wrote.
void HistoryWriter::moveUptimeWindows(std::int64_t now) {
    const std::int64_t hour = HistoryTiers::hourOf(now);
    if (HistoryTiers::dayOf(now) != uptimeDay_ || hour < uptimeHour_ ||
        hour - uptimeHour_ > 24 * HistoryTiers::kHour) {
        refreshUptime(now);
        return;
    }
    struct Window {
        std::int64_t hours;
        UptimeFigures DeviceUptime::*figures;
    };
    constexpr Window kWindows[] = {
        {24, &DeviceUptime::day}, {7 * 24, &DeviceUptime::week}, {30 * 24, &DeviceUptime::month}};
    for (const Window& window : kWindows) {
        const std::int64_t span = (window.hours - 1) * HistoryTiers::kHour;
        const auto leaving = store_->hoursAddedUp(uptimeHour_ - span, hour - span);
        const std::lock_guard lock(mutex_);
        for (const auto& [key, gone] : leaving) {
            const auto found = uptime_.find(key);
            if (found == uptime_.end())
                continue;
            UptimeFigures& figures = found->second.*window.figures;
            figures.secondsChecked =
                std::max<std::int64_t>(0, figures.secondsChecked - gone.secondsChecked);
            figures.secondsUp = std::max<std::int64_t>(0, figures.secondsUp - gone.secondsUp);
        }
    }
    const std::lock_guard lock(mutex_);
    uptimeHour_ = hour;
}

void HistoryWriter::markAcknowledged(const std::string& device, std::int64_t time) {
    const std::lock_guard lock(mutex_);
    for (auto& [key, uptime] : uptime_)
        if (key.first == device && uptime.lastOutage && !uptime.lastOutage->end &&
            !uptime.lastOutage->acknowledged)
            uptime.lastOutage->acknowledged = time;
}

// Between the hourly refreshes each cycle adds to every window, and opens
// or closes the last outage as the store's tracker does.
void HistoryWriter::addToUptime(const std::vector<CheckRecord>& checks) {
    const std::lock_guard lock(mutex_);
    for (const CheckRecord& check : checks) {
        DeviceUptime& uptime = uptime_[{check.device, check.host}];
        if (countsAsChecked(check.verdict)) {
            const std::int64_t up = check.verdict == Verdict::Up ? check.intervalSeconds : 0;
            for (UptimeFigures* window : {&uptime.day, &uptime.week, &uptime.month}) {
                window->secondsChecked += check.intervalSeconds;
                window->secondsUp += up;
            }
        }
        OutageTracker tracker;
        if (uptime.lastOutage)
            tracker.restoreOpen(*uptime.lastOutage);
        if (const auto change = tracker.observe(check))
            uptime.lastOutage = change->outage;
    }
}

} // namespace tally
