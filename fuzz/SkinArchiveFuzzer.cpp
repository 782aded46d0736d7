// A skin archive dropped into the skins folder: the installer unpacks it or
// refuses it with a message, writes nothing outside the skins folder and
// removes the archive. Each input runs in a private temporary folder.
#include "core/MessageBoxes.h"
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
    void error(const std::string&) override { ++shown; }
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
    tally::SkinInstaller installer(store, messages, skins.string() + "/", nullptr);
    installer.installSkins();

    bool escaped = false;
    for (const auto& item : fs::directory_iterator(root))
        escaped = escaped || item.path() != skins;
    const bool left = fs::exists(archive);
    fs::remove_all(root);
    if (escaped || left || messages.shown != 1)
        std::abort(); // wrote outside, kept the archive, or said nothing
    return 0;
}
