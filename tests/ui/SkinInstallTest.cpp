#include "core/EventLog.h"
#include "fakes/FakeClock.h"
#include "fakes/RecordingUi.h"
#include "fakes/TemporaryFolder.h"
#include "platform/linux/InotifyFolderChanges.h"
#include "platform/linux/LazySkinStore.h"
#include "ui/models/SkinCatalog.h"
#include "ui/models/SkinInstaller.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <utility>
#include <zip.h>

namespace tally {
namespace {

namespace fs = std::filesystem;
using Entries = std::vector<std::pair<std::string, std::string>>;

// Writes a real zip archive with libzip; names may hold folders or "..".
void writeZip(const std::string& path, const Entries& entries) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    for (const auto& [name, bytes] : entries) {
        zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        ASSERT_GE(zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8), 0) << name;
    }
    ASSERT_EQ(zip_close(archive), 0);
}

// Entries whose data is bytes zero bytes, for archives far larger unpacked
// than packed. One buffer serves every entry.
Entries zeroEntries(const std::string& prefix, int count, std::size_t bytes) {
    static std::string zeros;
    if (zeros.size() < bytes)
        zeros.assign(bytes, '\0');
    Entries entries;
    for (int i = 0; i < count; ++i)
        entries.emplace_back(prefix + std::to_string(i) + ".bmp", zeros.substr(0, bytes));
    return entries;
}

// Every entry of the skins folder that is not a zip archive: a skin folder,
// visible or hidden, or a stray file.
std::vector<std::string> allButArchives(const fs::path& skins) {
    std::vector<std::string> names;
    for (const auto& item : fs::directory_iterator(skins))
        if (const std::string name = item.path().filename().string();
            !item.is_regular_file() || !name.ends_with(".zip"))
            names.push_back(name);
    return names;
}

class SkinInstallTest : public testing::Test {
protected:
    void SetUp() override { fs::create_directories(skins()); }
    fs::path skins() const { return folder.path() / "program" / "skins"; }
    std::string skinsFolder() const { return skins().string() + "/"; }
    // One installer for the test, watching the folder as the program's does
    // and unpacking at once on this thread; returns how many archives this
    // start installed.
    int install() {
        if (!installer)
            installer.emplace(
                SkinInstaller::Links{store, ui, log}, skinsFolder(),
                [this](SkinInstaller::Work work, SkinInstaller::Done done) {
                    ++listings;
                    lastOutcomes = work();
                    done(lastOutcomes);
                },
                [this] { ++refreshes; },
                std::make_unique<InotifyFolderChanges>(skinsFolder(), clock));
        lastOutcomes.clear();
        installer->installSkins();
        return static_cast<int>(std::count_if(lastOutcomes.begin(), lastOutcomes.end(),
                                              [](const auto& o) { return o.failure.empty(); }));
    }
    std::string fileText(const fs::path& path) const {
        return folder.read(fs::relative(path, folder.path()).string());
    }
    bool logged(const std::string& part) const {
        return std::any_of(log.lines().begin(), log.lines().end(), [&part](const auto& line) {
            return line.find(part) != std::string::npos;
        });
    }

    test::TemporaryFolder folder;
    // Archives are unpacked by the program's module, as the program does.
    LazySkinStore store{{TALLY_MODULE_DIR}};
    test::RecordingUi ui;
    test::FakeClock clock;
    EventLog log{clock};
    std::optional<SkinInstaller> installer;
    SkinInstaller::Outcomes lastOutcomes;
    int refreshes = 0;
    int listings = 0; // starts that listed the folder
};

TEST_F(SkinInstallTest, OneArchiveWithFoldersIsUnpackedAndDeleted) {
    writeZip((skins() / "blue.zip").string(), {{"vOK.bmp", "ok"}, {"extra/readme.txt", "nested"}});
    EXPECT_EQ(install(), 1);
    EXPECT_EQ(fileText(skins() / "blue" / "vOK.bmp"), "ok");
    EXPECT_EQ(fileText(skins() / "blue" / "extra" / "readme.txt"), "nested");
    EXPECT_FALSE(fs::exists(skins() / "blue.zip"));
    EXPECT_EQ(ui.calls, (std::vector<std::string>{"info: blue skin has been installed!"}));
    EXPECT_EQ(refreshes, 1);
    EXPECT_TRUE(logged("SKINS: Installed blue from blue.zip"));
    EXPECT_EQ(allButArchives(skins()), std::vector<std::string>{"blue"}); // nothing left over
}

