// The metrics endpoint of the running main window: real checks of loopback
// addresses, a name that never resolves and (as root) a silent host in a
// namespace of the test's own, scraped over HTTP.

#include "ProgramFolderFixture.h"
#include "app/MetricsServer.h"
#include "app/ProgramParts.h"
#include "fakes/CommandOutput.h"
#include "fakes/SilentHost.h"
#include "fakes/TemporaryFolder.h"
#include "metrics/MetricsAddress.h"

#include <cstdlib>
#include <map>
#include <regex>
#include <sstream>

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QTcpSocket>

namespace tally::test {
namespace {

// Tests start the main window with a metrics address taken from the environment variable or from
// the user's metrics.conf, then scrape its HTTP endpoint. fetch sends requests to loopback at the
// server's actual port and returns status, content type and body as a Reply; samplesOf turns the
// body into a map that deviceKey-built keys look up. SetUp points XDG_CONFIG_HOME at the test
// folder and TearDown clears it and the metrics variable, so each test sets the variable before
// checked() or window() builds the window. The silent host device is added only when SilentHost is
// ready, which raises the expected count of checked devices from three to four.
struct Reply {
    int status = 0;
    std::string contentType;
    std::string body;
};

// "name{labels}" -> value, for every sample line.
std::map<std::string, double> samplesOf(const std::string& text) {
    std::map<std::string, double> samples;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line.front() == '#')
            continue;
        // Splitting at the last space keeps label values that contain spaces inside the key, e.g.
        // `a{x="b c"} 1` gives key `a{x="b c"}` and value 1. A repeated key keeps the later value.
        const auto space = line.rfind(' ');
        samples[line.substr(0, space)] = std::stod(line.substr(space + 1));
    }
    return samples;
}

std::string deviceKey(const std::string& family, const std::string& name, const std::string& host) {
    return family + "{device=\"" + name + "\",host=\"" + host + "\",probe=\"icmp\"}";
}

class MetricsEndpointTest : public ProgramFolderFixture {
protected:
    void SetUp() override {
        ProgramFolderFixture::SetUp();
        // The user's own metrics file is not read: the folder is the test's.
        ::setenv("XDG_CONFIG_HOME", folder.pathOf("config").c_str(), 1);
    }
    // Both variables are cleared so a later test starts with metrics off and the folder's config
    // no longer in force.
    void TearDown() override {
        ::unsetenv(MetricsAddress::kVariable);
        ::unsetenv("XDG_CONFIG_HOME");
    }

    // Device order matters: Here is index 0 and the only one naming a share ("/") for the disk
    // figures, the blank line is index 2 and is not checkable, and Nowhere is index 3.
    std::string settingsText() const {
        std::string text = "[Tally Lamp 2.20]\r\nThreshold=1\r\nMsgDeviceFail=1\r\n"
                           "Device=Here,127.0.0.1,No,,/,No,\r\n"
                           "Device=There,127.0.0.2,No,,,No,\r\n"
                           "Device= , , , , ,,\r\n"
                           "Device=Nowhere,nosuchhost.invalid,No,,,No,\r\n";
        if (silent.ready())
            text += "Device=Quiet," + silent.address() + ",No,,,No,\r\n";
        return text;
    }

    // NoProxy keeps a proxy from the environment off loopback traffic, and sendCustomRequest lets
    // tests send any verb, such as POST. qWaitFor runs the event loop for up to ten seconds; if
    // that runs out, the failure is recorded and the reply's status reads 0. The reply is owned
    // here and deleted before the manager.
    Reply fetch(const QByteArray& method, const QString& path) {
        const quint16 port = main->parts().metricsServer()->port();
        QNetworkAccessManager manager;
        manager.setProxy(QNetworkProxy::NoProxy);
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path)));
        std::unique_ptr<QNetworkReply> reply(manager.sendCustomRequest(request, method));
        EXPECT_TRUE(QTest::qWaitFor([&] { return reply->isFinished(); }, 10000));
        return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                reply->header(QNetworkRequest::ContentTypeHeader).toString().toStdString(),
                reply->readAll().toStdString()};
    }

    SilentHost silent;
};

