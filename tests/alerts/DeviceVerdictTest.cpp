#include "alerts/GatewayRequests.h"
#include "alerts/StatusReport.h"
#include "core/AlertState.h"
#include "core/DeviceList.h"
#include "fakes/FakeTileBoard.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tally {
namespace {

struct VerdictCase {
    std::string name;
    std::vector<std::string> lines;
    std::vector<std::size_t> failed; // entries that did not answer, in order of arrival
    std::vector<std::size_t> low;    // entries low on disk
    std::string sms;
    std::string email;
    std::vector<std::string> report; // "disk/ping" per entry
};

// The lists and marks as the check cycle and the disk check leave them.
AlertState cycleState(const DeviceList& devices, const VerdictCase& c) {
    AlertState state;
    const auto add = [&devices](std::string& list, DeviceMarks& marks, std::size_t index) {
        const std::string name = devices.at(index).name();
        list += (list.empty() ? "" : ", ") + name;
        marks.mark(index, name);
    };
    for (const std::size_t index : c.failed)
        add(state.failedNow, state.failedDevices, index);
    for (const std::size_t index : c.low)
        add(state.lowDiskNow, state.lowDiskDevices, index);
    return state;
}

// Every device takes the verdict its own entry earned in the cycle, in the
// e-mail, the SMS and the printed report alike, whatever the names share.
TEST(DeviceVerdictTest, EachEntryTakesItsOwnVerdict) {
    const std::vector<VerdictCase> cases = {
        {"NameInsideAnother",
         {"Mail,mail,Yes,,,No,", DeviceLine::kGapText, "Mail2,mail2,Yes,,,No,"},
         {2},
         {},
         "Mail2 (Failed)%0A",
         "Mail|mail|Unknown|OK|||||Mail2|mail2|Unknown|Failed|",
         {"OK/OK", "/", "OK/Failed"}},
        {"PrefixOfALowOne",
         {"Print,p,Yes,,,No,", "Printer,pr,Yes,mb<4,/srv,No,"},
         {},
         {1},
         "Printer (Disk Low)%0A",
         "Print|p|Unknown|OK|Printer|pr|Disk Low|OK|",
         {"OK/OK", "Disk Low/OK"}},
        {"NameAfterTheSpaceOfAnother",
         {"Web,w,Yes,,,No,", "Old Web,ow,Yes,,,No,"},
         {1},
         {},
         "Old Web (Failed)%0A",
         "Web|w|Unknown|OK|Old Web|ow|Unknown|Failed|",
         {"OK/OK", "OK/Failed"}},
        {"SameNameDifferentVerdicts",
         {"Mail,mail1,Yes,mb<4,/srv,No,", "Web,web,Yes,,,No,", "Mail,mail2,Yes,,,No,"},
         {2},
         {0},
         "Mail (Disk Low)%0AMail (Failed)%0A",
         "Mail|mail1|Disk Low|OK|Web|web|Unknown|OK|Mail|mail2|Unknown|Failed|",
         {"Disk Low/OK", "OK/OK", "OK/Failed"}},
        {"SameNameBothFailingBeforeAnother",
         {"Mail,mail1,Yes,,,No,", "Mail,mail2,Yes,,,No,", "Router,r,Yes,,,No,"},
         {0, 1, 2},
         {},
         "Mail (Failed)%0AMail (Failed)%0ARouter (Failed)%0A",
         "Mail|mail1|Unknown|Failed|Mail|mail2|Unknown|Failed|Router|r|Unknown|Failed|",
         {"OK/Failed", "OK/Failed", "OK/Failed"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceList devices;
        for (const std::string& line : c.lines)
            devices.append(DeviceLine(line));
        const AlertState state = cycleState(devices, c);
        test::FakeTileBoard tiles;
        for (std::size_t i = 0; i < devices.size(); ++i)
            tiles.disks[static_cast<int>(i)] = {devices.at(i).name(), "host", 100000, 5000};

        EXPECT_EQ(GatewayRequests::statusSmsText(devices, state), c.sms);
        EXPECT_EQ(
            GatewayRequests::statusEMailBody(devices, state, [](std::size_t) { return "5000"; }),
            c.email);
        std::vector<std::string> report;
        for (const auto& row :
             StatusReport::rows(devices, tiles, state.lowDiskDevices, state.failedDevices))
            report.push_back(row.disk + "/" + row.ping);
        EXPECT_EQ(report, c.report);
    }
}

// A list edited since the cycle: an entry that now holds another device
// takes no verdict from the one that was there.
TEST(DeviceVerdictTest, AnEditedEntryTakesNoVerdictOfItsPredecessor) {
    DeviceList devices;
    devices.append(DeviceLine("Mail,mail,Yes,,,No,"));
    AlertState state;
    state.failedNow = "Mail";
    state.failedDevices.mark(0, "Mail");
    EXPECT_EQ(GatewayRequests::statusSmsText(devices, state), "Mail (Failed)%0A");
    devices = DeviceList();
    devices.append(DeviceLine("Files,files,Yes,,,No,"));
    EXPECT_EQ(GatewayRequests::statusSmsText(devices, state), "");
}

} // namespace
} // namespace tally