// Batches start often; the folder is listed only when something in it may
// have changed, and an archive still being copied when it was first seen is
// taken once the copy is done.
TEST_F(SkinInstallTest, TheFolderIsListedAgainOnlyAfterItChanged) {
    const fs::path whole = folder.path() / "whole.zip";
    writeZip(whole.string(), {{"vOK.bmp", "ok"}});
    const std::string bytes = folder.read("whole.zip");
    const auto copy = [&](std::size_t length) {
        std::ofstream(skins() / "blue.zip", std::ios::binary | std::ios::trunc)
            << bytes.substr(0, length);
    };
    EXPECT_EQ(install(), 0);
    EXPECT_EQ(install(), 0);
    EXPECT_EQ(listings, 1);

    copy(bytes.size() / 2); // half copied
    EXPECT_EQ(install(), 0);
    EXPECT_EQ(listings, 2);
    EXPECT_EQ(install(), 0);
    EXPECT_EQ(listings, 2);
    copy(bytes.size()); // the copy done, in place
    EXPECT_EQ(install(), 1);
    EXPECT_EQ(fileText(skins() / "blue" / "vOK.bmp"), "ok");

    install(); // sees its own unpacking
    const int settled = listings;
    EXPECT_EQ(install(), 0);
    EXPECT_EQ(listings, settled);
    // A network file system does not tell of changes made elsewhere.
    clock.ticks += InotifyFolderChanges::kListedAnywayEveryMs;
    EXPECT_EQ(install(), 0);
    EXPECT_EQ(listings, settled + 1);

    // The folder removed and made again is watched afresh.
    fs::remove_all(skins());
    fs::create_directories(skins());
    writeZip((skins() / "green.zip").string(), {{"vOK.bmp", "g"}});
    EXPECT_EQ(install(), 1);
    writeZip((skins() / "red.zip").string(), {{"vOK.bmp", "r"}});
    EXPECT_EQ(install(), 1);
}

TEST_F(SkinInstallTest, TwoArchivesGiveOneMessageAndADottedNameIsCutAtItsFirstDot) {
    writeZip((skins() / "blue.new.zip").string(), {{"vOK.bmp", "b"}});
    writeZip((skins() / "Green.ZIP").string(), {{"vOK.bmp", "g"}});
    EXPECT_EQ(install(), 2);
    EXPECT_EQ(fileText(skins() / "blue" / "vOK.bmp"), "b");
    EXPECT_EQ(fileText(skins() / "Green" / "vOK.bmp"), "g");
    EXPECT_EQ(store.zipArchiveNames(skinsFolder()), std::vector<std::string>{});
    EXPECT_EQ(ui.calls,
              (std::vector<std::string>{"info: Multiple skins have now been installed!"}));
}

TEST_F(SkinInstallTest, AnArchiveForAnExistingSkinOverwritesInPlace) {
    fs::create_directories(skins() / "blue");
    folder.write("program/skins/blue/vOK.bmp", "old");
    folder.write("program/skins/blue/vDead.bmp", "kept");
    writeZip((skins() / "blue.zip").string(), {{"vOK.bmp", "new"}});
    EXPECT_EQ(install(), 1);
    EXPECT_EQ(fileText(skins() / "blue" / "vOK.bmp"), "new");
    EXPECT_EQ(fileText(skins() / "blue" / "vDead.bmp"), "kept");
}

