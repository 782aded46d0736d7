#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>

namespace tally {

class Environment;
class MonitorSession;

// The running program's side of "tallylamp --ack NAME": watches the
// acknowledgement folder on the interface thread's event loop, takes each
// request file (claimed by a rename, so that of two programs one answers),
// acknowledges the device it names and writes the answer the command waits
// for. Files that are not this user's small regular files are refused
// without being read; names that are no device names are answered as such.
class AcknowledgeRequests : public QObject {
    Q_OBJECT

public:
    enum class Outcome {
        Acknowledged,
        AlreadyAcknowledged,
        NotFailing,
        NoSuchDevice,
        NotADeviceName
    };
    struct Result {
        Outcome outcome = Outcome::NoSuchDevice;
        std::string when = {}; // of an earlier acknowledgement
    };
    using Acknowledge = std::function<Result(const std::string& name)>;
    using LogLine = std::function<void(const std::string& line)>;

    // An answer nobody fetched is removed after this long.
    static constexpr int kStaleAnswerSeconds = 60;
    // Besides the folder's changes, looked at this often (a folder that was
    // removed is made again).
    static constexpr int kRescanMs = 5'000;

    AcknowledgeRequests(std::string folder, Acknowledge acknowledge, LogLine log);

    // Watching for the session, in the folder for this user; none when
    // XDG_RUNTIME_DIR is not set, or (said in the session's log) when the
    // folder is not this user's alone.
    static std::unique_ptr<AcknowledgeRequests> startFor(MonitorSession& session,
                                                         const Environment& environment);
    // The session's own acknowledgement, told apart for the answer; asking
    // again for a device acknowledged already succeeds with its time.
    static Result acknowledgeIn(MonitorSession& session, const std::string& name);
    // "CODE\nMESSAGE\n": what the command prints and its exit code. when:
    // the earlier acknowledgement's time, for AlreadyAcknowledged.
    static std::string answerText(Outcome outcome, const std::string& name,
                                  const std::string& when = {});

    // Takes every request waiting now; the watcher calls it on a change.
    void scan();

private:
    void take(const std::string& entry);
    void refuse(const std::string& entry, const std::string& reason);
    void removeStaleAnswer(const std::string& path);

    std::string folder_;
    Acknowledge acknowledge_;
    LogLine log_;
    QFileSystemWatcher watcher_;
    QTimer rescan_;
    std::set<std::string> refused_; // other users' files: told once, left alone
};

} // namespace tally
