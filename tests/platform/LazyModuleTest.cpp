#include "fakes/TemporaryFolder.h"
#include "platform/linux/LazyReportPrinter.h"
#include "platform/linux/LazySkinStore.h"
#include "platform/linux/LazySoundPlayer.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>
#include <zip.h>

namespace tally {
namespace {

namespace fs = std::filesystem;

// Whether the process has a file of that name mapped.
bool mapped(const std::string& fileName) {
    // Reads the whole maps listing each call, so a module mapped since the previous check is seen.
    std::ifstream maps("/proc/self/maps");
    std::stringstream text;
    text << maps.rdbuf();
    // The leading slash ties the match to the start of a file name in a mapped path rather than to
    // the middle of one.
    return text.str().find("/" + fileName) != std::string::npos;
}

// A failed ASSERT here returns from this helper only, so the calling test carries on and fails
// later on the missing archive.
void writeZip(const std::string& path, const std::string& entry, const std::string& bytes) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    // The source does not own the bytes (last argument 0), so they must outlive zip_close, which
    // runs before this function returns.
    zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
    ASSERT_GE(zip_file_add(archive, entry.c_str(), source, ZIP_FL_ENC_UTF_8), 0);
    ASSERT_EQ(zip_close(archive), 0);
}

ReportPrinter::Layout oneLine() {
    // Both page arguments are ignored: every page gets the same single line at (100, 100).
    return [](int, int) {
        PrintedPage page;
        page.texts.push_back({100, 100, "Router up", {}});
        return page;
    };
}

std::string firstBytes(const std::string& path, std::size_t count) {
    std::ifstream file(path, std::ios::binary);
    std::string bytes(count, '\0');
    file.read(bytes.data(), static_cast<std::streamsize>(count));
    // Trimming to gcount keeps a short or missing file from yielding trailing NULs: asking for 5
    // bytes of a 3-byte file returns those 3.
    bytes.resize(static_cast<std::size_t>(file.gcount()));
    return bytes;
}

class LazyModuleTest : public testing::Test {
protected:
    void SetUp() override {
        // No print server: the report goes to a PDF, never to paper.
        ::setenv("CUPS_SERVER", folder.pathOf("no-print-server").c_str(), 1);
        fs::create_directory(folder.path() / "skins");
    }

