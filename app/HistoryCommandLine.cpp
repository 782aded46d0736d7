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
    if (command.action == CommandLine::Action::Outages)
        request.kind = HistoryRequest::Kind::Outages;
    else if (command.action == CommandLine::Action::Availability)
        request.kind = HistoryRequest::Kind::Availability;
    return request;
}

// Printing needs a toolkit application for its fonts, never a display.
class OffscreenPrinting {
public:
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
    int argc_ = 1;
    std::string name_ = "tallylamp";
    std::array<char*, 2> argv_{name_.data(), nullptr};
    std::unique_ptr<QGuiApplication> application_;
    std::unique_ptr<LazyReportPrinter> printer_;
};

} // namespace

std::string HistoryCommandLine::path(const CommandLine& command, const FileLocations& folders) {
    if (command.historyFile)
        return *command.historyFile;
    return folders.stateFolder + kFileName;
}

int HistoryCommandLine::run(const CommandLine& command, const std::string& executablePath,
                            const Environment& environment, std::ostream& out,
                            std::ostream& errors) {
    const std::string folder = std::filesystem::path(executablePath).parent_path().string() + "/";
    const std::string file = path(command, ProgramLocations::forExecutable(folder, environment));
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
    return HistoryCommand::run(requestOf(command), links);
}

} // namespace tally
