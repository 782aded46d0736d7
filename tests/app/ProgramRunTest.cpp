// Runs the real executable from a temporary program folder, offscreen, and
// ends it with SIGTERM as a logout or a service manager would.

#include "core/AutostartEntry.h"
#include "fakes/CommandOutput.h"
#include "fakes/LocalHttpServer.h"
#include "fakes/PollUntil.h"
#include "fakes/SilentHost.h"
#include "fakes/TemporaryFolder.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <optional>
#include <regex>
#include <sstream>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <zip.h>

namespace tally::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class ProgramRunTest : public testing::Test {
protected:
    void SetUp() override {
        fs::copy_file(TALLY_EXECUTABLE, folder.path() / "tallylamp");
        // The modules it loads on first use go with it.
        for (const auto& item : fs::directory_iterator(fs::path(TALLY_EXECUTABLE).parent_path()))
            if (item.path().extension() == ".so")
                fs::copy_file(item.path(), folder.path() / item.path().filename());
        fs::create_directories(folder.path() / "skins");
        fs::copy(TALLY_DEFAULT_SKIN, folder.path() / "skins" / "opus", fs::copy_options::recursive);
    }

    void start(const std::vector<std::string>& arguments = {}) {
        pid_ = ::fork();
        ASSERT_GE(pid_, 0);
        if (pid_ == 0) {
            ::setenv("QT_QPA_PLATFORM", platformVariable_.c_str(), 1);
            ::setenv("XDG_CONFIG_HOME", folder.pathOf("config").c_str(), 1);
            // No release check leaves the machine: nothing listens on port 9.
            ::setenv("TALLYLAMP_WEB_HOST", "http://127.0.0.1:9", 1);
            if (journal_)
                ::setenv("TALLYLAMP_JOURNAL", folder.pathOf("journal.txt").c_str(), 1);
            else
                ::unsetenv("TALLYLAMP_JOURNAL");
            if (metrics_) {
                ::setenv("TALLYLAMP_METRICS", metrics_->c_str(), 1);
                const int errors =
                    ::open(folder.pathOf("stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
                ::dup2(errors, STDERR_FILENO);
            } else {
                ::unsetenv("TALLYLAMP_METRICS");
            }
            if (fileLimit_) {
                const rlimit few{static_cast<rlim_t>(*fileLimit_),
                                 static_cast<rlim_t>(*fileLimit_)};
                ::setrlimit(RLIMIT_NOFILE, &few);
            }
            std::vector<char*> argv = {program_.data()};
            for (const std::string& argument : arguments)
                argv.push_back(const_cast<char*>(argument.c_str()));
            argv.push_back(nullptr);
            ::execv(program_.c_str(), argv.data());
            ::_exit(127);
        }
    }

    // Runs the program with these arguments to its end; its exit code.
    int runToEnd(const std::vector<std::string>& arguments) {
        start(arguments);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // The executable moved into an installed layout under folder/usr: bin/,
    // share/tallylamp/skins/opus; the user's files go to the config folder.
    void installUnderUsr() {
        fs::create_directories(folder.path() / "usr" / "bin");
        fs::rename(folder.path() / "tallylamp", folder.path() / "usr" / "bin" / "tallylamp");
        const fs::path modules = folder.path() / "usr" / TALLY_MODULE_INSTALL_DIR;
        fs::create_directories(modules);
        for (const auto& item : fs::directory_iterator(folder.path()))
            if (item.path().extension() == ".so")
                fs::rename(item.path(), modules / item.path().filename());
        fs::create_directories(folder.path() / "usr" / "share" / "tallylamp");
        fs::rename(folder.path() / "skins",
                   folder.path() / "usr" / "share" / "tallylamp" / "skins");
        program_ = folder.pathOf("usr/bin/tallylamp");
        skinsFolder_ = folder.path() / "config" / "tallylamp" / "skins";
    }

    // The first check cycle unpacks a waiting skin archive: once it is gone the
    // settings have been read and the bar built.
    void dropArchive() {
        int error = 0;
        fs::create_directories(skinsFolder_);
        zip_t* archive = zip_open((skinsFolder_ / "marker.zip").c_str(), ZIP_CREATE, &error);
        ASSERT_NE(archive, nullptr);
        static const char bytes[] = "x";
        zip_file_add(archive, "vOK.bmp", zip_source_buffer(archive, bytes, 1, 0), 0);
        ASSERT_EQ(zip_close(archive), 0);
    }

    // A test that stopped early leaves no program running behind it.
    void TearDown() override {
        if (pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    bool waitForFirstCycle() const {
        return pollUntil([&] { return !fs::exists(skinsFolder_ / "marker.zip"); }, 15s);
    }

    // The exit code, or nothing when the program did not end within the limit
    // (it is then killed).
    std::optional<int> terminateAndWait(std::chrono::milliseconds after) {
        std::this_thread::sleep_for(after);
        ::kill(pid_, SIGTERM);
        int status = 0;
        if (pollUntil([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; }, 15s))
            return WIFEXITED(status) ? std::optional<int>(WEXITSTATUS(status)) : -1;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
        return std::nullopt;
    }

    // True once the journal holds this line, within the limit.
    bool waitForJournalLine(const std::string& line) const {
        return pollUntil(
            [&] {
                std::istringstream lines(folder.read("journal.txt"));
                for (std::string each; std::getline(lines, each);)
                    if (each == line)
                        return true;
                return false;
            },
            15s);
    }

    TemporaryFolder folder;
    std::string program_ = folder.pathOf("tallylamp");
    fs::path skinsFolder_ = folder.path() / "skins"; // where archives are dropped
    pid_t pid_ = -1;
    std::string platformVariable_ = "offscreen"; // QT_QPA_PLATFORM
    bool journal_ = false;
    std::optional<std::string> metrics_; // TALLYLAMP_METRICS; standard error then goes to a file
    std::optional<int> fileLimit_;       // RLIMIT_NOFILE of the program, as prlimit sets it

    // The port the program announced for its metrics, or 0.
    int metricsPort() const {
        std::smatch served;
        const std::regex announced("tallylamp: metrics at http://127\\.0\\.0\\.1:(\\d+)/metrics\n");
        std::string said;
        if (!pollUntil(
                [&] {
                    said = folder.read("stderr.txt");
                    return std::regex_search(said, served, announced);
                },
                15s))
            return 0;
        return std::stoi(served[1]);
    }
};

// The body of a GET of path on the loopback port; empty unless answered 200.
// The server may keep the connection open: the body ends by its length.
std::string httpGet(int port, const std::string& path) {
    const int client = ::socket(AF_INET, SOCK_STREAM, 0);
    // A server that never answers fails the test rather than hanging it.
    const timeval patience{10, 0};
    ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string response;
    const auto complete = [&response] {
        const auto bodyStart = response.find("\r\n\r\n");
        if (bodyStart == std::string::npos)
            return false;
        std::smatch length;
        const std::string head = response.substr(0, bodyStart);
        if (!std::regex_search(head, length,
                               std::regex("\r\ncontent-length: *(\\d+)", std::regex::icase)))
            return false;
        return response.size() >= bodyStart + 4 + std::stoul(length[1]);
    };
    if (::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        const std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        if (::send(client, request.data(), request.size(), 0) ==
            static_cast<ssize_t>(request.size())) {
            char buffer[4096];
            for (ssize_t got; !complete() && (got = ::recv(client, buffer, sizeof buffer, 0)) > 0;)
                response.append(buffer, static_cast<std::size_t>(got));
        }
    }
    ::close(client);
    if (response.rfind("HTTP/1.1 200", 0) != 0 || !complete())
        return {};
    return response.substr(response.find("\r\n\r\n") + 4);
}

const std::string kSettings = "[Tally Lamp 2.20]\r\nInterval=9\r\n"
                              "Device=Here,127.0.0.1,Yes,,/,No,\r\n"
                              "Device= , , , , ,,\r\n";

TEST_F(ProgramRunTest, SigtermAfterStartSavesTheSettingsAndTheBackup) {
    folder.write("TallyLamp.ini", kSettings);
    dropArchive();
    start();
    ASSERT_TRUE(waitForFirstCycle());
    EXPECT_EQ(terminateAndWait(100ms), std::optional<int>(0));
    const std::string saved = folder.read("TallyLamp.ini");
    EXPECT_EQ(saved.rfind("[Tally Lamp 2.20]\r\nInterval=9\r\n", 0), 0u) << saved;
    // Written by the program in full, not the hand-written file kept as it was.
    EXPECT_NE(saved.find("ReleaseNotify=1,Tally Lamp v2.22\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("Device=Here,127.0.0.1,Yes,,/,No,\r\nDevice= , , , , ,,\r\n"),
              std::string::npos);
    EXPECT_EQ(folder.read("TallyLamp.220"), saved);
    EXPECT_TRUE(fs::exists(folder.path() / "skins" / "marker" / "vOK.bmp"));
    EXPECT_TRUE(fs::exists(folder.path() / "config" / "Grey-Heron" / "Tally Lamp 2.conf"));
}

TEST_F(ProgramRunTest, SigtermBeforeTheSettingsAreReadLeavesTheFileAlone) {
    folder.write("TallyLamp.ini", kSettings);
    start();
    EXPECT_EQ(terminateAndWait(300ms), std::optional<int>(0));
    EXPECT_EQ(folder.read("TallyLamp.ini"), kSettings);
    EXPECT_FALSE(fs::exists(folder.path() / "TallyLamp.220"));
}

TEST_F(ProgramRunTest, SigtermDuringTheMissingFileWarningEndsWithoutWriting) {
    start();
    // The warning box is open by now; the signal still ends the program, and
    // a read that has not finished is not written back.
    EXPECT_EQ(terminateAndWait(2500ms), std::optional<int>(0));
    EXPECT_FALSE(fs::exists(folder.path() / "TallyLamp.ini"));
}

TEST_F(ProgramRunTest, JournalShowsTheFirstCycleAndTheFailureBox) {
    folder.write("TallyLamp.ini", "[Tally Lamp 2.20]\r\nThreshold=1\r\nMsgDeviceFail=1\r\n"
                                  "Device=Here,127.0.0.1,No,,,No,\r\n"
                                  "Device= , , , , ,,\r\n"
                                  "Device=Nowhere,nosuchhost.invalid,No,,,No,\r\n");
    journal_ = true;
    start();
    const std::vector<std::string> expected = {
        "WINDOW Tally Lamp v2.22 shown", "TILE 0 OK", "TILE 2 Dead",
        "BOX warning Device failure: Nowhere.", "WINDOW Tally Lamp v2.22 shown"};
    for (const std::string& line : expected)
        EXPECT_TRUE(waitForJournalLine(line)) << line << "\n" << folder.read("journal.txt");
    EXPECT_NE(folder.read("journal.txt").find(":> TALLYLAMP: Started.\n"), std::string::npos);
    EXPECT_NE(folder.read("journal.txt").find(":> DEVICE(S) OFF-LINE: Nowhere"), std::string::npos);
    // The box is still open: the signal ends the program all the same.
    EXPECT_EQ(terminateAndWait(0ms), std::optional<int>(0));
}

// A central monitor scrapes the running program, here while the failure box
// of the first cycle is open: the figures agree with the tiles.
TEST_F(ProgramRunTest, MetricsAreServedWhenSwitchedOn) {
    folder.write("TallyLamp.ini", "[Tally Lamp 2.20]\r\nThreshold=1\r\nMsgDeviceFail=1\r\n"
                                  "Device=Here,127.0.0.1,No,,/,No,\r\n"
                                  "Device= , , , , ,,\r\n"
                                  "Device=Nowhere,nosuchhost.invalid,No,,,No,\r\n");
    journal_ = true;
    metrics_ = "127.0.0.1:0";
    start();
    for (const char* line : {"TILE 0 OK", "TILE 2 Dead", "BOX warning Device failure: Nowhere."})
        ASSERT_TRUE(waitForJournalLine(line)) << line << "\n" << folder.read("journal.txt");
    const int port = metricsPort();
    ASSERT_NE(port, 0) << folder.read("stderr.txt");
    const std::string body = httpGet(port, "/metrics");
    folder.write("scrape.txt", body);
    EXPECT_EQ(commandOutput("promtool check metrics < " + folder.pathOf("scrape.txt") +
                            " 2>&1 && echo accepted"),
              "accepted\n")
        << body;
    for (const char* sample :
         {"\ntallylamp_device_up{device=\"Here\",host=\"127.0.0.1\",probe=\"icmp\"} 1\n",
          "\ntallylamp_device_up{device=\"Nowhere\",host=\"nosuchhost.invalid\",probe=\"icmp\"} "
          "0\n",
          "\ntallylamp_cycles_completed_total 1\n",
          "\ntallylamp_alerts_raised_total{kind=\"message_box\"} 1\n"})
        EXPECT_NE(body.find(sample), std::string::npos) << sample << body;
    EXPECT_EQ(httpGet(port, "/"), "");
    EXPECT_EQ(terminateAndWait(0ms), std::optional<int>(0));
}

// A connection to the loopback port that sends nothing and is held open;
// non-blocking, so a server that accepts no more cannot stall the test.
int heldConnection(int port) {
    const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address);
    return client;
}

// The value of a sample line of a scrape, or -1.
double sampleOf(const std::string& scrape, const std::string& name) {
    const auto at = scrape.find("\n" + name + " ");
    return at == std::string::npos ? -1 : std::stod(scrape.substr(at + name.size() + 2));
}

// Three floods of 120 held connections from one address on the metrics
// endpoint of a program allowed 64 descriptors, together longer than the shortest check interval
// (30 s), so that a cycle starts under a flood: the program lives, each
// next scrape answers and the next cycle checks its device.
TEST_F(ProgramRunTest, FloodsOfConnectionsNeverStopTheMonitor) {
    folder.write("TallyLamp.ini", "[Tally Lamp 2.20]\r\nInterval=3\r\n"
                                  "Device=Here,127.0.0.1,No,,,No,\r\n");
    journal_ = true;
    metrics_ = "127.0.0.1:0";
    fileLimit_ = 64;
    start();
    ASSERT_TRUE(waitForJournalLine("TILE 0 OK")) << folder.read("journal.txt");
    const int port = metricsPort();
    ASSERT_NE(port, 0) << folder.read("stderr.txt");
    const double firstCycles =
        sampleOf(httpGet(port, "/metrics"), "tallylamp_cycles_completed_total");
    ASSERT_GE(firstCycles, 1.0);
    std::string scrape;
    for (int flood = 1; flood <= 3; ++flood) {
        SCOPED_TRACE(flood);
        std::vector<int> held;
        for (int i = 0; i < 120; ++i)
            held.push_back(heldConnection(port));
        std::this_thread::sleep_for(11s);
        int status = 0;
        ASSERT_EQ(::waitpid(pid_, &status, WNOHANG), 0) << folder.read("stderr.txt");
        for (const int client : held)
            ::close(client);
        ASSERT_TRUE(pollUntil(
            [&] {
                scrape = httpGet(port, "/metrics");
                return !scrape.empty();
            },
            15s, 200ms))
            << folder.read("stderr.txt");
    }
    ASSERT_TRUE(pollUntil(
        [&] {
            scrape = httpGet(port, "/metrics");
            return sampleOf(scrape, "tallylamp_cycles_completed_total") > firstCycles;
        },
        35s, 500ms))
        << scrape << folder.read("stderr.txt");
    EXPECT_NE(
        scrape.find("\ntallylamp_device_up{device=\"Here\",host=\"127.0.0.1\",probe=\"icmp\"} 1\n"),
        std::string::npos)
        << scrape;
    // One address holds at most a few: the flood's own connections made room
    // for its new ones, and the event log says so at warning priority.
    EXPECT_NE(folder.read("journal.txt")
                  .find(":> WARNING: METRICS: dropping the connections quiet the longest for new "
                        "ones: 4 connections open from 127.0.0.1"),
              std::string::npos)
        << folder.read("journal.txt");
    EXPECT_EQ(terminateAndWait(0ms), std::optional<int>(0));
}

// Service addresses beside a pinged host: a web page, a missing page, an
// open port and a port on a host that drops every packet. The silent one
// costs its check one time-out, no more, and all read like hosts in the
// tiles, the failure box and the metrics.
TEST_F(ProgramRunTest, ServiceDevicesAreJudgedLikeHosts) {
    SilentHost silent;
    if (!silent.ready() || !silent.dropAllTraffic())
        GTEST_SKIP() << SilentHost::skipReason();
    for (const char* name : {"http_proxy", "HTTP_PROXY", "ALL_PROXY", "all_proxy"})
        ::unsetenv(name);
    LocalHttpServer web([](const std::string& target) {
        return target == "/" ? LocalHttpServer::Answer::page(200, "fine")
                             : LocalHttpServer::Answer::page(404, "gone");
    });
    const std::string port = web.address().substr(web.address().rfind(':') + 1);
    folder.write("TallyLamp.ini", "[Tally Lamp 2.20]\r\nThreshold=1\r\nMsgDeviceFail=1\r\n"
                                  "Device=Here,127.0.0.1,No,,,No,\r\n"
                                  "Device=Web," +
                                      web.address() +
                                      "/,No,,,No,\r\n"
                                      "Device=Gone," +
                                      web.address() +
                                      "/gone,No,,,No,\r\n"
                                      "Device=Port,tcp://127.0.0.1:" +
                                      port +
                                      ",No,,,No,\r\n"
                                      "Device=Quiet,tcp://" +
                                      silent.address() + ":80,No,,,No,\r\n");
    const std::string before = folder.read("TallyLamp.ini");
    journal_ = true;
    metrics_ = "127.0.0.1:0";
    start();
    for (const char* line : {"TILE 0 OK", "TILE 1 OK", "TILE 2 Dead", "TILE 3 OK", "TILE 4 Dead",
                             "BOX warning Device failure: Gone, Quiet."})
        ASSERT_TRUE(waitForJournalLine(line)) << line << "\n" << folder.read("journal.txt");
    const int metrics = metricsPort();
    ASSERT_NE(metrics, 0) << folder.read("stderr.txt");
    const std::string body = httpGet(metrics, "/metrics");
    for (const std::string& sample : std::vector<std::string>{
             "\ntallylamp_device_up{device=\"Here\",host=\"127.0.0.1\",probe=\"icmp\"} 1\n",
             "\ntallylamp_device_up{device=\"Web\",host=\"" + web.address() +
                 "/\",probe=\"http\"} 1\n",
             "\ntallylamp_device_up{device=\"Port\",host=\"tcp://127.0.0.1:" + port +
                 "\",probe=\"tcp\"} 1\n",
             "\ntallylamp_device_loss_ratio{device=\"Quiet\",host=\"tcp://" + silent.address() +
                 ":80\",probe=\"tcp\"} 1\n"})
        EXPECT_NE(body.find(sample), std::string::npos) << sample << body;
    // The cycle waited out the silent port's 2-second time-out once: not
    // twice, as two checks one after the other would.
    std::smatch duration;
    ASSERT_TRUE(std::regex_search(body, duration,
                                  std::regex("\ntallylamp_cycle_duration_seconds ([0-9.e+-]+)\n")))
        << body;
    EXPECT_GE(std::stod(duration[1]), 2.0);
    EXPECT_LT(std::stod(duration[1]), 4.0);
    EXPECT_EQ(terminateAndWait(0ms), std::optional<int>(0));
    // Saved on the way out with every device line as it was.
    const std::string after = folder.read("TallyLamp.ini");
    std::istringstream lines(before);
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with("Device="))
            continue;
        EXPECT_NE(after.find(line + "\n"), std::string::npos) << line << "\n" << after;
    }
}

TEST_F(ProgramRunTest, AMalformedMetricsAddressIsToldAndTheProgramRunsOn) {
    folder.write("TallyLamp.ini", kSettings);
    journal_ = true;
    metrics_ = "127.0.0.1";
    start();
    EXPECT_TRUE(waitForJournalLine("TILE 0 OK")) << folder.read("journal.txt");
    EXPECT_NE(folder.read("stderr.txt")
                  .find("tallylamp: metrics are off: TALLYLAMP_METRICS: \"127.0.0.1\" has no ':' "
                        "before the port"),
              std::string::npos)
        << folder.read("stderr.txt");
    EXPECT_EQ(terminateAndWait(0ms), std::optional<int>(0));
}

TEST_F(ProgramRunTest, WithoutTheVariableNoJournalIsWritten) {
    folder.write("TallyLamp.ini", kSettings);
    dropArchive();
    start();
    ASSERT_TRUE(waitForFirstCycle());
    EXPECT_EQ(terminateAndWait(0ms), std::optional<int>(0));
    EXPECT_FALSE(fs::exists(folder.path() / "journal.txt"));
}

TEST_F(ProgramRunTest, InstalledKeepsTheUsersFilesInTheConfigFolder) {
    installUnderUsr();
    fs::create_directories(folder.path() / "config" / "tallylamp");
    folder.write("config/tallylamp/TallyLamp.ini", kSettings);
    journal_ = true;
    start();
    // The bar is drawn with the shipped skin (the user has none), and
    // loopback answers.
    EXPECT_TRUE(waitForJournalLine("TILE 0 OK")) << folder.read("journal.txt");
    EXPECT_EQ(terminateAndWait(100ms), std::optional<int>(0));
    EXPECT_EQ(folder.read("journal.txt").find("BOX"), std::string::npos);
    const std::string saved = folder.read("config/tallylamp/TallyLamp.ini");
    EXPECT_NE(saved.find("Device=Here,127.0.0.1,Yes,,/,No,\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("Skin=opus\r\n"), std::string::npos) << saved;
    EXPECT_EQ(folder.read("config/tallylamp/TallyLamp.220"), saved);
    EXPECT_TRUE(fs::is_empty(skinsFolder_));
    // Nothing written beside the executable.
    std::vector<std::string> beside;
    for (const auto& entry : fs::directory_iterator(folder.path() / "usr" / "bin"))
        beside.push_back(entry.path().filename().string());
    EXPECT_EQ(beside, std::vector<std::string>{"tallylamp"});
}

TEST_F(ProgramRunTest, InstalledUnpacksArchivesInTheUsersSkinsFolder) {
    installUnderUsr();
    fs::create_directories(folder.path() / "config" / "tallylamp");
    folder.write("config/tallylamp/TallyLamp.ini", kSettings);
    dropArchive();
    start();
    ASSERT_TRUE(waitForFirstCycle());
    EXPECT_TRUE(fs::exists(skinsFolder_ / "marker" / "vOK.bmp"));
    EXPECT_FALSE(fs::exists(folder.path() / "usr" / "share" / "tallylamp" / "skins" / "marker"));
    EXPECT_EQ(terminateAndWait(100ms), std::optional<int>(0));
}

TEST_F(ProgramRunTest, InstalledFirstStartCreatesTheConfigFolderAndSavesThere) {
    installUnderUsr();
    start();
    // "Can not find INI file!" is open; SIGTERM ends the program without
    // writing a file it never read, but the folders exist for the user.
    EXPECT_EQ(terminateAndWait(2500ms), std::optional<int>(0));
    EXPECT_TRUE(fs::is_directory(skinsFolder_));
    EXPECT_FALSE(fs::exists(folder.path() / "config" / "tallylamp" / "TallyLamp.ini"));
}

// The toolkit's own options reach the application and win over the
// environment, in either spelling, beside the program's own.
TEST_F(ProgramRunTest, TheToolkitsOptionsReachTheApplication) {
    folder.write("TallyLamp.ini", kSettings);
    dropArchive();
    platformVariable_ = "nosuchplatform";
    start(
        {"--platform", "offscreen", "-style=fusion", "--settings", folder.pathOf("TallyLamp.ini")});
    ASSERT_TRUE(waitForFirstCycle());
    EXPECT_EQ(terminateAndWait(100ms), std::optional<int>(0));

    platformVariable_ = "offscreen";
    start({"-platform", "nosuchplatform"});
    int status = 0;
    ASSERT_TRUE(pollUntil([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; }, 15s))
        << "the bar ran on the platform the environment names";
    EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(ProgramRunTest, AutostartOnWritesTheEntryAndOffRemovesIt) {
    const fs::path entry = folder.path() / "config" / "autostart" / AutostartEntry::kDesktopId;
    EXPECT_EQ(runToEnd({"--autostart", "on"}), 0);
    const std::string text = folder.read(fs::relative(entry, folder.path()).string());
    EXPECT_EQ(text, AutostartEntry::contents(program_));
    EXPECT_NE(text.find("\nExec=" + program_ + "\n"), std::string::npos) << text;
    EXPECT_EQ(runToEnd({"--autostart", "on"}), 0); // again: still one entry
    EXPECT_TRUE(fs::exists(entry));
    EXPECT_EQ(runToEnd({"--autostart", "off"}), 0);
    EXPECT_FALSE(fs::exists(entry));
    EXPECT_EQ(runToEnd({"--autostart", "off"}), 0); // nothing to remove is no failure
    for (const std::vector<std::string>& wrong :
         {std::vector<std::string>{"--autostart"}, std::vector<std::string>{"--autostart", "yes"}})
        EXPECT_EQ(runToEnd(wrong), 2) << wrong.size();
    EXPECT_FALSE(fs::exists(entry));
}

} // namespace
} // namespace tally::test
