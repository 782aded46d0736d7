#include "fakes/RecordingUi.h"
#include "fakes/TemporaryFolder.h"
#include "platform/linux/LibZipSkinStore.h"
#include "ui/models/SkinCatalog.h"
#include "ui/models/SkinInstaller.h"

#include <filesystem>
#include <gtest/gtest.h>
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

class SkinInstallTest : public testing::Test {
protected:
    void SetUp() override { fs::create_directories(skins()); }
    fs::path skins() const { return folder.path() / "program" / "skins"; }
    std::string skinsFolder() const { return skins().string() + "/"; }
    int install() {
        SkinInstaller installer(store, ui, skinsFolder(), [this] { ++eventRuns; });
        return installer.installSkins();
    }
    std::string fileText(const fs::path& path) const {
        return folder.read(fs::relative(path, folder.path()).string());
    }

    test::TemporaryFolder folder;
    LibZipSkinStore store;
    test::RecordingUi ui;
    int eventRuns = 0;
};

TEST_F(SkinInstallTest, OneArchiveWithFoldersIsUnpackedAndDeleted) {
    writeZip((skins() / "blue.zip").string(), {{"vOK.bmp", "ok"}, {"extra/readme.txt", "nested"}});
    EXPECT_EQ(install(), 1);
    EXPECT_EQ(fileText(skins() / "blue" / "vOK.bmp"), "ok");
    EXPECT_EQ(fileText(skins() / "blue" / "extra" / "readme.txt"), "nested");
    EXPECT_FALSE(fs::exists(skins() / "blue.zip"));
    EXPECT_EQ(ui.calls, (std::vector<std::string>{"info: blue skin has been installed!"}));
    EXPECT_EQ(eventRuns, 1);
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

TEST_F(SkinInstallTest, RefusedArchivesChangeNothingOutsideTheSkinsFolder) {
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
        EXPECT_FALSE(fs::exists(archive));
        EXPECT_FALSE(fs::exists(folder.path() / "escaped.txt"));
        EXPECT_FALSE(fs::exists(folder.path() / "program" / "escaped.txt"));
        EXPECT_FALSE(fs::exists("/tmp/tally-escaped.txt"));
        // A refused archive leaves no half-made skin behind.
        EXPECT_EQ(store.folderNames(skinsFolder()), std::vector<std::string>{});
    }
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
