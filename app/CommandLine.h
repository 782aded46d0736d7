#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tally {

// The program's command line, read before any application object exists so
// that nothing here needs a display. The toolkit's own options (-platform,
// --style=fusion, ...) are accepted and left in place for the application.
struct CommandLine {
    enum class Action {
        Bar,       // the toolbar on the desktop
        Headless,  // the same monitor without a window
        Check,     // report the settings file's problems and end
        Autostart, // "--autostart on|off", carried out by AutostartCommand
        Help,
        Version,
        Usage,        // the command line is wrong: usage on standard error, exit 2
        History,      // "--history": the checks kept, to standard output
        Outages,      // "--outages"
        Availability, // "--availability YYYY-MM [--pdf FILE]"
        Acknowledge,  // "--ack NAME": tells the running program, carried out by AcknowledgeCommand
    };

    // What the history's actions are asked for, as given; the history
    // checks the dates and the format.
    struct HistoryOptions {
        std::optional<std::string> since;
        std::optional<std::string> until;
        std::optional<std::string> device;
        std::optional<std::string> format;
        std::string month; // --availability
        std::optional<std::string> pdfFile;
    };

    static constexpr int kUsageExitCode = 2;
    // Scripts reading the history tell a bad argument from an unreadable
    // store (74) and from success.
    static constexpr int kHistoryUsageExitCode = 1;
    static constexpr std::string_view kUsage =
        "usage: tallylamp [--headless] [--settings FILE] [--history-file FILE]\n"
        "       tallylamp --check [FILE]\n"
        "       tallylamp --autostart on|off\n"
        "       tallylamp --history [--since YYYY-MM-DD] [--until YYYY-MM-DD]\n"
        "                 [--device NAME] [--format csv|json] [--history-file FILE]\n"
        "       tallylamp --outages [the same options]\n"
        "       tallylamp --availability YYYY-MM [--pdf FILE] [--device NAME]\n"
        "                 [--format csv|json] [--history-file FILE]\n"
        "       tallylamp --ack NAME\n"
        "       tallylamp --help | --version\n";

    Action action = Action::Bar;
    std::optional<std::string> settingsFile; // --settings FILE, or the file --check names
    std::optional<std::string> historyFile;  // --history-file FILE
    bool autostartOn = false;                // "--autostart on"
    std::string ackDevice;                   // "--ack NAME"
    bool platformChosen = false;             // the toolkit's -platform or -display
    HistoryOptions history;
    bool historyAsked = false; // one of the history's actions was named
    std::string error;         // why the command line is wrong

    // Exit status for a wrong command line.
    int usageExitCode() const { return historyAsked ? kHistoryUsageExitCode : kUsageExitCode; }

    // arguments: those after the program name, as bytes; names and values
    // come back exactly as given, whatever their encoding.
    static CommandLine parse(const std::vector<std::string>& arguments);

    // "tallylamp 2.22"
    static std::string versionText();
    // The usage followed by what each option does.
    static std::string helpText();
};

} // namespace tally
