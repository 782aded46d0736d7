// A skin archive dropped into the skins folder: the installer unpacks it and
// removes the archive, or refuses it with a message and keeps it; either way
// it writes nothing outside the skins folder, and a refusal leaves no skin
// folder. Each input runs in a private temporary folder.
#include "core/EventLog.h"
#include "core/MessageBoxes.h"
#include "fakes/FakeClock.h"
#include "platform/linux/LibZipSkinStore.h"
#include "ui/models/SkinInstaller.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class CountingMessages : public tally::MessageBoxes {
public:
    int shown = 0;
    int errors = 0;
    void error(const std::string&) override {
        ++shown;
        ++errors;
    }
    void warning(const std::string&) override { ++shown; }
    void information(const std::string&) override { ++shown; }
    bool confirm(const std::string&) override { return true; }
};

fs::path makePrivateFolder() {
    std::string pattern = (fs::temp_directory_path() / "tally-fuzz-skin-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        std::abort();
    return pattern;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path root = makePrivateFolder();
    const fs::path skins = root / "skins";
    fs::create_directory(skins);
    const fs::path archive = skins / "fuzzed.zip";
    {
        std::ofstream out(archive, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    tally::LibZipSkinStore store;
    CountingMessages messages;
    tally::test::FakeClock clock;
    tally::EventLog log(clock);
    tally::SkinInstaller installer(
        {.store = store, .messages = messages, .log = log}, skins.string() + "/",
        [](auto work, auto done) { done(work()); }, nullptr);
    installer.installSkins();

    bool escaped = false;
    for (const auto& item : fs::directory_iterator(root))
        escaped = escaped || item.path() != skins;
    const bool refused = messages.errors == 1;
    const bool kept = fs::exists(archive);
    const bool skinMade = !store.folderNames(skins.string()).empty();
    bool hidden = false; // a folder left from unpacking
    for (const auto& item : fs::directory_iterator(skins))
        hidden = hidden || item.path().filename().string().front() == '.';
    fs::remove_all(root);
    if (escaped || messages.shown != 1 || kept != refused || (refused && skinMade) || hidden)
        std::abort(); // wrote outside, said nothing, lost or kept the wrong archive, left a part
    return 0;
}
