// The settings file as found on disk: any bytes are read without a crash and
// whatever was read can be saved and read back to the same text.
#include "fakes/SettingsFileHarness.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tally::test::SettingsFileHarness first;
    const auto result = first.load(std::string(reinterpret_cast<const char*>(data), size));
    if (result == tally::SettingsFile::LoadResult::VersionError)
        return 0;
    const std::string saved = first.file.formatted();
    tally::test::SettingsFileHarness second;
    second.load(saved);
    if (second.file.formatted() != saved)
        std::abort(); // the saved file does not read back as itself
    return 0;
}
