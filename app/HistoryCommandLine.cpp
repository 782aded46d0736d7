/*
 * Carries out --history, --outages and --availability. It picks the history store's path, turns
 * the command line's options into a HistoryRequest and gives HistoryCommand the links it calls
 * back through. The store is opened for reading only when HistoryCommand asks for it, and a
 * toolkit application for PDF printing is built only if the printer is asked for. The path is the
 * named file, else the first line of a choice file in the user's config home, else the state
 * folder; rememberChoice writes that file.
 */
#include "app/HistoryCommandLine.h"

#include "alerts/VendorWebSite.h"
#include "app/ProgramLocations.h"
#include "history/HistoryCommand.h"
#include "platform/Environment.h"
#include "platform/linux/LazyReportPrinter.h"
#include "platform/linux/LocalUtcOffsets.h"
#include "platform/linux/SqliteHistoryStore.h"

#include <array>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>

#include <QGuiApplication>

namespace tally {

namespace {

HistoryRequest requestOf(const CommandLine& command) {
    const CommandLine::HistoryOptions& options = command.history;
    HistoryRequest request{.kind = HistoryRequest::Kind::Checks,
                           .since = options.since,
                           .until = options.until,
                           .device = options.device,
                           .format = options.format,
                           .month = options.month,
                           .pdfFile = options.pdfFile};
    // Checks stays the kind for --history; the other two actions replace it.
    if (command.action == CommandLine::Action::Outages)
        request.kind = HistoryRequest::Kind::Outages;
    else if (command.action == CommandLine::Action::Availability)
        request.kind = HistoryRequest::Kind::Availability;
    return request;
}

// Printing needs a toolkit application for its fonts, never a display.
class OffscreenPrinting {
public:
    // The first call builds the application and the printer, and later calls return the same
    // printer; an already set QT_QPA_PLATFORM is kept.
    ReportPrinter* printer() {
        if (!application_) {
            if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
                qputenv("QT_QPA_PLATFORM", "offscreen");
            application_ = std::make_unique<QGuiApplication>(argc_, argv_.data());
            printer_ = std::make_unique<LazyReportPrinter>(ModuleLoader::programModuleFolders(),
                                                           LazyReportPrinter::kPdfOnlyFactory);
        }
        return printer_.get();
    }

private:
    // The toolkit keeps argc and argv for the application's lifetime; members are destroyed in
    // reverse order, so application_ goes before name_ and argv_.
    int argc_ = 1;
    std::string name_ = "tallylamp";
    // Points into name_, which must be declared before it.
    std::array<char*, 2> argv_{name_.data(), nullptr};
    std::unique_ptr<QGuiApplication> application_;
    std::unique_ptr<LazyReportPrinter> printer_;
};

} // namespace

namespace {

std::optional<std::string> choiceFile(const Environment& environment) {
    const auto configHome = FileLocations::configHome(environment.variable("XDG_CONFIG_HOME"),
                                                      environment.variable("HOME"));
    // With no config home there is no choice file, and path falls back to the state folder.
    if (!configHome)
        return std::nullopt;
    return *configHome + HistoryCommandLine::kChoiceFileName;
}

} // namespace

std::string HistoryCommandLine::path(const std::optional<std::string>& named,
                                     const FileLocations& folders, const Environment& environment) {
    if (named)
        return *named;
    if (const auto choice = choiceFile(environment)) {
        std::ifstream file(*choice);
        std::string line;
        // An unreadable choice file or an empty first line is skipped, not an error.
        if (file && std::getline(file, line) && !line.empty())
            return line;
    }
    return folders.stateFolder + kFileName;
}

bool HistoryCommandLine::rememberChoice(const std::string& path, const Environment& environment) {
    const auto choice = choiceFile(environment);
    // Only the first line is ever read back, so "a\nb" would be remembered as "a"; such a path is
    // refused.
    if (!choice || path.find('\n') != std::string::npos)
        return false;
    // A failure to create the folder shows up as a failed write.
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(*choice).parent_path(), ignored);
    std::ofstream file(*choice, std::ios::trunc);
    file << path << "\n";
    // True only if the stream is still good after the flush.
    return static_cast<bool>(file.flush());
}

int HistoryCommandLine::run(const CommandLine& command, const std::string& executablePath,
                            const Environment& environment, std::ostream& out,
                            std::ostream& errors) {
    // A bare executable name has an empty parent and gives "/".
    const std::string folder = std::filesystem::path(executablePath).parent_path().string() + "/";
    const std::string file = path(
        command.historyFile, ProgramLocations::forExecutable(folder, environment), environment);
    const LocalUtcOffsets zone;
    OffscreenPrinting printing;
    const HistoryCommand::Links links{
        .openStore = [&file](std::string& error) -> std::unique_ptr<HistorySource> {
            try {
                return std::make_unique<SqliteHistoryStore>(file, SqliteHistoryStore::Mode::Read);
            } catch (const SqliteError& failure) {
                error = file + ": " + failure.what();
                return nullptr;
            }
        },
        .zone = zone,
        .now = static_cast<std::int64_t>(std::time(nullptr)),
        .out = out,
        .errors = errors,
        .printer = [&printing] { return printing.printer(); },
        .siteName = VendorWebSite().siteName()};
    // HistoryCommand's result, including its usage and unreadable-store codes, is the program's
    // exit code.
    return HistoryCommand::run(requestOf(command), links);
}

} // namespace tally