TEST_F(MetricsEndpointTest, ScrapeMatchesTheTilesAndPassesTheFormatChecker) {
    if (!silent.ready())
        std::cerr << "without the silent host: " << SilentHost::skipReason() << "\n";
    ::setenv(MetricsAddress::kVariable, "127.0.0.1:0", 1);
    MainWindow& bar = checked(settingsText());
    ASSERT_NE(bar.parts().metricsServer(), nullptr);

    const Reply reply = fetch("GET", QStringLiteral("/metrics"));
    ASSERT_EQ(reply.status, 200) << reply.body;
    EXPECT_EQ(reply.contentType, MetricsServer::kContentType);
    folder.write("scrape.txt", reply.body);
    // The whole output must be exactly "accepted\n", so promtool must exit 0 and print nothing
    // else, warnings included.
    EXPECT_EQ(commandOutput("promtool check metrics < " + folder.pathOf("scrape.txt") +
                            " 2>&1 && echo accepted"),
              "accepted\n")
        << reply.body;

    const auto samples = samplesOf(reply.body);
    // Every checked tile has its up sample: 1 where it answered, 0 where not.
    int checkedDevices = 0;
    // Indices are used because tileState takes the device's position, not the DeviceLine.
    for (std::size_t index = 0; index < bar.devices().size(); ++index) {
        const DeviceLine& device = bar.devices().at(index);
        if (!device.isCheckable())
            continue;
        ++checkedDevices;
        const TileState tile = bar.tileState(static_cast<int>(index));
        ASSERT_TRUE(tile == TileState::OK || tile == TileState::Dead) << device.name();
        const auto up =
            samples.find(deviceKey("tallylamp_device_up", device.name(), device.host()));
        ASSERT_NE(up, samples.end()) << device.name() << "\n" << reply.body;
        EXPECT_EQ(up->second, tile == TileState::OK ? 1.0 : 0.0) << device.name();
    }
    // Here, There and Nowhere, plus Quiet when the silent host exists.
    EXPECT_EQ(checkedDevices, silent.ready() ? 4 : 3);
    EXPECT_EQ(bar.tileState(0), TileState::OK);
    EXPECT_EQ(bar.tileState(3), TileState::Dead);

    // Loopback answered both echoes, quickly.
    const auto roundTrip =
        samples.at(deviceKey("tallylamp_device_round_trip_seconds", "Here", "127.0.0.1"));
    EXPECT_GT(roundTrip, 0.0);
    EXPECT_LT(roundTrip, 0.5);
    EXPECT_EQ(samples.at(deviceKey("tallylamp_device_loss_ratio", "Here", "127.0.0.1")), 0.0);
    if (silent.ready()) {
        EXPECT_EQ(samples.at(deviceKey("tallylamp_device_up", "Quiet", silent.address())), 0.0);
        EXPECT_EQ(samples.at(deviceKey("tallylamp_device_loss_ratio", "Quiet", silent.address())),
                  1.0);
        // A host that never answered has no round-trip sample, only full loss and a time-out
        // reason.
        EXPECT_FALSE(samples.contains(
            deviceKey("tallylamp_device_round_trip_seconds", "Quiet", silent.address())));
        EXPECT_EQ(samples.at("tallylamp_device_failure_info{device=\"Quiet\",host=\"" +
                             silent.address() + "\",probe=\"icmp\",reason=\"time-out\"}"),
                  1.0);
    }
    // A failed device says why, in the metrics and once in the event log;
    // one that answered has no reason.
    const std::string nowhere = "tallylamp_device_failure_info{device=\"Nowhere\"";
    // The reason label's value is not fixed here, so the key is matched by prefix, and exactly one
    // such sample must exist.
    EXPECT_EQ(std::count_if(samples.begin(), samples.end(),
                            [&](const auto& sample) { return sample.first.starts_with(nowhere); }),
              1)
        << reply.body;
    EXPECT_EQ(reply.body.find("tallylamp_device_failure_info{device=\"Here\""), std::string::npos);
    const std::vector<std::string>& lines = bar.eventLog().lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) {
                                return line.find("DEVICE FAILED: Nowhere (name ") !=
                                       std::string::npos;
                            }),
              1)
        << testing::PrintToString(lines);
    EXPECT_NE(reply.body.find("tallylamp_build_info{version=\"2.22\"} 1\n"), std::string::npos);
    // The start time must be a real Unix time, not zero or a relative uptime.
    EXPECT_GT(samples.at("process_start_time_seconds"), 1.7e9);

    // The share of the first device is the one its tip shows; the others
    // name none.
    const DiskFigures disk = bar.diskFigures(0);
    ASSERT_EQ(disk.name, "Here");
    ASSERT_EQ(disk.host, "127.0.0.1");
    ASSERT_GT(disk.totalBytes, 0);
    // Equality with the integer cast requires the server to print byte counts without rounding.
    EXPECT_EQ(samples.at(deviceKey("tallylamp_device_disk_total_bytes", "Here", "127.0.0.1")),
              static_cast<double>(disk.totalBytes));
    EXPECT_EQ(samples.at(deviceKey("tallylamp_device_disk_free_bytes", "Here", "127.0.0.1")),
              static_cast<double>(disk.freeBytes));
    EXPECT_FALSE(
        samples.contains(deviceKey("tallylamp_device_disk_total_bytes", "There", "127.0.0.2")));

    // checked() returns after one full cycle, so the counter reads 1 here.
    EXPECT_EQ(samples.at("tallylamp_cycles_completed_total"), 1.0);
    EXPECT_GT(samples.at("tallylamp_cycle_duration_seconds"), 0.0);
    EXPECT_LT(samples.at("tallylamp_cycle_duration_seconds"), 30.0);
    // The failure box the first cycle showed is counted, and nothing else.
    const auto boxes = std::count_if(ui.calls.begin(), ui.calls.end(), [](const std::string& c) {
        return c.rfind("warning: ", 0) == 0 || c.rfind("info: ", 0) == 0;
    });
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(samples.at("tallylamp_alerts_raised_total{kind=\"message_box\"}"), 1.0);
    for (const char* kind : {"print", "program", "sms", "email"})
        EXPECT_EQ(samples.at("tallylamp_alerts_raised_total{kind=\"" + std::string(kind) + "\"}"),
                  0.0)
            << kind;

    // A second cycle counts.
    bar.action(QStringLiteral("Check Now"))->trigger();
    // The second cycle must finish before the scrape, or the counter may still read 1.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !bar.isChecking(); }, 15000));
    EXPECT_EQ(samplesOf(fetch("GET", QStringLiteral("/metrics")).body)
                  .at("tallylamp_cycles_completed_total"),
              2.0);
}

