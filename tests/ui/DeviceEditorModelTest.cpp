/*
 * Drives the device editor model against an in-memory settings harness, without any widgets.
 * EditorFixture wires one DeviceEditor to the harness's device list, settings, file, recorded UI,
 * log, dialog host and clock. openWith reloads the list, opens the editor and then clears the
 * recorded calls. Each test selects grid rows, fills the form through enter, and accepts, moves,
 * deletes or finishes with ok or cancel. It then compares grid cells, count labels, the device
 * list, the recorded call sequence and file writes. QuietEditorFixture adds Via links and
 * maintenance windows at a fixed clock time, to cover loop refusal, renames, deletions and
 * maintenance ends.
 */
#include "core/MaintenanceWindow.h"
#include "core/Settings.h"
#include "fakes/RecordingDialogHost.h"
#include "fakes/SettingsFileHarness.h"
#include "ui/models/DeviceEditor.h"

#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tally {
namespace {

using test::RecordingDialogHost;
using test::SettingsFileHarness;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// Gathers each line's text in list order, so that a whole list can be matched in one
// ElementsAreArray.
std::vector<std::string> texts(const DeviceList& devices) {
    std::vector<std::string> result;
    for (const DeviceLine& line : devices.entries())
        result.push_back(line.text());
    return result;
}

// An editor over a settings file in memory; the main window's part is recorded
// in the same list as the message boxes and the check timer.
struct EditorFixture : ::testing::Test {
    // Members are built in declaration order, so the harness exists before host and editor take
    // references into it.
    SettingsFileHarness harness;
    // The host records into the same call list as harness.ui, so dialog-host calls and message
    // boxes interleave in the order they happened.
    RecordingDialogHost host{harness.ui.calls};
    DeviceEditor editor{harness.devices, harness.settings, harness.file,
                        harness.ui,      harness.log,      host,
                        harness.clock};

