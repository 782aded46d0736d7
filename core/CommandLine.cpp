/*
 * Turns the arguments after the program name into one CommandLine: parse hands them to a one-use
 * Reader, which walks them left to right, taking an option's value either after "=" or from the
 * next argument. Options that pick what the program does go through chooseAction, so at most one
 * action is chosen; options that only carry values fill fields of the result. Reading stops at the
 * first error, the history options are then checked together, and any error turns the action into
 * Usage. Without an error, help wins over version, and both win over any chosen action.
 */
#include "core/CommandLine.h"

#include <algorithm>
#include <array>

namespace tally {

namespace {

// The toolkit's own options that a desktop entry or a user may pass; they
// are left to it. Each takes a value unless marked otherwise.
struct ToolkitOption {
    std::string_view name;
    bool takesValue;
};

// Matched by exact name only, so a toolkit option written as "-style=fusion" matches nothing and
// is reported as an unknown option.
constexpr std::array kToolkitOptions = {
    ToolkitOption{"-platform", true},      ToolkitOption{"-platformpluginpath", true},
    ToolkitOption{"-platformtheme", true}, ToolkitOption{"-plugin", true},
    ToolkitOption{"-display", true},       ToolkitOption{"-qwindowgeometry", true},
    ToolkitOption{"-qwindowtitle", true},  ToolkitOption{"-qwindowicon", true},
    ToolkitOption{"-style", true},         ToolkitOption{"-stylesheet", true},
    ToolkitOption{"-session", true},       ToolkitOption{"-reverse", false},
    ToolkitOption{"-widgetcount", false},
};

// Linear search over the table; nullptr when the name is not a toolkit option.
const ToolkitOption* toolkitOption(std::string_view argument) {
    const auto* found =
        std::find_if(kToolkitOptions.begin(), kToolkitOptions.end(),
                     [argument](const ToolkitOption& option) { return option.name == argument; });
    return found == kToolkitOptions.end() ? nullptr : found;
}

// Reads one argument list once, keeping a reference to the caller's vector; next_ is the index of
// the next unread argument and also moves forward when an option takes the following argument as
// its value.
class Reader {
public:
    explicit Reader(const std::vector<std::string>& arguments) : arguments_(arguments) {}

    CommandLine read() {
        // Stops at the first error, so later arguments are neither read nor reported.
        while (next_ < arguments_.size() && result_.error.empty())
            readOne(arguments_[next_++]);
        // The rules that tie options together need the whole list, so they run only after every
        // argument was read without error.
        if (result_.error.empty())
            checkHistoryOptions();
        // Any error, from either stage, makes the action Usage whatever was chosen, even when
        // --help was given.
        if (!result_.error.empty()) {
            result_.action = CommandLine::Action::Usage;
            return result_;
        }
        // Help and version answer whatever else was asked.
        if (help_)
            result_.action = CommandLine::Action::Help;
        else if (version_)
            result_.action = CommandLine::Action::Version;
        return result_;
    }

private:
    void readOne(const std::string& argument) {
        // Only a "--" option splits at its first "=": "--device=lab" gives name "--device" and
        // value "lab", "--pdf=a=b.pdf" gives value "a=b.pdf", while "-h=x" stays one name and is
        // unknown.
        const std::size_t equals = argument.find('=');
        const bool inlineValue = argument.starts_with("--") && equals != std::string::npos;
        const std::string name = inlineValue ? argument.substr(0, equals) : argument;
        std::optional<std::string> value;
        if (inlineValue)
            value = argument.substr(equals + 1);

        // Help and version only raise flags and choose no action, so they combine with any other
        // option.
        if (name == "--help" || name == "-h")
            help_ = true;
        else if (name == "--version")
            version_ = true;
        else if (name == "--headless")
            chooseAction(CommandLine::Action::Headless, name);
        else if (name == "--settings")
            readSettingsFile(name, value);
        else if (name == "--check")
            readCheck(value);
        else if (name == "--autostart")
            readAutostart(name, value);
        else if (readHistoryOption(name, value))
            return;
        else if (const ToolkitOption* option = toolkitOption(name))
            next_ += option->takesValue && next_ < arguments_.size() ? 1U : 0U;
        else
            result_.error = argument.starts_with("-") ? "unknown option " + argument
                                                      : "unexpected argument " + argument;
        // Only --settings, --check and --autostart read an inline value themselves; any other
        // option written with "=", such as "--headless=1", fails here unless an error is already
        // set.
        if (inlineValue && value && name != "--settings" && name != "--check" &&
            name != "--autostart" && result_.error.empty())
            result_.error = "option " + name + " takes no value";
    }