TEST_F(MetricsEndpointTest, OnlyGetMetricsIsServedAndLargeRequestsAreCut) {
    ::setenv(MetricsAddress::kVariable, "127.0.0.1:0", 1);
    checked(settingsText());
    ASSERT_NE(main->parts().metricsServer(), nullptr);
    // Only the exact path with GET is served; a query string is ignored, so "/metrics?x=1" still
    // gives 200.
    EXPECT_EQ(fetch("GET", QStringLiteral("/")).status, 404);
    EXPECT_EQ(fetch("GET", QStringLiteral("/metricsx")).status, 404);
    EXPECT_EQ(fetch("GET", QStringLiteral("/metrics/more")).status, 404);
    EXPECT_EQ(fetch("POST", QStringLiteral("/metrics")).status, 404);
    EXPECT_EQ(fetch("GET", QStringLiteral("/metrics?x=1")).status, 200);

    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), main->parts().metricsServer()->port());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::ConnectedState; }, 5000));
    // The header alone is twice the limit, so the server must cut the request rather than answer
    // it.
    socket.write("GET /metrics HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Padding: " +
                 QByteArray(2 * MetricsServer::kRequestByteLimit, 'x') + "\r\n\r\n");
    QByteArray answer;
    // Bytes are gathered until the server closes the socket, so answer holds whatever was sent
    // before the cut.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            answer += socket.readAll();
            return socket.state() == QAbstractSocket::UnconnectedState;
        },
        5000));
    EXPECT_FALSE(answer.contains("200")) << answer.toStdString();
}

TEST_F(MetricsEndpointTest, OffByDefaultAndAMalformedAddressLeavesItOffWithAMessage) {
    {
        MainWindow& bar = checked(settingsText());
        EXPECT_EQ(bar.parts().metricsServer(), nullptr);
    }
    main.reset();

    ::setenv(MetricsAddress::kVariable, "127.0.0.1:99999", 1);
    testing::internal::CaptureStderr();
    // window() builds the window without a check cycle, which is enough to test start-up.
    window();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(main->parts().metricsServer(), nullptr);
    EXPECT_NE(said.find("tallylamp: metrics are off: TALLYLAMP_METRICS: \"127.0.0.1:99999\""),
              std::string::npos)
        << said;
    main.reset();

    // The user's file switches it on when the variable is not set; a name
    // that is not an address is refused when listening.
    ::unsetenv(MetricsAddress::kVariable);
    std::filesystem::create_directories(folder.path() / "config" / "tallylamp");
    // The comment line is skipped; the host name parses, but listening needs a literal IP address,
    // so it is refused.
    folder.write("config/tallylamp/metrics.conf", "# scraped centrally\nexample.org:9330\n");
    testing::internal::CaptureStderr();
    window();
    EXPECT_EQ(main->parts().metricsServer(), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find(
                  "cannot serve metrics on example.org:9330: not an IP address"),
              std::string::npos);
    main.reset();

    // The bar runs on without metrics, and says so at error priority.
    ::setenv(MetricsAddress::kVariable, "127.0.0.1:abc", 1);
    window();
    EXPECT_EQ(main->parts().metricsServer(), nullptr);
    const std::vector<std::string>& lines = main->eventLog().lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) {
                                return line.find("ERROR: METRICS: Off, TALLYLAMP_METRICS: "
                                                 "\"127.0.0.1:abc\" has no port") !=
                                       std::string::npos;
                            }),
              1)
        << testing::PrintToString(lines);
    main.reset();
    ::unsetenv(MetricsAddress::kVariable);

    // A bracketed IPv6 literal with port 0 is accepted and announced on stderr.
    folder.write("config/tallylamp/metrics.conf", "[::1]:0\n");
    testing::internal::CaptureStderr();
    window();
    const std::string served = testing::internal::GetCapturedStderr();
    ASSERT_NE(main->parts().metricsServer(), nullptr) << served;
    EXPECT_NE(served.find("tallylamp: metrics at http://[::1]:"), std::string::npos) << served;
    main.reset();

    // ":PORT" is every address, IPv4 among them.
    folder.write("config/tallylamp/metrics.conf", ":0\n");
    checked(settingsText());
    ASSERT_NE(main->parts().metricsServer(), nullptr);
    EXPECT_EQ(fetch("GET", QStringLiteral("/metrics")).status, 200);
}

} // namespace
} // namespace tally::test
