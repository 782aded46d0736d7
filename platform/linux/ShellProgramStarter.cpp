#include "platform/linux/ShellProgramStarter.h"

#include "platform/linux/QtText.h"

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QProcess>
#include <QStringList>

extern char** environ;

namespace tally {

namespace {

// The outer shell starts the command in the background and exits at once;
// reaping it leaves the command as an orphan that init adopts. The command
// is passed as an argument, so it is never re-quoted here.
constexpr const char* kLauncher = "/bin/sh -c \"$0\" </dev/null &";

class SpawnSetup {
public:
    SpawnSetup() {
        ::posix_spawnattr_init(&attributes_);
        ::posix_spawn_file_actions_init(&actions_);
    }
    ~SpawnSetup() {
        ::posix_spawnattr_destroy(&attributes_);
        ::posix_spawn_file_actions_destroy(&actions_);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    bool prepare() {
        return ::posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSID) == 0 &&
               ::posix_spawn_file_actions_addopen(&actions_, STDIN_FILENO, "/dev/null", O_RDONLY,
                                                  0) == 0;
    }
    posix_spawnattr_t* attributes() { return &attributes_; }
    posix_spawn_file_actions_t* actions() { return &actions_; }

private:
    posix_spawnattr_t attributes_{};
    posix_spawn_file_actions_t actions_{};
};

} // namespace

bool ShellProgramStarter::startDetached(const std::string& commandLine) {
    SpawnSetup setup;
    if (!setup.prepare())
        return false;
    std::string shell = "/bin/sh";
    std::string dashC = "-c";
    std::string launcher = kLauncher;
    std::string command = commandLine;
    char* arguments[] = {shell.data(), dashC.data(), launcher.data(), command.data(), nullptr};
    pid_t launcherPid = 0;
    if (::posix_spawn(&launcherPid, shell.c_str(), setup.actions(), setup.attributes(), arguments,
                      environ) != 0)
        return false;
    int status = 0;
    while (::waitpid(launcherPid, &status, 0) < 0) {
        if (errno != EINTR)
            return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Qt starts a detached program in a session of its own through a
// short-lived intermediate process, so no zombie is left either.
bool ShellProgramStarter::startProgramDetached(const std::vector<std::string>& arguments) {
    if (arguments.empty())
        return false;
    QStringList rest;
    for (std::size_t i = 1; i < arguments.size(); ++i)
        rest.push_back(toQString(arguments[i]));
    QProcess process;
    process.setProgram(toQString(arguments.front()));
    process.setArguments(rest);
    process.setStandardInputFile(QProcess::nullDevice());
    return process.startDetached();
}

} // namespace tally