    // The history's actions and options; false for any other name.
    bool readHistoryOption(const std::string& name, const std::optional<std::string>& given) {
        struct Choice {
            std::string_view name;
            CommandLine::Action action;
        };
        // --history and --outages take no value; an inline one is an error, while naming the same
        // one twice passes chooseAction.
        constexpr std::array kActions = {Choice{"--history", CommandLine::Action::History},
                                         Choice{"--outages", CommandLine::Action::Outages}};
        for (const Choice& choice : kActions) {
            if (name != choice.name)
                continue;
            // Set before chooseAction can refuse, so it is set even when the combination is
            // rejected.
            result_.historyAsked = true;
            chooseAction(choice.action, name);
            if (given && result_.error.empty())
                result_.error = "option " + name + " takes no value";
            return true;
        }
        CommandLine::HistoryOptions& history = result_.history;
        if (name == "--availability") {
            result_.historyAsked = true;
            chooseAction(CommandLine::Action::Availability, name);
            // A repeated --availability passes chooseAction and its last month wins; on a missing
            // or empty month the field keeps its old value and valued has set the error.
            if (const auto month = valued(name, given, "a month (YYYY-MM)"))
                history.month = *month;
            return true;
        }
        // Each option points at the field it fills, so a second occurrence shows as the field
        // already holding a value.
        const std::array<std::pair<std::string_view, std::optional<std::string>*>, 6> kValued = {{
            {"--since", &history.since},
            {"--until", &history.until},
            {"--device", &history.device},
            {"--format", &history.format},
            {"--pdf", &history.pdfFile},
            {"--history-file", &result_.historyFile},
        }};
        for (const auto& [option, field] : kValued) {
            if (name != option)
                continue;
            // Refused even when both values are equal.
            if (*field) {
                result_.error = name + " is given twice";
                return true;
            }
            *field = valued(name, given, "a value");
            return true;
        }
        return false;
    }

    // An empty value is refused, and so is a next argument beginning with "--": "--device --format
    // csv" reports that --device needs a value rather than taking "--format" as a device. An
    // inline value is taken as written, so "--device=--x" is accepted.
    std::optional<std::string> valued(const std::string& name,
                                      const std::optional<std::string>& given, const char* what) {
        auto value = valueOf(given);
        if (!value || value->empty() || (!given && value->starts_with("--"))) {
            result_.error = name + " needs " + what;
            return std::nullopt;
        }
        return value;
    }

    // The filters belong to the history's actions, the PDF to the
    // availability.
    void checkHistoryOptions() {
        const CommandLine::HistoryOptions& history = result_.history;
        // The four filters; the month and the PDF file are checked separately below.
        const bool filters = history.since || history.until || history.device || history.format;
        const bool reading = action_ == CommandLine::Action::History ||
                             action_ == CommandLine::Action::Outages ||
                             action_ == CommandLine::Action::Availability;
        // Only the first broken rule is reported, in this order.
        if (filters && !reading) {
            result_.historyAsked = true;
            result_.error = "--since, --until, --device and --format go with --history, "
                            "--outages or --availability";
        } else if (history.pdfFile && action_ != CommandLine::Action::Availability) {
            result_.historyAsked = true;
            result_.error = "--pdf goes with --availability";
        } else if (action_ == CommandLine::Action::Availability &&
                   (history.since || history.until)) {
            result_.error = "--availability takes a month, not --since or --until";
        }
    }

    // The first action chosen sticks: Bar means none yet, and repeating the same action is
    // allowed, but a different one is an error naming the earlier option, e.g. "--headless
    // --check" gives "--check cannot be combined with --headless".
    void chooseAction(CommandLine::Action action, const std::string& name) {
        if (action_ != CommandLine::Action::Bar && action_ != action) {
            result_.error = name + " cannot be combined with " + actionName_;
            return;
        }
        action_ = action;
        actionName_ = name;
        result_.action = action;
    }

