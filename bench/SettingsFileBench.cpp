// Times SettingsFile::load and save on a real file holding every key and a full
// list of 999 devices and gaps.
#include "core/CheckTimer.h"
#include "core/DeviceList.h"
#include "core/EventLog.h"
#include "core/MessageBoxes.h"
#include "core/ProgramExit.h"
#include "core/Settings.h"
#include "core/SettingsFile.h"
#include "core/SettingsReadListener.h"
#include "core/SkinList.h"
#include "platform/PlatformServices.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace {

using namespace tally;

// Window-side links that do nothing: the benchmark measures the file alone.
class QuietUi : public MessageBoxes,
                public CheckTimer,
                public ProgramExit,
                public SkinList,
                public SettingsReadListener {
public:
    // Errors and warnings throw, so a load or save that complains ends the benchmark instead of
    // being timed as a success.
    void error(const std::string& text) override { throw std::runtime_error(text); }
    void warning(const std::string& text) override { throw std::runtime_error(text); }
    void information(const std::string&) override {}
    bool confirm(const std::string&) override { return true; }
    void stop() override {}
    void start() override {}
    void setIntervalMs(int) override {}
    // Ending the program throws as well, so the benchmark stops instead of running on past that
    // point.
    void endProgram(int) override { throw std::runtime_error("version error"); }
    // Keeps the name selected in fillWithNonDefaults, so each save writes that selection back.
    void selectByName(const std::string& name) override { selected_ = name; }
    std::vector<std::string> selectedNames() const override { return {selected_}; }
    void settingsRead() override {}

private:
    std::string selected_;
};

// Creates a temporary folder holding a settings file saved from non-default values, so each
// benchmark loads or saves a full-size file. The destructor removes the folder.
struct Fixture {
    std::filesystem::path folder;
    PlatformServices platform = makePlatformServices();
    QuietUi ui;
    // log takes its clock from platform, which is declared and built before it.
    EventLog log{*platform.clock};
    Settings settings;
    DeviceList devices;
    std::unique_ptr<SettingsFile> file;

    Fixture() {
        // mkdtemp replaces the trailing XXXXXX in place, which is why the pattern's own buffer is
        // passed.
        std::string pattern = (std::filesystem::temp_directory_path() / "tally-bench-XXXXXX");
        folder = ::mkdtemp(pattern.data());
        // The single QuietUi object serves as all five window-side links.
        file = std::make_unique<SettingsFile>(
            folder.string() + "/", settings, devices,
            SettingsFileLinks{*platform.files, ui, ui, ui, ui, ui, log});
        fillWithNonDefaults();
        if (!file->save())
            throw std::runtime_error("could not write the benchmark file");
    }
    ~Fixture() { std::filesystem::remove_all(folder); }

    void fillWithNonDefaults() {
        settings.interval = 12;
        settings.msgDeviceFail = true;
        settings.smsPassword = "Secret99";
        settings.emailAddr = "ops@example.org;boss@example.org";
        ui.selectByName("opus");
        // Every tenth entry (indices 9, 19, … 989) is a gap, so the 999 entries are 99 gaps and
        // 900 devices.
        for (int i = 0; i < 999; ++i) {
            devices.append(i % 10 == 9 ? DeviceLine::gap()
                                       : DeviceLine::encode("pc" + std::to_string(i),
                                                            "host" + std::to_string(i) + ".lan",
                                                            true, "mb<500", "/mnt/share", true,
                                                            "03:30(M-W-F--)"));
        }
    }
};

void BM_LoadSettings(benchmark::State& state) {
    Fixture fixture;
    for (auto _ : state) {
        benchmark::DoNotOptimize(fixture.file->load());
    }
    // Reports how many entries the list holds after the timed loads.
    state.counters["devices"] = static_cast<double>(fixture.devices.size());
}

void BM_SaveSettings(benchmark::State& state) {
    Fixture fixture;
    for (auto _ : state) {
        benchmark::DoNotOptimize(fixture.file->save());
    }
    // Reports the size of the file the saves wrote, in bytes.
    state.counters["bytes"] =
        static_cast<double>(std::filesystem::file_size(fixture.file->filePath()));
}

BENCHMARK(BM_LoadSettings)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveSettings)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
