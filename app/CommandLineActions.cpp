/*
 * Carries out the command line's actions that need no display, each writing to the given output
 * and error streams and giving back an exit code, and gives back nothing when the bar or the
 * headless monitor should start instead. The settings check reads the file through the program's
 * file store, then prints every problem SettingsCheck finds. The settings path is the named file,
 * else the settings folder ProgramLocations derives from the executable's folder. missingDisplay
 * is a separate test, made before the bar is started.
 */
#include "app/CommandLineActions.h"

#include "app/AcknowledgeCommand.h"
#include "app/AutostartCommand.h"
#include "app/HistoryCommandLine.h"
#include "app/ProgramLocations.h"
#include "core/SettingsCheck.h"
#include "core/SettingsFile.h"
#include "platform/Environment.h"
#include "platform/FileStore.h"
#include "platform/PlatformServices.h"

#include <filesystem>
#include <ostream>

namespace tally {

namespace {

// Shared by an unreadable file and a file with problems, so 0 means the file was read and no
// problem was found.
constexpr int kProblemsFound = 1;

// Keeps a trailing slash: "/opt/tally/bin/tallylamp" gives "/opt/tally/bin/", and a bare
// "tallylamp" has an empty parent, which gives "/".
std::string folderOf(const std::string& executablePath) {
    return std::filesystem::path(executablePath).parent_path().string() + "/";
}

// A variable set to an empty string counts as unset, so "DISPLAY=" gives false.
bool isSet(const Environment& environment, const char* name) {
    const auto value = environment.variable(name);
    return value && !value->empty();
}

} // namespace

std::optional<int> CommandLineActions::run(const CommandLine& command,
                                           const std::string& executablePath,
                                           const Environment& environment, std::ostream& out,
                                           std::ostream& errors) {
    switch (command.action) {
    // The parser's reason comes first, then the usage; the exit code is 1 when a history action
    // was named, else 2.
    case CommandLine::Action::Usage:
        errors << "tallylamp: " << command.error << "\n" << CommandLine::kUsage;
        return command.usageExitCode();
    case CommandLine::Action::Help:
        out << CommandLine::helpText();
        return 0;
    case CommandLine::Action::Version:
        out << CommandLine::versionText() << "\n";
        return 0;
    case CommandLine::Action::Autostart:
        return AutostartCommand::run(command.autostartOn, executablePath, environment, out, errors);
    case CommandLine::Action::Acknowledge:
        return AcknowledgeCommand::run(command.ackDevice, environment, out, errors);
    case CommandLine::Action::Check:
        return checkSettings(settingsPath(command, executablePath, environment), out, errors);
    case CommandLine::Action::History:
    case CommandLine::Action::Outages:
    case CommandLine::Action::Availability:
        return HistoryCommandLine::run(command, executablePath, environment, out, errors);
    // Falling out of the switch gives nullopt, which tells the caller to build the application.
    case CommandLine::Action::Bar:
    case CommandLine::Action::Headless:
        break;
    }
    return std::nullopt;
}

int CommandLineActions::checkSettings(const std::string& path, std::ostream& out,
                                      std::ostream& errors) {
    // The store the program reads with: a FIFO or a device is refused at
    // once, never waited on or read without end.
    const FileReadResult file = makeFileStore()->readFile(path);
    // Any status but Ok, such as a missing file or a refused FIFO, is one line with the store's
    // text or "read error", and no check runs.
    if (file.status != FileReadResult::Status::Ok) {
        errors << path << ": cannot be read ("
               << (file.errorText.empty() ? "read error" : file.errorText) << ")\n";
        return kProblemsFound;
    }
    const auto problems = SettingsCheck::problems(file.content);
    for (const SettingsProblem& problem : problems)
        out << SettingsCheck::report(path, problem) << "\n";
    // For example, two problems print two lines and give 1; none prints nothing and gives 0.
    return problems.empty() ? 0 : kProblemsFound;
}

std::string CommandLineActions::settingsPath(const CommandLine& command,
                                             const std::string& executablePath,
                                             const Environment& environment) {
    // A named file is used as given, whether or not it exists.
    if (command.settingsFile)
        return *command.settingsFile;
    // The folder and file name are joined with no separator added, so the folder must already end
    // in one.
    return ProgramLocations::forExecutable(folderOf(executablePath), environment).settingsFolder +
           SettingsFile::kFileName;
}

std::optional<std::string> CommandLineActions::missingDisplay(const CommandLine& command,
                                                              const Environment& environment) {
    // A non-empty QT_QPA_PLATFORM picks the toolkit's platform just as -platform does, so either
    // lets the bar go ahead.
    if (command.platformChosen || isSet(environment, "DISPLAY") ||
        isSet(environment, "WAYLAND_DISPLAY") || isSet(environment, "QT_QPA_PLATFORM"))
        return std::nullopt;
    return "tallylamp: the bar needs a desktop session (neither DISPLAY nor WAYLAND_DISPLAY is "
           "set); to monitor without one, run tallylamp --headless";
}

} // namespace tally
