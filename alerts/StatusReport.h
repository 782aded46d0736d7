#pragma once

#include "alerts/VendorWebSite.h"
#include "core/DeviceMarks.h"
#include "core/StatusPrinter.h"
#include "platform/Clock.h"
#include "platform/PrintedPage.h"

#include <functional>
#include <string>
#include <vector>

namespace tally {

class DeviceList;
class EventLog;
class ReportPrinter;
class TileBoard;
struct AlertState;

// The one-page device status report: every device with its address, disk
// status and ping status, laid out in device pixels of a page of about 600
// dots per inch, landscape.
class StatusReport : public StatusPrinter {
public:
    static constexpr const char* kJobTitle = "Device Status Report";
    static constexpr const char* kHeading = "TallyLamp v2.11 - Device Status Report";
    static constexpr const char* kPdfFileName = "Device Status Report.pdf";
    static constexpr const char* kMark = "\xC2\xBB"; // "»" in UTF-8, the text's encoding

    struct Row {
        std::string name;
        std::string host;
        std::string disk; // "Disk Low", "OK" or "Unknown"
        std::string ping; // "Failed", "Unreachable" or "OK"
        bool gap = false; // a spacer: name and host only, an empty row
        // Why a failed device raises no alert: "acknowledged YYYY-MM-DD HH:MM",
        // "behind NAME", "in maintenance".
        std::string note = {};

        friend bool operator==(const Row&, const Row&) = default;
    };

    struct Links {
        const DeviceList& devices;
        const TileBoard& tiles; // each tile's disk figures
        const AlertState& state;
        // The failed entries to show (see AlertDispatcher::failedDevicesForReports).
        std::function<DeviceMarks()> failedDevices;
        const Clock& clock;
        EventLog& log;
        ReportPrinter& printer;
        std::function<void()> waitWhileChecking;
        std::function<void()> processEvents;
        // "N device(s) behind NAME unreachable." lines for those failed
        // devices (see AlertDispatcher::behindLinesForReports); none if empty.
        std::function<std::string()> behindLines = {};
    };

    explicit StatusReport(Links links) : links_(std::move(links)) {}

    // Folder (ending with "/") of the settings file: the PDF goes there when
    // no printer is installed.
    void setOutputFolder(std::string folder) { outputFolder_ = std::move(folder); }
    // The web site named in the footer; by default the vendor's own.
    void setSiteName(std::string name) { siteName_ = std::move(name); }

    void printStatus() override;

    // One row per device-list entry that has a tile, gaps included; each
    // entry's verdicts are its own marks. quiet: the alert state whose
    // failed devices left out of the alerts (unreachable, acknowledged, in
    // maintenance) are shown for what they are rather than as answering.
    static std::vector<Row> rows(const DeviceList& devices, const TileBoard& tiles,
                                 const DeviceMarks& lowDisk, const DeviceMarks& failed,
                                 const AlertState* quiet = nullptr);
    // Five spaces, "hh:mm:ss", " (", "yyyy-mm-dd", ")".
    static std::string timeStamp(const LocalTime& now);
    // notes: lines printed below the rows (the behind lines).
    static PrintedPage layout(const std::vector<Row>& rows, const std::string& timeStamp,
                              const std::string& siteName, int width, int height,
                              const std::vector<std::string>& notes = {});

private:
    Links links_;
    std::string outputFolder_;
    std::string siteName_ = VendorWebSite().siteName();
};

} // namespace tally