    void openWith(const std::vector<std::string>& lines) {
        harness.devices.clear();
        for (const std::string& line : lines)
            harness.devices.append(DeviceLine(line));
        editor.open();
        // Clearing after open leaves only the calls made by the test's own actions to be matched.
        harness.ui.calls.clear();
    }
    std::vector<std::string> names() const {
        std::vector<std::string> result;
        // Grid rows are 1-based, and column 0 holds the name.
        for (int r = 1; r <= editor.grid().rowCount(); ++r)
            result.push_back(editor.grid().row(r)[0]);
        return result;
    }
    // As the dialog does: the controls' values stored as one form.
    template <typename Change> void enter(Change change) {
        // Starts from the form the fields already hold, so any field the change leaves alone keeps
        // its earlier value rather than a default.
        DeviceForm form = editor.fields().form();
        change(form);
        editor.fields().store(form);
    }
};

// Five seven-field lines whose names run A to E; each one shows as an ordinary row of height 15.
const std::vector<std::string> kFive = {
    "A,10.0.0.1,Yes,None,\\\\A,No,00:00(-------)", "B,10.0.0.2,No,None,\\\\B,No,00:00(-------)",
    "C,10.0.0.3,No,None,\\\\C,No,00:00(-------)", "D,10.0.0.4,No,None,\\\\D,No,00:00(-------)",
    "E,10.0.0.5,No,None,\\\\E,No,00:00(-------)"};

TEST_F(EditorFixture, OpeningFillsTheGridFromTheList) {
    struct Case {
        std::vector<std::string> lines;
        int rows;
        std::string label;
        DeviceGrid::Row firstRow;
        int firstHeight;
    };
    // An empty list still shows one blank row labelled "1/999". A gap shows a space in all seven
    // cells, at height 5. A line with eight fields keeps "t" as its seventh cell.
    const std::vector<Case> cases = {
        {{}, 1, "1/999", {}, 15},
        {{"web,10.0.0.9,Yes,%>90,\\\\web\\c,Yes,03:30(M-W-F--)"},
         1,
         "1/999",
         {"web", "10.0.0.9", "Yes", "%>90", "\\\\web\\c", "Yes", "03:30(M-W-F--)"},
         15},
        // Empty fields are marked used with a space; a short line leaves the rest empty.
        {{"short,host,,None"}, 1, "1/999", {"short", "host", " ", "None", "", "", ""}, 15},
        {kFive, 5, "5/999", {"A", "10.0.0.1", "Yes", "None", "\\\\A", "No", "00:00(-------)"}, 15},
        {{DeviceLine::kGapText, "x,y,No,None,p,No,t,surplus"},
         2,
         "2/999",
         {" ", " ", " ", " ", " ", " ", " "},
         5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        openWith(c.lines);
        EXPECT_EQ(editor.grid().rowCount(), c.rows);
        EXPECT_EQ(editor.grid().countLabel(), c.label);
        EXPECT_EQ(editor.grid().row(1), c.firstRow);
        EXPECT_EQ(editor.grid().rowHeight(1), c.firstHeight);
    }
    // This runs after the loop, so the grid still holds the last case: the gap, then the line
    // whose surplus eighth field was dropped.
    EXPECT_EQ(editor.grid().row(2)[6], "t") << "fields past the seventh are dropped";
    // Opening writes this line to the log; the cleared call list does not record it.
    EXPECT_THAT(harness.log.lines().back(), HasSubstr(":> EDIT DEVICES: Window Active."));
}

TEST_F(EditorFixture, OkWithoutChangesRewritesTheListWithSpacesAndAsksNothing) {
    struct Case {
        const char* name;
        std::vector<std::string> before;
        std::vector<std::string> after;
        std::vector<std::string> calls;
    };
    // clang-format off
    const std::vector<Case> cases = {
        // The empty grid empties the list; the bar follows the empty list.
        {"empty list", {}, {}, {"rebuild bar"}},
        {"empty fields and a gap", {"a,b,,None,,No,", DeviceLine::kGapText}, {"a,b, ,None, ,No, ", " , , , , , , "}, {}},
        {"a line of one field", {"short"}, {"short,,,,,,"}, {}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openWith(c.before);
        editor.ok();
        EXPECT_THAT(texts(harness.devices), ElementsAreArray(c.after));
        EXPECT_THAT(harness.ui.calls, ElementsAreArray(c.calls));
        // Neither the unchanged lists nor the emptied one reach the file.
        EXPECT_EQ(harness.files.writes, 0);
    }
    // A gap written back as spaces reloads as a gap, so repeated ok passes keep it one.
    EXPECT_TRUE(DeviceLine(" , , , , , , ").isGap()) << "a reloaded gap stays a gap";
}

TEST_F(EditorFixture, AddGapGoesDirectlyBelowTheSelectedRow) {
    openWith(kFive);
    // Selecting grid row 2 (B) puts the gap at row 3; that is 0-based index 2 in the list after
    // ok.
    editor.grid().select(2);
    editor.addGap();
    EXPECT_THAT(names(), ElementsAre("A", "B", " ", "C", "D", "E"));
    // A gap row has spaces in its first five cells and leaves the last two empty.
    EXPECT_EQ(editor.grid().row(3), (DeviceGrid::Row{" ", " ", " ", " ", " ", "", ""}));
    EXPECT_EQ(editor.grid().selectedRow(), 3);
    EXPECT_EQ(editor.grid().rowHeight(3), 5);
    EXPECT_EQ(editor.grid().rowHeight(4), 15);
    // After an edit the label changes from the "n/999" form shown on opening to "Total Items: n".
    EXPECT_EQ(editor.grid().countLabel(), "Total Items: 6");
    EXPECT_TRUE(editor.changed());
    editor.ok();
    EXPECT_EQ(harness.devices.at(2).text(), DeviceLine::kGapText);
}

TEST_F(EditorFixture, AddDeviceLandsBelowTheSelectedRow) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        int selected;
        std::vector<std::string> names;
        int newRow;
    };
    // With an empty list, row 1 is the blank row, and the new device takes its place instead of
    // adding a second row.
    const std::vector<Case> cases = {
        {"below the last row", kFive, 5, {"A", "B", "C", "D", "E", "new"}, 6},
        {"below a middle row", kFive, 2, {"A", "B", "new", "C", "D", "E"}, 3},
        {"into an empty list", {}, 1, {"new"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openWith(c.lines);
        editor.grid().select(c.selected);
        ASSERT_TRUE(editor.addDevice());
        EXPECT_EQ(editor.dialogTitle(), "Add Device");
        enter([](DeviceForm& form) { form.name = "new"; });
        editor.acceptDevice();
        EXPECT_THAT(names(), ElementsAreArray(c.names));
        EXPECT_EQ(editor.grid().selectedRow(), c.newRow);
        // After an accepted device the label is back in the "n/999" form, for example "6/999" for
        // kFive plus one.
        EXPECT_EQ(editor.grid().countLabel(), std::to_string(c.names.size()) + "/999");
    }
}

// Names hold spaces between words, as the sample's do and the settings check
// accepts; spaces around a name go, so a name never reads as a gap.
TEST_F(EditorFixture, ANameKeepsItsInnerSpacesAndLosesTheOuterOnes) {
    openWith({});
    ASSERT_TRUE(editor.addDevice());
    // Two leading spaces and one trailing space are trimmed; the two inner spaces stay.
    enter([](DeviceForm& form) { form.name = "  Back office printer "; });
    editor.acceptDevice();
    EXPECT_EQ(editor.grid().row(1)[0], "Back office printer");
}

TEST_F(EditorFixture, DeviceDialogStartsFromItsPreviousUse) {
    openWith({});
    ASSERT_TRUE(editor.addDevice());
    // Accepting without any change writes the form's starting values. Its Space Check cell comes
    // out empty rather than "None".
    editor.acceptDevice();
    EXPECT_EQ(editor.grid().row(1), (DeviceGrid::Row{"localhost", "127.0.0.1", "No", "", "\\\\",
                                                     "No", "00:00(-------)"}));
}

TEST_F(EditorFixture, SpaceCheckLoadsAndWritesBack) {
    struct Case {
        std::string stored;
        DeviceForm::DiskCheck check;
        std::int64_t shown;
        DeviceForm::Unit unit;
        std::string written;
    };
    using D = DeviceForm::DiskCheck;
    using U = DeviceForm::Unit;
    // Free space above 1024 MB shows in whole gigabytes, rounded down, and 1024 itself stays in
    // megabytes. So 2048 shows as 2 GB, while 1025 shows as 1 GB and is written back as 1 × 1024 =
    // "mb<1024". A percent check leaves the unit at megabytes, and None shows 0.
    const std::vector<Case> cases = {
        {"mb<2048", D::FreeSpace, 2, U::Gigabytes, "mb<2048"},
        {"mb<1024", D::FreeSpace, 1024, U::Megabytes, "mb<1024"},
        {"mb<1025", D::FreeSpace, 1, U::Gigabytes, "mb<1024"},
        {"%>90", D::Percent, 90, U::Megabytes, "%>90"},
        {"None", D::None, 0, U::Megabytes, "None"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        openWith({"dev,10.1.1.1,No," + c.stored + ",\\\\dev,No,00:00(-------)"});
        // Resets the form before each case, so no unit or number carries over from the previous
        // stored check.
        editor.fields().store(DeviceForm{});
        ASSERT_TRUE(editor.editDevice());
        EXPECT_EQ(editor.dialogTitle(), "Edit Device");
        const DeviceForm& f = editor.fields().form();
        EXPECT_EQ(f.diskCheck, c.check);
        // The shown number is read from percent for a percent check and from freeSpace otherwise.
        EXPECT_EQ(c.check == D::Percent ? f.percent : f.freeSpace, c.shown);
        EXPECT_EQ(f.unit, c.unit);
        editor.acceptDevice();
        EXPECT_EQ(editor.grid().row(1)[3], c.written);
    }
}

TEST(DeviceFormTest, FreeSpaceNumberFitsTheUnitsLimitAndStep) {
    using U = DeviceForm::Unit;
    struct Case {
        U unit;
        std::int64_t typed;
        std::int64_t kept;
        int step;
    };
    // The kept number times the unit's megabytes must fit in ten digits. For gigabytes that is
    // 9,999,999,999 / 1024 rounded down, 9,765,624, or 9,999,998,976 MB. Megabytes step by 10 and
    // gigabytes by 1.
    const Case cases[] = {
        {U::Megabytes, 9'999'999'999, 9'999'999'999, 10},
        {U::Gigabytes, 9'999'999'999, 9'765'624, 1}, // its megabytes still fit ten digits
        {U::Gigabytes, 3, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(DeviceForm::freeSpaceIn(c.unit, c.typed), c.kept);
        EXPECT_LE(c.kept * (c.unit == U::Gigabytes ? 1024 : 1), 9'999'999'999);
        EXPECT_EQ(DeviceForm::freeSpaceStep(c.unit), c.step);
    }
}

TEST_F(EditorFixture, AnUnknownSpaceCheckKeepsTheDialogsChoice) {
    // The line holds "odd" as its check and only six fields.
    openWith({"dev,10.1.1.1,No,odd,\\\\dev,No,"});
    enter([](DeviceForm& form) {
        form.diskCheck = DeviceForm::DiskCheck::Percent;
        form.percent = 40;
    });
    // An unreadable check leaves the form's disk check and percent as enter stored them.
    ASSERT_TRUE(editor.editDevice());
    EXPECT_EQ(editor.fields().form().diskCheck, DeviceForm::DiskCheck::Percent);
    EXPECT_EQ(editor.fields().form().percent, 40);
}

TEST_F(EditorFixture, RebootScheduleLoadsAndWritesBack) {
    // Seven day letters follow the time, with a dash for each day off. "M-W-F--" marks indexes 0,
    // 2 and 4.
    openWith({"srv,10.1.1.2,Yes,None,\\\\srv,Yes,03:30(M-W-F--)"});
    ASSERT_TRUE(editor.editDevice());
    const DeviceForm& f = editor.fields().form();
    EXPECT_EQ(f.hour, "03");
    EXPECT_EQ(f.minute, "30");
    EXPECT_THAT(f.days, ElementsAre(true, false, true, false, true, false, false));
    EXPECT_TRUE(f.rebootable);
    EXPECT_TRUE(f.alarmed);
    enter([](DeviceForm& form) {
        // A one-digit hour is padded back to two digits, and days[6] fills the last letter
        // position.
        form.hour = "7"; // as a single typed digit
        form.days[6] = true;
    });
    editor.acceptDevice();
    EXPECT_EQ(editor.grid().row(1)[6], "07:30(M-W-F-S)");
    editor.ok();
    EXPECT_EQ(harness.devices.at(0).text(), "srv,10.1.1.2,Yes,None,\\\\srv,Yes,07:30(M-W-F-S)");
}

TEST_F(EditorFixture, MovesAtTheEndsChangeOnlyTheMark) {
    struct Case {
        const char* name;
        int selected;
        bool up;
        std::vector<std::string> names;
        int selectedAfter;
    };
    const std::vector<Case> cases = {
        {"first row up", 1, true, {"A", "B", "C", "D", "E"}, 1},
        {"last row down", 5, false, {"A", "B", "C", "D", "E"}, 5},
        {"middle row up", 3, true, {"A", "C", "B", "D", "E"}, 2},
        {"middle row down", 3, false, {"A", "B", "D", "C", "E"}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openWith(kFive);
        // Cancel clears the changed mark, so changed() afterwards shows that the move alone set
        // it, even at an end where no row moves.
        editor.cancel();
        editor.grid().select(c.selected);
        // A move at either end leaves the rows and the selection in place. In the middle, the row
        // swaps with its neighbour and the selection follows it.
        c.up ? editor.moveUp() : editor.moveDown();
        EXPECT_THAT(names(), ElementsAreArray(c.names));
        EXPECT_EQ(editor.grid().selectedRow(), c.selectedAfter);
        EXPECT_TRUE(editor.changed());
    }
}

TEST_F(EditorFixture, DeleteRemovesTheRowOrEmptiesTheLastOne) {
    openWith({"A,h,No,None,p,No,", "B,h,No,None,p,No,"});
    editor.grid().select(2);
    editor.deleteDevice();
    EXPECT_THAT(names(), ElementsAre("A"));
    EXPECT_EQ(editor.grid().countLabel(), "Total Items: 1");
    // Deleting the only remaining row blanks it instead of removing it, so one row remains and the
    // label still counts 1.
    editor.deleteDevice();
    EXPECT_TRUE(editor.grid().isBlank());
    EXPECT_EQ(editor.grid().countLabel(), "Total Items: 1");
    // An emptied grid empties the list on ok without asking the save question.
    editor.ok();
    EXPECT_TRUE(harness.devices.empty());
    EXPECT_TRUE(editor.changed()) << "an emptied grid leaves the mark alone";
}

TEST_F(EditorFixture, EditOnAGapOpensNothing) {
    openWith({DeviceLine::kGapText});
    const DeviceForm before = editor.fields().form();
    // A gap offers nothing to edit, so editDevice returns false and the form keeps its earlier
    // name.
    EXPECT_FALSE(editor.editDevice());
    EXPECT_EQ(editor.fields().form().name, before.name);
}

TEST_F(EditorFixture, TheThousandthEntryIsRefused) {
    // The list opens one short of kCapacity. One added device then fills the grid to 999 rows with
    // no warning.
    openWith(std::vector<std::string>(DeviceList::kCapacity - 1, "d,10.0.0.1,No,None,p,No,"));
    ASSERT_TRUE(editor.addDevice());
    editor.acceptDevice();
    EXPECT_EQ(editor.grid().rowCount(), 999);
    EXPECT_THAT(harness.ui.calls, IsEmpty());

    // Once the grid is full, both adding a device and adding a gap are refused, each with one
    // warning and no new row.
    EXPECT_FALSE(editor.addDevice());
    editor.addGap();
    EXPECT_EQ(editor.grid().rowCount(), 999);
    EXPECT_THAT(harness.ui.calls, ElementsAre(std::string("warning: ") + DeviceEditor::kFullText,
                                              std::string("warning: ") + DeviceEditor::kFullText));
}

TEST_F(EditorFixture, SaveQuestionDecidesWhatFollows) {
    struct Case {
        const char* name;
        bool answer;
        std::vector<std::string> calls;
        int writes;
    };
    const std::vector<Case> cases = {
        {"saved",
         true,
         {"confirm: Do you wish to save changes now?", "rebuild bar", "timer stop", "settings read",
          "timer start", "start check cycle"},
         1},
        {"not saved",
         false,
         {"confirm: Do you wish to save changes now?", "rebuild bar", "start check cycle"},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The harness lives across loop iterations, so the stored files and the write count are
        // reset for each case.
        harness.files.files.clear();
        harness.files.writes = 0;
        openWith(kFive);
        harness.ui.confirmAnswer = c.answer;
        // No row was selected, so the delete takes the first row, A.
        editor.deleteDevice();
        editor.ok();
        // A yes answer stops the check timer, saves and rereads the settings, and restarts the
        // timer before the check cycle starts. A no answer goes straight from the bar rebuild to
        // the check cycle.
        EXPECT_THAT(harness.ui.calls, ElementsAreArray(c.calls));
        EXPECT_EQ(harness.files.writes, c.writes);
        EXPECT_EQ(harness.devices.size(), 4u) << "the edited list is in force either way";
        EXPECT_EQ(harness.devices.checkableIndexes(), (std::vector<int>{0, 1, 2, 3}));
        // Both answers apply the edit and clear the mark; only the file write depends on the
        // answer.
        EXPECT_FALSE(editor.changed());
        if (c.answer) {
            EXPECT_THAT(harness.writtenFile(),
                        HasSubstr("\r\nDevice=B,10.0.0.2,No,None,\\\\B,No,"));
        }
    }
}

TEST_F(EditorFixture, AFailedSaveKeepsTheEditedList) {
    openWith(kFive);
    // An older settings file is stored first, and every write then fails with the given error.
    harness.putFile(std::string(SettingsFile::kHeader) + "\r\nDevice=old,10.9.9.9,No,,,No,\r\n");
    harness.files.writeError = "No space left on device";
    editor.deleteDevice();
    editor.ok();
    // The failed write still leaves the edited list in force, with B first and the check cycle
    // started again.
    EXPECT_EQ(harness.devices.size(), 4u);
    EXPECT_EQ(harness.devices.at(0).name(), "B");
    EXPECT_THAT(harness.ui.calls, ::testing::Contains("start check cycle"));
}

} // namespace
} // namespace tally

namespace tally {
namespace {

// Five devices, A to E, with routes and maintenance windows; the clock at
// 2000-01-01 14:05.
struct QuietEditorFixture : EditorFixture {
    void SetUp() override {
        harness.clock.setTime(14, 5, 0);
        // Links are pairs of device and the device it is reached through. Ghost is not in the list
        // and is reached through A.
        harness.settings.via = {{"B", "A"}, {"C", "B"}, {"E", "C"}, {"Ghost", "A"}};
        std::string problem;
        // A repeats daily. C's one-off ends the next morning, D's had already ended the day
        // before, and Ghost's ends at the coming midnight.
        for (const char* line : {"A,22:00-23:00(MTWTFSS)", "C,until 2000-01-02 08:00",
                                 "D,until 1999-12-31 08:00", "Ghost,until 2000-01-02 00:00"})
            harness.settings.maintenance.push_back(*MaintenanceWindow::parse(line, problem));
        openWith(kFive);
    }
    // Reads the Via cell of every grid row, in row order.
    std::vector<std::string> viaCells() const {
        std::vector<std::string> cells;
        for (int r = 1; r <= editor.grid().rowCount(); ++r)
            cells.push_back(editor.grid().row(r)[DeviceGrid::kViaColumn]);
        return cells;
    }
    // The maintenance windows as text, in the order the settings hold them.
    std::vector<std::string> windowTexts() const {
        std::vector<std::string> lines;
        for (const MaintenanceWindow& window : harness.settings.maintenance)
            lines.push_back(window.text());
        return lines;
    }
    // Selects the row, requires the edit dialog to open, then applies the change to the form.
    void edit(int row, const std::function<void(DeviceForm&)>& change) {
        editor.grid().select(row);
        ASSERT_TRUE(editor.editDevice());
        enter(change);
    }
};

TEST_F(QuietEditorFixture, TheGridShowsEachDevicesViaAndAnUnchangedListKeepsTheLines) {
    EXPECT_STREQ(DeviceGrid::kTitles[DeviceGrid::kViaColumn], "Via");
    // A, D and E's source C map onto rows 1, 4 and 5: A and D have no link, B goes through A, C
    // through B, and E through C.
    EXPECT_THAT(viaCells(), ElementsAre("", "A", "B", "", "C"));
    // Only a one-off window still in force shows.
    EXPECT_EQ(editor.grid().unseen(3).maintenanceEnd, "2000-01-02 08:00");
    // D's ended one-off shows no end, while C's window still in force does.
    EXPECT_EQ(editor.grid().unseen(4).maintenanceEnd, "");
    const std::vector<ViaLink> via = harness.settings.via;
    const std::vector<std::string> windows = windowTexts();
    editor.grid().select(2);
    ASSERT_TRUE(editor.editDevice());
    // B's choices are every other device in the list; Ghost, which is not in the list, is not
    // offered.
    EXPECT_THAT(editor.viaChoices(), ElementsAre("A", "C", "D", "E"));
    EXPECT_EQ(editor.fields().form().via, "A");
    EXPECT_EQ(editor.fields().form().maintenance, DeviceForm::Maintenance::None);
    EXPECT_FALSE(editor.refusesDevice());
    editor.acceptDevice();
    editor.ok();
    EXPECT_EQ(harness.settings.via, via);
    // Accepting B unchanged and pressing ok leaves the links, including Ghost's, and every window,
    // including D's ended one, exactly as loaded.
    EXPECT_EQ(windowTexts(), windows) << "the ended one-off stays as it was";
}

TEST_F(QuietEditorFixture, AChoiceThatClosesALoopIsRefusedWithTheReason) {
    struct Refusal {
        const char* what;
        int row;
        std::string name;
        std::string via;
        std::string reason;
    };
    // The reason names the path that would close. With A through C, the existing links C->B->A
    // lead back to A. A rename onto an existing name either loops back to itself or clashes with
    // the device already reached through another.
    const Refusal cases[] = {
        {"A through C", 1, "A", "C", "a loop: A -> C -> B -> A"},
        {"E renamed D, through D", 5, "D", "D", "D -> D"},
        {"E renamed C, a second C through another", 5, "C", "A", "C is already reached through B"},
        // C renamed A: B is reached through A, and the new A through B.
        {"a rename that closes a loop", 3, "A", "B", "a loop: A -> B -> A"},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.what);
        harness.ui.calls.clear();
        edit(c.row, [&](DeviceForm& form) {
            form.name = c.name;
            form.via = c.via;
        });
        // refusesDevice raises exactly one warning, and the form is never accepted.
        EXPECT_TRUE(editor.refusesDevice());
        EXPECT_THAT(harness.ui.calls,
                    ElementsAre("warning: This Via choice is refused: " + c.reason +
                                ".\r\nA device is reached through one other device at most, "
                                "and never through itself."));
    }
    // No refused choice was accepted, so every Via cell is still as loaded.
    EXPECT_THAT(viaCells(), ElementsAre("", "A", "B", "", "C")) << "nothing taken";
}

TEST_F(QuietEditorFixture, RenamesCarryLinksAndWindowsAndDeletionsDropThem) {
    edit(1, [](DeviceForm& form) { form.name = "Alpha"; });
    ASSERT_FALSE(editor.refusesDevice());
    editor.acceptDevice();
    // Renaming A carries the rename into B's Via cell.
    EXPECT_THAT(viaCells(), ElementsAre("", "Alpha", "B", "", "C"));

    edit(4, [](DeviceForm& form) {
        form.via = "Alpha";
        form.maintenance = DeviceForm::Maintenance::Period;
        form.period = MaintenanceChoice::Period::FourHours;
    });
    ASSERT_FALSE(editor.refusesDevice());
    editor.acceptDevice();
    // Four hours from the clock's 14:05 ends the window at 18:05, on the same day.
    EXPECT_EQ(editor.grid().unseen(4).maintenanceEnd, "2000-01-01 18:05");

    editor.grid().select(3);
    editor.deleteDevice(); // C: E is no longer reached through it
    // Deleting C drops E's link through it, so E's Via cell is now empty.
    EXPECT_THAT(viaCells(), ElementsAre("", "Alpha", "Alpha", ""));

    harness.ui.confirmAnswer = true;
    editor.ok();
    // Ghost's link follows the rename too. C's own link and E's link through C are gone.
    EXPECT_EQ(harness.settings.via,
              (std::vector<ViaLink>{{"B", "Alpha"}, {"D", "Alpha"}, {"Ghost", "Alpha"}}));
    // A's daily window takes the new name, and C's window goes with C. D's ended one-off is
    // replaced, with the new window added after those kept.
    EXPECT_THAT(windowTexts(),
                ElementsAre("Alpha,22:00-23:00(MTWTFSS)", "Ghost,until 2000-01-02 00:00",
                            "D,until 2000-01-01 18:05"));
    const std::string written = harness.writtenFile();
    for (const char* line : {"\r\nVia=B,Alpha\r\n", "\r\nVia=D,Alpha\r\n",
                             "\r\nMaintenance=D,until 2000-01-01 18:05\r\n"})
        EXPECT_THAT(written, HasSubstr(line));
    EXPECT_THAT(written, Not(HasSubstr("C,until")));
}

TEST_F(QuietEditorFixture, AMaintenanceEndThatHasPassedIsRefused) {
    const auto until = [this](const char* moment) {
        // Edits row 2 each time, then clears the calls, so only refusesDevice's own warnings are
        // left to match.
        edit(2, [&](DeviceForm& form) {
            form.maintenance = DeviceForm::Maintenance::Until;
            form.maintenanceUntil = *DeviceFields::momentOf(moment);
        });
        harness.ui.calls.clear();
        return editor.refusesDevice();
    };
    // An end equal to the clock's moment counts as passed; one minute later it is accepted.
    EXPECT_TRUE(until("2000-01-01 14:05"));
    EXPECT_THAT(harness.ui.calls,
                ElementsAre(std::string("warning: ") + DeviceEditor::kMaintenancePastText));
    EXPECT_FALSE(until("2000-01-01 14:06"));
    // A new device starts without a window, ending tomorrow at 08:00 once chosen.
    ASSERT_TRUE(editor.addDevice());
    EXPECT_EQ(editor.fields().form().maintenance, DeviceForm::Maintenance::None);
    EXPECT_EQ(MaintenanceWindow::timeText(editor.fields().form().maintenanceUntil),
              "2000-01-02 08:00");
    // The new entry is not yet in the list, so all five devices are offered.
    EXPECT_THAT(editor.viaChoices(), ElementsAre("A", "B", "C", "D", "E"));
}

} // namespace
} // namespace tally
