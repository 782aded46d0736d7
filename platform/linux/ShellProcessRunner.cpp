#include "platform/linux/ShellProcessRunner.h"

#include "platform/linux/QtText.h"

#include <csignal>
#include <unistd.h>

#include <QProcess>

namespace tally {

namespace {

constexpr int kStartWaitMs = 10'000;
constexpr int kKillWaitMs = 2'000;

class ShellProcess final : public RunningProcess {
public:
    ShellProcess() {
        process_.setStandardInputFile(QProcess::nullDevice());
        process_.setStandardErrorFile(QProcess::nullDevice());
        // The shell leads a process group of its own, so that ending the
        // command reaches whatever it started in the background too.
        process_.setChildProcessModifier([] { ::setsid(); });
    }
    ~ShellProcess() override {
        if (process_.state() != QProcess::NotRunning)
            kill();
    }
    ShellProcess(const ShellProcess&) = delete;
    ShellProcess& operator=(const ShellProcess&) = delete;

    bool start(const std::vector<std::string>& arguments) {
        QStringList rest;
        for (std::size_t i = 1; i < arguments.size(); ++i)
            rest.push_back(toQString(arguments[i]));
        process_.start(toQString(arguments.front()), rest);
        return process_.waitForStarted(kStartWaitMs);
    }

    bool waitForEnd(int milliseconds) override {
        collect();
        if (process_.state() == QProcess::NotRunning)
            return true;
        process_.waitForFinished(milliseconds);
        collect();
        return process_.state() == QProcess::NotRunning;
    }

    void kill() override {
        // While the shell runs (unreaped), its id still names its group.
        if (process_.state() != QProcess::NotRunning && process_.processId() > 0)
            ::kill(-static_cast<pid_t>(process_.processId()), SIGKILL);
        process_.kill();
        process_.waitForFinished(kKillWaitMs);
        collect();
    }

    std::optional<std::string> takeOutput() override {
        collect();
        if (process_.error() == QProcess::ReadError)
            return std::nullopt;
        return std::move(output_);
    }

private:
    // Drains the pipe as we go, so a chatty command never blocks on it.
    void collect() {
        const QByteArray bytes = process_.readAllStandardOutput();
        output_.append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    }

    QProcess process_;
    std::string output_;
};

} // namespace

std::unique_ptr<RunningProcess> ShellProcessRunner::start(const std::string& commandLine) {
    return startProgram({shell_, "-c", commandLine});
}

std::unique_ptr<RunningProcess>
ShellProcessRunner::startProgram(const std::vector<std::string>& arguments) {
    auto process = std::make_unique<ShellProcess>();
    if (arguments.empty() || !process->start(arguments))
        return nullptr;
    return process;
}

} // namespace tally