    test::TemporaryFolder folder;
    const std::vector<std::string> modules{TALLY_MODULE_DIR};
};

// Each service works through its stand-in, but its module (and so the
// libraries it needs) is mapped only once the service is first used: the
// program's start-up and idle calls leave it out.
TEST_F(LazyModuleTest, ModulesAreMappedOnlyOnFirstUse) {
    LazySoundPlayer sound(modules);
    LazySkinStore skins(modules);
    LazyReportPrinter printer(modules);
    const std::string skinsFolder = (folder.path() / "skins").string();
    // Distinct contents let the test tell which archive was unpacked into which folder.
    writeZip(folder.pathOf("skins/blue.zip"), "vOK.bmp", "ok");
    writeZip(folder.pathOf("skins/red.zip"), "vOK.bmp", "red");

    struct Case {
        const char* module;
        std::function<void()> idle;
        std::function<void()> firstUse;
    };
    const std::vector<Case> cases = {
        {"tallylamp-sound.so", [&] { sound.stop(); },
         [&] {
             sound.playOnce("");
             sound.stop();
         }},
        {"tallylamp-skins.so",
         [&] {
             // Listing, case-blind lookup and stamping are answered without the module, so none of
             // them may map it.
             EXPECT_EQ(skins.zipArchiveNames(skinsFolder),
                       (std::vector<std::string>{"blue.zip", "red.zip"}));
             EXPECT_EQ(skins.folderNames(skinsFolder), std::vector<std::string>{});
             EXPECT_TRUE(skins.findFileIgnoringCase(skinsFolder, "BLUE.ZIP"));
             EXPECT_FALSE(skins.fileStamp(folder.pathOf("skins/blue.zip")).empty());
         },
         [&] {
             // Unpacked on background threads, as the program does; two at
             // once share one load.
             std::string blue = "not run";
             std::string red = "not run";
             std::thread first([&] {
                 blue = skins.extractArchive(folder.pathOf("skins/blue.zip"),
                                             folder.pathOf("skins/blue"));
             });
             std::thread second([&] {
                 red = skins.extractArchive(folder.pathOf("skins/red.zip"),
                                            folder.pathOf("skins/red"));
             });
             first.join();
             second.join();
             EXPECT_EQ(blue, "");
             EXPECT_EQ(red, "");
             // Only red is read back: its distinct contents show that each thread unpacked its own
             // archive.
             EXPECT_EQ(folder.read("skins/red/vOK.bmp"), "red");
         }},
        {"tallylamp-print.so", [] {},
         [&] {
             const std::string pdf = folder.pathOf("report.pdf");
             const auto outcome = printer.print("Status", oneLine(), pdf);
             EXPECT_EQ(outcome.destination, ReportPrinter::Destination::PdfFile) << outcome.where;
             EXPECT_EQ(firstBytes(outcome.where, 5), "%PDF-");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.module);
        // The three modules differ, so a module mapped by an earlier case cannot spoil this check.
        ASSERT_FALSE(mapped(c.module)) << "mapped before any use";
        c.idle();
        EXPECT_FALSE(mapped(c.module)) << "mapped by calls that do not need it";
        c.firstUse();
        EXPECT_TRUE(mapped(c.module));
    }
}

// A module that is not there, or is not a module, fails each call through
// the service's own failure path with the reason, every time it is used.
TEST_F(LazyModuleTest, AMissingModuleFailsEachCallWithTheReason) {
    fs::create_directory(folder.path() / "broken");
    for (const char* name : {"tallylamp-sound.so", "tallylamp-skins.so", "tallylamp-print.so"})
        folder.write(std::string("broken/") + name, "not a shared library");
    struct Case {
        const char* what;
        std::string moduleFolder;
        std::string skinsReason;
        std::string printReason;
    };
    const std::vector<Case> cases = {
        {"missing", folder.pathOf("nowhere"),
         "tallylamp-skins.so was not found in " + folder.pathOf("nowhere"),
         "tallylamp-print.so was not found in " + folder.pathOf("nowhere")},
        {"not a module", folder.pathOf("broken"),
         "cannot load " + folder.pathOf("broken/tallylamp-skins.so"),
         "cannot load " + folder.pathOf("broken/tallylamp-print.so")},
    };
    // The archive is valid, so an extraction failure can come only from the module.
    writeZip(folder.pathOf("skins/blue.zip"), "vOK.bmp", "ok");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LazySkinStore skins({c.moduleFolder});
        LazyReportPrinter printer({c.moduleFolder});
        LazySoundPlayer sound({c.moduleFolder});
        // A second round shows the failure is reported again with the same reason, not only on the
        // first load.
        for (int call = 0; call < 2; ++call) {
            const std::string refusal =
                skins.extractArchive(folder.pathOf("skins/blue.zip"), folder.pathOf("skins/blue"));
            EXPECT_NE(refusal.find(c.skinsReason), std::string::npos) << refusal;
            // A refused extraction must leave no output folder behind.
            EXPECT_FALSE(fs::exists(folder.path() / "skins" / "blue"));
            // Listing archives needs no module, so it still works while extraction fails.
            EXPECT_EQ(skins.zipArchiveNames(folder.pathOf("skins")),
                      std::vector<std::string>{"blue.zip"});

            const auto outcome = printer.print("Status", oneLine(), folder.pathOf("report.pdf"));
            EXPECT_EQ(outcome.destination, ReportPrinter::Destination::NotPrinted);
            EXPECT_NE(outcome.where.find(c.printReason), std::string::npos) << outcome.where;
            EXPECT_FALSE(fs::exists(folder.path() / "report.pdf"));

            // The sound player returns nothing, so the only check is that the call returns.
            sound.playLooped("/usr/share/sounds/none.wav"); // silence, not a crash
            sound.stop();
        }
    }
}

// The installed program keeps its modules in its private library folder;
// a build tree or a portable folder keeps them beside the program.
TEST(ModuleLoaderTest, ModulesAreLookedForInTheLibraryFolderThenBesideTheProgram) {
    // The folder holding the running test binary, read through the kernel's link to the
    // executable.
    const fs::path program = fs::read_symlink("/proc/self/exe").parent_path();
    EXPECT_EQ(ModuleLoader::programModuleFolders(),
              (std::vector<std::string>{(program.parent_path() / TALLY_MODULE_INSTALL_DIR).string(),
                                        program.string()}));
}

} // namespace
} // namespace tally