    // The value after the option, or the one given with "=".
    std::optional<std::string> valueOf(std::optional<std::string> given) {
        if (given)
            return given;
        if (next_ < arguments_.size())
            return arguments_[next_++];
        return std::nullopt;
    }

    void readSettingsFile(const std::string& name, const std::optional<std::string>& given) {
        const auto file = valueOf(given);
        // Because valueOf takes any next argument, "--settings --check" uses "--check" as the file
        // name.
        if (!file || file->empty()) {
            result_.error = name + " needs a file name";
            return;
        }
        setFile(*file);
    }

    // --check both chooses an action and sets the file, so a file given with it and one given with
    // --settings fill the same settingsFile and must agree.
    void readCheck(const std::optional<std::string>& given) {
        chooseAction(CommandLine::Action::Check, "--check");
        // The file is optional: a following argument that is no option.
        if (given)
            setFile(*given);
        else if (next_ < arguments_.size() && !arguments_[next_].starts_with("-"))
            setFile(arguments_[next_++]);
    }

    void readAutostart(const std::string& name, const std::optional<std::string>& given) {
        chooseAction(CommandLine::Action::Autostart, name);
        // Only the separate-argument form is accepted, so "--autostart=on" is an error.
        if (given) {
            result_.error = name + " takes on or off as the next argument";
            return;
        }
        const auto value = valueOf(given);
        // Exactly "on" or "off", case included.
        if (!value || (*value != "on" && *value != "off"))
            result_.error = name + " needs on or off";
    }

    // Naming the same file twice is allowed; a different second file, e.g. "--settings a --check
    // b", is an error.
    void setFile(const std::string& file) {
        if (result_.settingsFile && *result_.settingsFile != file)
            result_.error = "more than one settings file: " + *result_.settingsFile + ", " + file;
        result_.settingsFile = file;
    }

    const std::vector<std::string>& arguments_;
    std::size_t next_ = 0;
    CommandLine result_;
    // Mirrors result_.action apart from the help, version and usage overrides at the end of read;
    // actionName_ is the option that chose it, used in the combine error.
    CommandLine::Action action_ = CommandLine::Action::Bar;
    std::string actionName_;
    bool help_ = false;
    bool version_ = false;
};

} // namespace

// A fresh Reader for each call, so parse keeps no state between calls.
CommandLine CommandLine::parse(const std::vector<std::string>& arguments) {
    return Reader(arguments).read();
}

std::string CommandLine::versionText() {
    return std::string("tallylamp ") + TALLY_VERSION;
}

// Also lists the history options, which the usage lines in kUsage do not show.
std::string CommandLine::helpText() {
    return std::string(kUsage) +
           "\n"
           "Watches network devices from a toolbar on the desktop.\n"
           "\n"
           "  --headless       run the same monitor without a window, as a service:\n"
           "                   events go to standard error, the settings file is\n"
           "                   never written, SIGHUP reads it again, SIGTERM ends it\n"
           "  --settings FILE  use FILE instead of the usual settings file\n"
           "  --check [FILE]   report every problem of the settings file (or FILE)\n"
           "                   as FILE:LINE: message; exit 0 when there is none\n"
           "  --autostart on|off  start the bar with every desktop session, or not\n"
           "  --history-file FILE  keep the history of checks in FILE instead of\n"
           "                   history.sqlite in the state folder\n"
           "  --history        print the checks kept as CSV (hourly or daily\n"
           "                   summaries where single checks are gone); exit 0, 1 for\n"
           "                   a bad argument, 74 when the history cannot be read\n"
           "  --outages        print the outages: device,host,start,end,duration_s,reason\n"
           "  --since DATE, --until DATE  only from or up to that day (YYYY-MM-DD)\n"
           "  --device NAME    only that device\n"
           "  --format csv|json  how to print (csv unless told)\n"
           "  --availability YYYY-MM  uptime, outages, longest outage and downtime\n"
           "                   of each device in that month\n"
           "  --pdf FILE       with --availability: the same as a one-page PDF\n"
           "  --help           show this text\n"
           "  --version        show the version\n";
}

} // namespace tally