// A refused archive stays where it was, the log says why, and it is told
// once: later cycles leave it alone until the file changes.
TEST_F(SkinInstallTest, RefusedArchivesAreKeptAndChangeNothingOutsideTheSkinsFolder) {
    struct RefusalCase {
        const char* what;
        std::string archive;
        Entries entries; // empty with raw set: written as raw bytes
        std::string raw;
        std::string reason;
    };
    const std::vector<RefusalCase> cases = {
        {"entry climbing out",
         "evil.zip",
         {{"vOK.bmp", "x"}, {"../../escaped.txt", "x"}},
         "",
         "outside the skin folder"},
        {"absolute entry",
         "abs.zip",
         {{"/tmp/tally-escaped.txt", "x"}},
         "",
         "outside the skin folder"},
        {"not a zip", "broken.zip", {}, "this is not a zip archive at all", "not a zip archive"},
        {"empty file", "nothing.zip", {}, "", "not a zip archive"},
        {"no name before the dot", ".zip", {{"vOK.bmp", "x"}}, "", "no name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ui.calls.clear();
        const fs::path archive = skins() / c.archive;
        if (c.entries.empty())
            folder.write(fs::relative(archive, folder.path()).string(), c.raw);
        else
            writeZip(archive.string(), c.entries);
        EXPECT_EQ(install(), 0);
        ASSERT_EQ(ui.calls.size(), 1u);
        EXPECT_NE(ui.calls[0].find("error: The skin archive " + c.archive + " was not installed"),
                  std::string::npos)
            << c.what << ": " << ui.calls[0];
        EXPECT_NE(ui.calls[0].find(c.reason), std::string::npos) << c.what << ": " << ui.calls[0];
        EXPECT_TRUE(logged("SKINS: " + c.archive + " not installed, ")) << c.what;
        EXPECT_TRUE(fs::exists(archive));
        EXPECT_FALSE(fs::exists(folder.path() / "escaped.txt"));
        EXPECT_FALSE(fs::exists(folder.path() / "program" / "escaped.txt"));
        EXPECT_FALSE(fs::exists("/tmp/tally-escaped.txt"));
        // A refused archive leaves no half-made skin behind, hidden or not.
        EXPECT_EQ(allButArchives(skins()), std::vector<std::string>{});
    }
    // Every archive refused above is still there and is not told again.
    ui.calls.clear();
    EXPECT_EQ(install(), 0);
    EXPECT_EQ(ui.calls, std::vector<std::string>{});
    // Replaced by a good archive of the same name, it is installed.
    writeZip((skins() / "evil.zip").string(), {{"vOK.bmp", "fixed"}});
    EXPECT_EQ(install(), 1);
    EXPECT_EQ(fileText(skins() / "evil" / "vOK.bmp"), "fixed");
    EXPECT_FALSE(fs::exists(skins() / "evil.zip"));
}

// Zip bombs made here: refused from the sizes and the count the central
// directory gives, before a byte is unpacked (the reason names the limit,
// not a write that was stopped), and kept where they were.
TEST_F(SkinInstallTest, ArchivesOverTheLimitsAreRefusedFromTheirDirectory) {
    struct BombCase {
        const char* what;
        Entries entries;
        std::string reason;
    };
    const std::vector<BombCase> cases = {
        {"one entry of 17 MiB", zeroEntries("big", 1, 17u << 20),
         "\"big0.bmp\" unpacks to more than 16 MiB"},
        {"17 entries of 4 MiB", zeroEntries("part", 17, 4u << 20),
         "the archive unpacks to more than 64 MiB"},
        {"1001 entries", zeroEntries("tiny", 1001, 1),
         "the archive holds 1001 entries, more than the 1000 a skin may have"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ui.calls.clear();
        const fs::path archive = skins() / "bomb.zip";
        writeZip(archive.string(), c.entries);
        ASSERT_LT(fs::file_size(archive), 1u << 20) << "not a bomb";
        EXPECT_EQ(install(), 0);
        ASSERT_EQ(ui.calls.size(), 1u);
        EXPECT_NE(ui.calls[0].find(c.reason), std::string::npos) << ui.calls[0];
        EXPECT_TRUE(logged(c.reason));
        EXPECT_TRUE(fs::exists(archive));
        EXPECT_EQ(allButArchives(skins()), std::vector<std::string>{});
        fs::remove(archive);
    }
}

// Sets the uncompressed size of the archive's one entry, in its local header
// and in the central directory alike, so the archive stays consistent.
void claimSize(const fs::path& archive, std::uint32_t size) {
    std::fstream file(archive, std::ios::in | std::ios::out | std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const auto put = [&](std::size_t at) {
        for (int i = 0; i < 4; ++i)
            bytes[at + static_cast<std::size_t>(i)] = static_cast<char>((size >> (8 * i)) & 0xFF);
    };
    ASSERT_EQ(bytes.compare(0, 4, "PK\x03\x04"), 0);
    put(22);
    const std::size_t central = bytes.rfind("PK\x01\x02");
    ASSERT_NE(central, std::string::npos);
    put(central + 24);
    file.seekp(0);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A directory that understates an entry does not get it written in full:
// whatever unpacks beyond the stated size refuses the archive, and nothing
// reaches the skins folder.
TEST_F(SkinInstallTest, AnEntryLargerThanItsDirectorySaysIsNotUnpacked) {
    const fs::path archive = skins() / "liar.zip";
    writeZip(archive.string(), zeroEntries("vOK", 1, 8u << 20));
    claimSize(archive, 1000);
    EXPECT_EQ(install(), 0);
    ASSERT_EQ(ui.calls.size(), 1u);
    EXPECT_NE(ui.calls[0].find("error: The skin archive liar.zip was not installed:\r\nthe "
                               "entry \"vOK0.bmp\" unpacks to more than the archive's "
                               "directory says"),
              std::string::npos)
        << ui.calls[0];
    EXPECT_TRUE(fs::exists(archive));
    EXPECT_EQ(allButArchives(skins()), std::vector<std::string>{});
}

// The unpacking is handed to a runner (another thread in the program); a
// cycle that starts while it runs does not start a second one.
TEST_F(SkinInstallTest, NoSecondUnpackingWhileOneIsUnderWay) {
    writeZip((skins() / "blue.zip").string(), {{"vOK.bmp", "ok"}});
    std::vector<std::pair<SkinInstaller::Work, SkinInstaller::Done>> handedOver;
    SkinInstaller deferred(
        {store, ui, log}, skinsFolder(),
        [&](SkinInstaller::Work work, SkinInstaller::Done done) {
            handedOver.emplace_back(std::move(work), std::move(done));
        },
        [this] { ++refreshes; });
    deferred.installSkins();
    deferred.installSkins();
    ASSERT_EQ(handedOver.size(), 1u);
    EXPECT_TRUE(deferred.busy());
    EXPECT_TRUE(fs::exists(skins() / "blue.zip")); // nothing done on this thread
    EXPECT_EQ(ui.calls, std::vector<std::string>{});
    auto& [work, done] = handedOver.front();
    done(work());
    EXPECT_FALSE(deferred.busy());
    EXPECT_EQ(fileText(skins() / "blue" / "vOK.bmp"), "ok");
    EXPECT_EQ(ui.calls, (std::vector<std::string>{"info: blue skin has been installed!"}));
    EXPECT_EQ(refreshes, 1);
}

TEST_F(SkinInstallTest, EmptyZipArchiveIsRefused) {
    // An archive of no entries: just the end-of-directory record.
    folder.write("program/skins/hollow.zip", std::string("PK\x05\x06", 4) + std::string(18, '\0'));
    EXPECT_EQ(install(), 0);
    ASSERT_EQ(ui.calls.size(), 1u);
    EXPECT_EQ(ui.calls[0].rfind("error: ", 0), 0u) << ui.calls[0];
    EXPECT_FALSE(fs::exists(skins() / "hollow"));
}

TEST_F(SkinInstallTest, CatalogFindsBitmapsInAnyLetterCaseAndFallsBackToOpus) {
    fs::create_directories(skins() / "Opus");
    fs::create_directories(skins() / "blue");
    folder.write("program/skins/Opus/VPART1.BMP", "a");
    SkinCatalog catalog(store, skinsFolder());
    EXPECT_EQ(catalog.names(), (std::vector<std::string>{"Opus", "blue"}));
    catalog.selectByName("BLUE"); // letter case must match exactly
    EXPECT_FALSE(catalog.current());
    EXPECT_EQ(catalog.resolveForRebuild(), std::optional<std::string>("Opus"));
    EXPECT_EQ(catalog.bitmapPath(Orientation::Vertical, "Part1.bmp"),
              std::optional<std::string>((skins() / "Opus" / "VPART1.BMP").string()));
    EXPECT_FALSE(catalog.bitmapPath(Orientation::Horizontal, "Part1.bmp"));
    EXPECT_TRUE(catalog.previewBitmaps().empty());
    catalog.selectByName("blue");
    EXPECT_EQ(catalog.selectedNames(), std::vector<std::string>{"blue"});
    fs::remove_all(skins() / "blue");
    catalog.refresh();
    EXPECT_EQ(catalog.resolveForRebuild(), std::optional<std::string>("Opus"));
    fs::remove_all(skins() / "Opus");
    catalog.refresh();
    EXPECT_FALSE(catalog.resolveForRebuild());
}

// The user's own skins folder first, then the shipped one: each name is
// listed once and the user's copy of a shipped skin is the one drawn.
TEST_F(SkinInstallTest, CatalogOverSeveralFoldersPrefersTheFirstHolderOfAName) {
    const fs::path shipped = folder.path() / "share" / "skins";
    for (const fs::path& skin : {skins() / "opus", skins() / "mine", shipped / "opus",
                                 shipped / "blue", shipped / "Plain"})
        fs::create_directories(skin);
    folder.write("program/skins/opus/vPart1.bmp", "own");
    folder.write("share/skins/opus/vPart1.bmp", "shipped");
    folder.write("share/skins/blue/vPart1.bmp", "blue");
    SkinCatalog catalog(store, std::vector<std::string>{skinsFolder(), shipped.string() + "/"});
    EXPECT_EQ(catalog.names(), (std::vector<std::string>{"Plain", "blue", "mine", "opus"}));
    EXPECT_EQ(catalog.folderOf("opus"), std::optional<std::string>(skinsFolder() + "opus/"));
    EXPECT_EQ(catalog.folderOf("blue"), std::optional<std::string>(shipped.string() + "/blue/"));
    EXPECT_FALSE(catalog.folderOf("green"));
    ASSERT_EQ(catalog.resolveForRebuild(), std::optional<std::string>("opus"));
    EXPECT_EQ(fileText(*catalog.bitmapPath(Orientation::Vertical, "Part1.bmp")), "own");
    catalog.selectByName("blue");
    EXPECT_EQ(fileText(*catalog.bitmapPath(Orientation::Vertical, "Part1.bmp")), "blue");
    // Removing the user's copy uncovers the shipped one.
    fs::remove_all(skins() / "opus");
    catalog.refresh();
    catalog.selectByName("opus");
    EXPECT_EQ(fileText(*catalog.bitmapPath(Orientation::Vertical, "Part1.bmp")), "shipped");
}

} // namespace
} // namespace tally
