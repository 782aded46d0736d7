/*
 * Answers acknowledgement requests on the running program's side. The folder is scanned on each
 * change signal, every kRescanMs, and once as soon as the event loop runs. Each scan hands request
 * files to take and answer files to removeStaleAnswer. take claims a request by renaming it, reads
 * and deletes it, asks the acknowledge callback for a Result and writes the matching answer file
 * atomically. Problems go to the log callback, and refused_ keeps other users' request names so
 * that each is logged once.
 */
#include "app/AcknowledgeRequests.h"

#include "app/AcknowledgeFolder.h"
#include "app/MonitorSession.h"
#include "core/EventPriority.h"
#include "platform/Environment.h"
#include "support/ControlEscapes.h"

#include <array>
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace tally {

namespace {

struct AnswerRow {
    AcknowledgeRequests::Outcome outcome;
    int exitCode;
    const char* before; // text before the name
    const char* after;  // and after it
};

// One row per outcome: its exit code, then the text placed around the name.
constexpr std::array kAnswers = {
    AnswerRow{AcknowledgeRequests::Outcome::Acknowledged, 0, "", " acknowledged"},
    AnswerRow{AcknowledgeRequests::Outcome::AlreadyAcknowledged, 0, "", " acknowledged at "},
    AnswerRow{AcknowledgeRequests::Outcome::NotFailing, 1, "", " is not failing"},
    AnswerRow{AcknowledgeRequests::Outcome::NoSuchDevice, 1, "no device named ", ""},
    AnswerRow{AcknowledgeRequests::Outcome::NotADeviceName, 1, "not a device name: ", ""},
};

// The longest request file name taken; after the eight bytes of "request-" this leaves 92 bytes
// for the id.
constexpr std::size_t kMaxNameBytes = 100;

bool startsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

QString fromBytes(const std::string& text) {
    return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

AcknowledgeRequests::AcknowledgeRequests(std::string folder, Acknowledge acknowledge, LogLine log)
    : folder_(std::move(folder)), acknowledge_(std::move(acknowledge)), log_(std::move(log)) {
    watcher_.addPath(fromBytes(folder_));
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { scan(); });
    rescan_.setInterval(kRescanMs);
    connect(&rescan_, &QTimer::timeout, this, [this] {
        // A removed folder is made again and watched anew.
        if (watcher_.directories().isEmpty() && ::mkdir(folder_.c_str(), 0700) == 0)
            watcher_.addPath(fromBytes(folder_));
        scan();
    });
    rescan_.start();
    // Requests left while no program was running are answered at once.
    QTimer::singleShot(0, this, [this] { scan(); });
}

std::unique_ptr<AcknowledgeRequests> AcknowledgeRequests::startFor(MonitorSession& session,
                                                                   const Environment& environment) {
    // An unset XDG_RUNTIME_DIR ends this quietly, while other failures of prepare are logged.
    if (!environment.variable("XDG_RUNTIME_DIR"))
        return nullptr;
    std::string error;
    const auto folder = AcknowledgeFolder::prepare(environment, error);
    if (!folder) {
        session.eventLog().addToLog("WARNING: ACKNOWLEDGE: tallylamp --ack cannot reach this "
                                    "program: " +
                                        error,
                                    EventPriority::kWarning);
        return nullptr;
    }
    EventLog& log = session.eventLog();
    // Both callbacks hold references, so the session and its event log must outlive the returned
    // object.
    return std::make_unique<AcknowledgeRequests>(
        *folder, [&session](const std::string& name) { return acknowledgeIn(session, name); },
        [&log](const std::string& line) { log.addToLog(line, EventPriority::kWarning); });
}

AcknowledgeRequests::Result AcknowledgeRequests::acknowledgeIn(MonitorSession& session,
                                                               const std::string& name) {
    if (!AcknowledgeFolder::isDeviceName(name))
        return {Outcome::NotADeviceName};
    // When acknowledging fails, a recorded acknowledgement gives AlreadyAcknowledged with its
    // time; otherwise a device of that name among the first monitoredCount() devices gives
    // NotFailing.
    if (session.acknowledge(name))
        return {Outcome::Acknowledged};
    const auto& acknowledged = session.alertState().acknowledged;
    if (const auto earlier = acknowledged.find(name); earlier != acknowledged.end())
        return {Outcome::AlreadyAcknowledged, earlier->second};
    const DeviceList& devices = session.devices();
    for (std::size_t index = 0; index < devices.monitoredCount(); ++index)
        if (devices.at(index).name() == name)
            return {Outcome::NotFailing};
    return {Outcome::NoSuchDevice};
}

std::string AcknowledgeRequests::answerText(Outcome outcome, const std::string& name,
                                            const std::string& when) {
    // Acknowledged for "web" gives "0\nweb acknowledged\n" and NoSuchDevice gives "1\nno device
    // named web\n"; when always follows the row's text, and other results leave it empty.
    for (const AnswerRow& row : kAnswers)
        if (row.outcome == outcome)
            return std::to_string(row.exitCode) + "\n" + row.before + name + row.after + when +
                   "\n";
    // An outcome missing from the table is answered as a failure with the bare name.
    return "1\n" + name + "\n";
}

void AcknowledgeRequests::scan() {
    std::error_code error;
    // The error_code form keeps a missing or unreadable folder from throwing; the scan simply
    // waits for the next change or tick.
    std::filesystem::directory_iterator entries(folder_, error);
    if (error)
        return;
    for (const auto& entry : entries) {
        const std::string name = entry.path().filename().string();
        // Names with neither prefix, including the ".new-" and ".taken-" files, are left alone.
        if (startsWith(name, AcknowledgeFolder::kRequestPrefix))
            take(name);
        else if (startsWith(name, AcknowledgeFolder::kAnswerPrefix))
            removeStaleAnswer(entry.path().string());
    }
}

void AcknowledgeRequests::take(const std::string& entry) {
    const std::string path = folder_ + "/" + entry;
    // "request-42" gives the id "42", claimed as ".taken-PID-42" and answered in "answer-42".
    const std::string id = entry.substr(std::string(AcknowledgeFolder::kRequestPrefix).size());
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0)
        return; // taken by another program meanwhile
    // Another user's file stays where it is; it is told once.
    if (status.st_uid != ::geteuid()) {
        if (refused_.insert(entry).second)
            refuse(entry, "another user's file");
        return;
    }
    // The command's names are short; a long one could not be claimed.
    if (entry.size() > kMaxNameBytes) {
        ::unlink(path.c_str());
        refuse(entry.substr(0, kMaxNameBytes) + "...", "its name is too long");
        return;
    }
    // Claimed before it is read: of two programs watching, one answers.
    const std::string taken = folder_ + "/.taken-" + std::to_string(::getpid()) + "-" + id;
    // A failed rename leaves the request to whoever renamed it first, and nothing is logged.
    if (::rename(path.c_str(), taken.c_str()) != 0)
        return;
    std::string refusal;
    const auto text = AcknowledgeFolder::readOwnFile(taken, refusal);
    ::unlink(taken.c_str());
    if (!text) {
        refuse(entry, refusal);
        return;
    }
    std::string name = *text;
    // Only one line break is dropped: "web\n" becomes "web", while "web\n\n" keeps one and then
    // fails isDeviceName.
    if (!name.empty() && name.back() == '\n')
        name.pop_back();
    const Result result = acknowledge_(name);
    const std::string shown =
        result.outcome == Outcome::NotADeviceName ? escapeControlCharacters(name) : name;
    if (!AcknowledgeFolder::writeAtomically(folder_, AcknowledgeFolder::kAnswerPrefix + id,
                                            answerText(result.outcome, shown, result.when)))
        log_("WARNING: ACKNOWLEDGE: the answer to " + entry + " cannot be written in " + folder_);
}

void AcknowledgeRequests::refuse(const std::string& entry, const std::string& reason) {
    log_("WARNING: ACKNOWLEDGE: " + escapeControlCharacters(entry) + " refused (" + reason + ")");
}

void AcknowledgeRequests::removeStaleAnswer(const std::string& path) {
    struct stat status {};
    // Only this user's answers are removed; one written at time T goes at the first scan after
    // T+60 seconds.
    if (::lstat(path.c_str(), &status) == 0 && status.st_uid == ::geteuid() &&
        status.st_mtime + kStaleAnswerSeconds < std::time(nullptr))
        ::unlink(path.c_str());
}

} // namespace tally
