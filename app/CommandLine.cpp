/*
 * Parses the program's arguments into a CommandLine. Reader registers every entry of kOptions with
 * QCommandLineParser and parses. It then runs its checks in a fixed order, each only while no
 * error is set: unknown options, values, values after "=", the one action, the settings file, and
 * the history options. The first error turns the result into Action::Usage. Otherwise readValues
 * copies the values, and --help or --version override whatever action was chosen.
 */
#include "app/CommandLine.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include <QCommandLineParser>

namespace tally {

namespace {

using Action = CommandLine::Action;

// An option and what its value is called when it is missing; no value
// means the option takes none.
struct OptionSpec {
    const char* name;
    // Set means the option takes a value; its text completes the "--NAME needs ..." error.
    const char* needs = nullptr;
    const char* shortName = nullptr;
    bool valueAfterEquals = true; // "--name=value"; the toolkit mostly reads "-name value" only
};

// Entries marked false refuse "--platform=X" in checkFlags, while style, stylesheet and
// qmljsdebugger accept either form.
constexpr std::array kOptions = {
    OptionSpec{"help", nullptr, "h"},
    OptionSpec{"version", nullptr, "v"},
    OptionSpec{"headless"},
    OptionSpec{"settings", "a file name"},
    OptionSpec{"check"}, // the file is the one argument that is no option
    OptionSpec{"autostart", "on or off"},
    OptionSpec{"ack", "a device name"},
    OptionSpec{"history"},
    OptionSpec{"outages"},
    OptionSpec{"availability", "a month (YYYY-MM)"},
    OptionSpec{"since", "a value"},
    OptionSpec{"until", "a value"},
    OptionSpec{"device", "a value"},
    OptionSpec{"format", "a value"},
    OptionSpec{"pdf", "a value"},
    OptionSpec{"history-file", "a value"},
    // The toolkit's own options, in either spelling (-style or --style):
    // they pass here and the application object reads them.
    OptionSpec{"platform", "a value", nullptr, false},
    OptionSpec{"platformpluginpath", "a value", nullptr, false},
    OptionSpec{"platformtheme", "a value", nullptr, false},
    OptionSpec{"plugin", "a value", nullptr, false},
    OptionSpec{"display", "a value", nullptr, false},
    OptionSpec{"name", "a value", nullptr, false},
    OptionSpec{"qwindowgeometry", "a value", nullptr, false},
    OptionSpec{"geometry", "a value", nullptr, false},
    OptionSpec{"qwindowtitle", "a value", nullptr, false},
    OptionSpec{"title", "a value", nullptr, false},
    OptionSpec{"qwindowicon", "a value", nullptr, false},
    OptionSpec{"icon", "a value", nullptr, false},
    OptionSpec{"style", "a value"},
    OptionSpec{"stylesheet", "a value"},
    OptionSpec{"session", "a value", nullptr, false},
    OptionSpec{"qmljsdebugger", "a value"},
    OptionSpec{"reverse"},
    OptionSpec{"widgetcount"},
};

// The history's options, whose values are never options themselves.
constexpr std::array<std::string_view, 7> kHistoryValues = {
    "availability", "since", "until", "device", "format", "pdf", "history-file"};

// The actions, one per command line, in the order of the options' names.
const std::array<std::pair<const char*, Action>, 7> kActions = {{
    {"headless", Action::Headless},
    {"check", Action::Check},
    {"autostart", Action::Autostart},
    {"history", Action::History},
    {"outages", Action::Outages},
    {"availability", Action::Availability},
    {"ack", Action::Acknowledge},
}};

// Each argument byte is one character, so values convert back unchanged.
QString fromBytes(const std::string& text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

std::string toBytes(const QString& text) {
    // toLatin1 undoes fromBytes: each character below 256 becomes its byte again, so a file name
    // in any encoding reaches the program as typed.
    return text.toLatin1().toStdString();
}

std::string spelled(const QString& name) {
    return "--" + toBytes(name);
}

// Matches the long name or the one-letter one, so "h" finds help; an unknown name gives null,
// which every caller skips.
const OptionSpec* findOption(const QString& name) {
    const std::string wanted = toBytes(name);
    const auto* found = std::find_if(kOptions.begin(), kOptions.end(), [&](const OptionSpec& o) {
        return o.name == wanted || (o.shortName && o.shortName == wanted);
    });
    return found == kOptions.end() ? nullptr : found;
}

class Reader {
public:
    explicit Reader(const std::vector<std::string>& arguments) {
        // The parser takes the first element as the program's name, which is also why
        // optionArguments starts at index 1.
        arguments_ << QStringLiteral("tallylamp");
        for (const std::string& argument : arguments)
            arguments_ << fromBytes(argument);
        // "-platform" is one option, as the toolkit reads it, not -p -l -a ...
        parser_.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        for (const OptionSpec& spec : kOptions) {
            QStringList names{QLatin1String(spec.name)};
            if (spec.shortName)
                names.prepend(QLatin1String(spec.shortName));
            // Setting a value name is what makes the parser expect a value; options without needs
            // take none.
            QCommandLineOption option(names);
            if (spec.needs)
                option.setValueName(QStringLiteral("value"));
            parser_.addOption(option);
        }
    }

    CommandLine read() {
        // A false result is not reported yet: the checks below name most failures more exactly.
        const bool parsed = parser_.parse(arguments_);
        // Scripts reading the history get its status for any wrong argument.
        const QStringList named = parser_.optionNames();
        result_.historyAsked = std::any_of(named.begin(), named.end(), isHistoryAction);
        // readAction must run before readSettingsFiles and checkHistoryOptions, which read the
        // action it sets.
        const std::array checks = {
            &Reader::checkUnknownOptions, &Reader::checkValues,       &Reader::checkFlags,
            &Reader::readAction,          &Reader::readSettingsFiles, &Reader::checkHistoryOptions,
        };
        for (const auto check : checks) {
            if (result_.error.empty())
                (this->*check)();
        }
        // A failure none of the checks above explains is still a failure.
        if (result_.error.empty() && !parsed && !checkFileGiven_)
            result_.error = toBytes(parser_.errorText());
        if (!result_.error.empty()) {
            result_.action = Action::Usage;
            return result_;
        }
        readValues();
        // Help and version answer whatever else was asked.
        if (parser_.isSet(QStringLiteral("help")))
            result_.action = Action::Help;
        else if (parser_.isSet(QStringLiteral("version")))
            result_.action = Action::Version;
        return result_;
    }

private:
    void checkUnknownOptions() {
        const QStringList unknown = parser_.unknownOptionNames();
        if (unknown.isEmpty())
            return;
        // Named as given: "-bogus" or "--bogus".
        for (const QString& argument : optionArguments()) {
            // "-bogus=1" is reported as "unknown option -bogus"; when no argument matches, the
            // name is shown with two dashes.
            if (nameOf(argument) == unknown.first()) {
                result_.error = "unknown option " + toBytes(argument.section(u'=', 0, 0));
                return;
            }
        }
        result_.error = "unknown option " + spelled(unknown.first());
    }

    // Every value the options need: present, not empty, and no option
    // taken for one ("--device --format csv").
    void checkValues() {
        const QStringList named = parser_.optionNames();
        for (const QString& name : named) {
            const OptionSpec* option = findOption(name);
            if (!option || !option->needs)
                continue;
            const QStringList values = parser_.values(name);
            // An option named more often than it has values lacks one, as with "--device" at the
            // end of the line.
            const bool missing = named.count(name) > values.size();
            const bool emptyValue = std::any_of(values.begin(), values.end(),
                                                [](const QString& v) { return v.isEmpty(); });
            const bool historyOption = isHistoryValue(name);
            // Only the history's values are checked for a leading "--": "--device --format csv"
            // gives "--device needs a value", while other options may take such a value.
            const bool optionAsValue =
                historyOption && std::any_of(values.begin(), values.end(), [](const QString& v) {
                    return v.startsWith(QStringLiteral("--"));
                });
            // "--autostart maybe" gives "--autostart needs on or off".
            const bool wrongAutostart =
                name == QStringLiteral("autostart") && !missing &&
                std::any_of(values.begin(), values.end(), [](const QString& v) {
                    return v != QStringLiteral("on") && v != QStringLiteral("off");
                });
            if (missing || emptyValue || optionAsValue || wrongAutostart) {
                result_.error = spelled(name) + " needs " + option->needs;
                return;
            }
            // "--since A --since B" is refused as given twice; --availability is exempt from this
            // check.
            if (historyOption && name != QStringLiteral("availability") && values.size() > 1) {
                result_.error = spelled(name) + " is given twice";
                return;
            }
        }
    }

    // "--check=FILE" names the file to check; any other option that takes
    // no value is wrong with one, and so is "=" where the toolkit wants the
    // value as the next argument.
    void checkFlags() {
        for (const QString& argument : optionArguments()) {
            const qsizetype equals = argument.indexOf(u'=');
            const OptionSpec* option = findOption(nameOf(argument));
            // Arguments without "=" and unknown names are passed over; unknown ones already
            // stopped the checks in checkUnknownOptions.
            if (equals < 0 || !option)
                continue;
            // "--platform=X" stops here with "--platform takes its value as the next argument".
            if (option->needs && !option->valueAfterEquals) {
                // The toolkit would not see the value: say so rather than run without it.
                result_.error = spelled(nameOf(argument)) + " takes its value as the next argument";
                return;
            }
            if (option->needs)
                continue;
            // The parser registers check without a value, so "--check=a.conf" is taken apart here
            // and its file kept for readSettingsFiles.
            if (std::string_view(option->name) == "check") {
                checkFiles_ << argument.mid(equals + 1);
                checkFileGiven_ = true;
                continue;
            }
            // "--help=1" gives "option --help takes no value".
            result_.error = "option " + spelled(nameOf(argument)) + " takes no value";
            return;
        }
    }

    void readAction() {
        const char* chosen = nullptr;
        for (const QString& name : parser_.optionNames()) {
            for (const auto& [actionName, action] : kActions) {
                if (name != QLatin1String(actionName))
                    continue;
                // The same action twice passes, but two different ones fail: "--history --outages"
                // gives "--outages cannot be combined with --history".
                if (chosen && std::string_view(chosen) != actionName) {
                    result_.error = spelled(name) + " cannot be combined with --" + chosen;
                    return;
                }
                chosen = actionName;
                result_.action = action;
            }
        }
    }

    // The settings file comes from --settings or, with --check, from the one
    // argument that is no option; naming two different files is an error.
    void readSettingsFiles() {
        const QStringList positional = parser_.positionalArguments();
        // Only with --check may an argument stand alone.
        if (result_.action == Action::Check)
            checkFiles_ << positional;
        else if (!positional.isEmpty()) {
            result_.error = "unexpected argument " + toBytes(positional.first());
            return;
        }
        // "--check a b" fails on "b", and so does "--check=a b".
        if (checkFiles_.size() > 1) {
            result_.error = "unexpected argument " + toBytes(checkFiles_.at(1));
            return;
        }
        QStringList files = parser_.values(QStringLiteral("settings")) + checkFiles_;
        // The same file named twice, as in "--settings a --check a", counts as one; "--settings a
        // --check b" gives "more than one settings file: a, b".
        files.removeDuplicates();
        if (files.size() > 1) {
            result_.error = "more than one settings file: " + toBytes(files.join(u", "));
            return;
        }
        if (!files.isEmpty())
            result_.settingsFile = toBytes(files.first());
    }

    // The filters belong to the history's actions, the PDF to the
    // availability.
    void checkHistoryOptions() {
        const auto given = [this](const char* name) { return parser_.isSet(QLatin1String(name)); };
        const bool filters = given("since") || given("until") || given("device") || given("format");
        const Action action = result_.action;
        const bool reading = action == Action::History || action == Action::Outages ||
                             action == Action::Availability;
        if (filters && !reading) {
            // historyAsked is set so that this wrong argument gets the history's status even
            // though no history action was chosen.
            result_.historyAsked = true;
            result_.error = "--since, --until, --device and --format go with --history, "
                            "--outages or --availability";
        } else if (given("pdf") && action != Action::Availability) {
            result_.historyAsked = true;
            result_.error = "--pdf goes with --availability";
        } else if (action == Action::Availability && (given("since") || given("until"))) {
            result_.error = "--availability takes a month, not --since or --until";
        }
    }

    void readValues() {
        const auto value = [this](const char* name) -> std::optional<std::string> {
            if (!parser_.isSet(QLatin1String(name)))
                return std::nullopt;
            // For an option given twice the parser returns the last value; checkValues already
            // refused repeats except for --availability.
            return toBytes(parser_.value(QLatin1String(name)));
        };
        CommandLine::HistoryOptions& history = result_.history;
        history.since = value("since");
        history.until = value("until");
        history.device = value("device");
        history.format = value("format");
        history.pdfFile = value("pdf");
        // Absent options leave month and ackDevice empty, and autostartOn is true only for "on".
        history.month = value("availability").value_or("");
        result_.historyFile = value("history-file");
        result_.autostartOn = value("autostart") == "on";
        result_.ackDevice = value("ack").value_or("");
        result_.platformChosen =
            parser_.isSet(QStringLiteral("platform")) || parser_.isSet(QStringLiteral("display"));
    }

    static bool isHistoryValue(const QString& name) {
        return std::find(kHistoryValues.begin(), kHistoryValues.end(), toBytes(name)) !=
               kHistoryValues.end();
    }

    static bool isHistoryAction(const QString& name) {
        return name == QStringLiteral("history") || name == QStringLiteral("outages") ||
               name == QStringLiteral("availability");
    }

    // The option's name without its dashes and value: "--since=x" is "since".
    static QString nameOf(const QString& argument) {
        // "-platform" gives "platform", and "--since=x" gives "since".
        const qsizetype dashes = argument.startsWith(QStringLiteral("--")) ? 2 : 1;
        return argument.mid(dashes).section(u'=', 0, 0);
    }

    // The arguments that name options, up to a "--" that ends them.
    QStringList optionArguments() const {
        QStringList options;
        for (qsizetype i = 1; i < arguments_.size(); ++i) {
            const QString& argument = arguments_.at(i);
            // After "--" every argument is positional, so "-x" there is not an option.
            if (argument == QStringLiteral("--"))
                break;
            // A lone "-" is too short to count and is not an option.
            if (argument.size() > 1 && argument.startsWith(u'-'))
                options << argument;
        }
        return options;
    }

    QStringList arguments_;
    QCommandLineParser parser_;
    CommandLine result_;
    QStringList checkFiles_;
    bool checkFileGiven_ = false;
};

} // namespace

CommandLine CommandLine::parse(const std::vector<std::string>& arguments) {
    return Reader(arguments).read();
}

std::string CommandLine::versionText() {
    return std::string("tallylamp ") + TALLY_VERSION;
}

std::string CommandLine::helpText() {
    // The usage line from kUsage heads the text, followed by one paragraph per option.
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
           "  --ack NAME       acknowledge the failed device NAME in the running bar or\n"
           "                   service of this user: it raises no alert until it answers\n"
           "                   again; exit 0 when done, 1 when NAME is not failing or\n"
           "                   no device has that name, 69 when no program answered\n"
           "  --history-file FILE  keep the history of checks in FILE instead of\n"
           "                   history.sqlite in the state folder\n"
           "  --history        print the checks kept as CSV (hourly or daily\n"
           "                   summaries where single checks are gone); exit 0, 1 for\n"
           "                   a bad argument, 74 when the history cannot be read\n"
           "  --outages        print the outages: device,host,start,end,duration_s,reason,\n"
           "                   acknowledged\n"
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
