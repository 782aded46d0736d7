#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tally {

// The program's command line, read before any toolkit object exists so that
// nothing here needs a display.
struct CommandLine {
    enum class Action {
        Bar,       // the toolbar on the desktop
        Headless,  // the same monitor without a window
        Check,     // report the settings file's problems and end
        Autostart, // "--autostart on|off", carried out by AutostartCommand
        Help,
        Version,
        Usage, // the command line is wrong: usage on standard error, exit 2
    };

    static constexpr int kUsageExitCode = 2;
    static constexpr std::string_view kUsage = "usage: tallylamp [--headless] [--settings FILE]\n"
                                               "       tallylamp --check [FILE]\n"
                                               "       tallylamp --autostart on|off\n"
                                               "       tallylamp --help | --version\n";

    Action action = Action::Bar;
    std::optional<std::string> settingsFile; // --settings FILE, or the file --check names
    std::string error;                       // why the command line is wrong

    // arguments: those after the program name.
    static CommandLine parse(const std::vector<std::string>& arguments);

    // "tallylamp 2.22"
    static std::string versionText();
    // The usage followed by what each option does.
    static std::string helpText();
};

} // namespace tally
