// tallylamp-gateway: answers the monitor's gateway requests and delivers
// them as e-mail, text messages and webhook posts.
#include "gateway/AllowList.h"
#include "gateway/CurlHttpTransport.h"
#include "gateway/CurlMailTransport.h"
#include "gateway/GatewayConfig.h"
#include "gateway/GatewayHttpServer.h"
#include "gateway/GatewayService.h"
#include "gateway/OutgoingRequests.h"
#include "gateway/ProcessCommandTransport.h"
#include "gateway/UrlOrigin.h"
#include "net/SignalPipe.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <curl/curl.h>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <sys/stat.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QStandardPaths>
#include <QSysInfo>
#include <QUuid>

using namespace tally::gateway;

namespace {

// One mutex serves every caller, so lines logged from several threads do not interleave on stderr.
void logLine(const std::string& line) {
    static std::mutex mutex;
    const std::lock_guard lock(mutex);
    // std::endl flushes each line at once.
    std::cerr << line << std::endl;
}

std::optional<std::string> readFile(const std::string& path) {
    // Binary mode keeps the bytes as stored, line endings included.
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::ostringstream text;
    text << file.rdbuf();
    // A read that fails partway gives no value rather than a truncated text.
    return file.bad() ? std::nullopt : std::optional(text.str());
}

// "line N: " for a key that was set in the file.
std::string at(const GatewayConfig& config, const std::string& key) {
    // lineOf holds only keys that were set in the file; a defaulted key gets an empty prefix, and
    // the message still reads well.
    const auto found = config.lineOf.find(key);
    return found == config.lineOf.end() ? std::string()
                                        : "line " + std::to_string(found->second) + ": ";
}

// Secrets in a file that others may read deserve a word at start.
void warnAboutReaders(const std::string& path, const GatewayConfig& config) {
    struct stat status {};
    // Nothing is said when the file holds no secrets or cannot be stat-ed.
    if (!config.holdsSecrets() || ::stat(path.c_str(), &status) != 0)
        return;
    // Checks the group and other read bits; mode 0644, for example, is reported as "0644".
    if ((status.st_mode & (S_IRGRP | S_IROTH)) != 0) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", status.st_mode & 07777u);
        logLine("warning: " + path + " holds secrets and others can read it (mode " + mode +
                "): passwords, tokens or webhook URLs; make it readable by the gateway's user "
                "only (chmod 600)");
    }
}

// A command whose {text} stands where an option may: texts that start with
// "-" will be refused, so the file should say "--" first.
void warnAboutUnguardedCommand(const std::string& path, const GatewayConfig& config) {
    // Only the command form is checked; commandGuardsFields is false when {text} can start a word
    // before any "--".
    if (!config.sms.command.empty() && !commandGuardsFields(config.sms.command))
        logLine("warning: " + path + ": " + at(config, "sms.command") +
                "{text} could be read as an option; put \"--\" before it if " +
                config.sms.command.front() + " takes one (texts starting with \"-\" are refused)");
}

// What --check looks at beyond the file's syntax: files and programs named.
std::string checkReferences(const GatewayConfig& config) {
    // Returns only the first problem found, and the CA file is checked before the SMS program.
    if (!config.smtp.caFile.empty() &&
        !QFileInfo(QString::fromStdString(config.smtp.caFile)).isReadable())
        return at(config, "smtp.ca_file") + "cannot read ca_file " + config.smtp.caFile;
    if (!config.sms.command.empty()) {
        const QString program = QString::fromStdString(config.sms.command.front());
        // A name containing a slash is taken as a path as it stands; a bare name is looked up on
        // PATH.
        const bool found = program.contains(u'/')
                               ? QFileInfo(program).isExecutable()
                               : !QStandardPaths::findExecutable(program).isEmpty();
        if (!found)
            return at(config, "sms.command") + "no program " + config.sms.command.front();
    }
    return {};
}

void printSummary(const std::string& path, const GatewayConfig& config) {
    // The SMTP URL goes through urlOrigin, so credentials and path stay out of the output. The SMS
    // line names the command if one is set, and otherwise the provider's method.
    std::cout << path << ": configuration OK\n"
              << "  listening on " << config.server.listen << ":" << config.server.port
              << ", at most " << config.server.emailPerMinute << " e-mails and "
              << config.server.smsPerMinute << " text messages a minute\n"
              << "  e-mail: "
              << (config.smtp.url.empty() ? "not configured" : urlOrigin(config.smtp.url))
              << "\n  SMS: "
              << (!config.sms.command.empty()       ? "command " + config.sms.command.front()
                  : !config.sms.providerUrl.empty() ? "provider " + config.sms.method
                                                    : std::string("not configured"))
              << ", " << config.sms.accounts.size() << " account(s)\n"
              << "  webhooks: " << config.webhook.urls.size() << "\n"
              << "  release text: " << (config.releaseText.empty() ? "none" : config.releaseText)
              << "\n";
}

// The parsed file together with its allow list, so serve receives both already checked.
struct LoadedConfig {
    GatewayConfig config;
    AllowList allow;
};

// Reads and checks the file; every problem is logged with the file's name.
std::optional<LoadedConfig> loadConfig(const std::string& path) {
    const auto text = readFile(path);
    if (!text) {
        logLine(path + ": cannot read: " + std::strerror(errno));
        return std::nullopt;
    }
    // parse yields either a config or an error text, and the error text is logged after the path.
    auto parsed = GatewayConfig::parse(*text);
    if (!parsed.config) {
        logLine(path + ": " + parsed.error);
        return std::nullopt;
    }
    const GatewayConfig& config = *parsed.config;
    std::string problem;
    // When from fails, it reports the reason through problem.
    auto allow = AllowList::from(config.server.allow, problem);
    if (!allow) {
        logLine(path + ": " + at(config, "server.allow") + "allow: " + problem);
        return std::nullopt;
    }
    // A listen value that QHostAddress cannot parse, such as a host name, is refused here rather
    // than when the server binds.
    if (QHostAddress(QString::fromStdString(config.server.listen)).isNull()) {
        logLine(path + ": " + at(config, "server.listen") + "listen: not an address: \"" +
                config.server.listen + "\"");
        return std::nullopt;
    }
    // These warnings do not stop loading; only the checks above do.
    warnAboutReaders(path, config);
    warnAboutUnguardedCommand(path, config);
    return LoadedConfig{std::move(*parsed.config), std::move(*allow)};
}

// Uses a fresh random UUID per message, followed by this host's name, or by a fixed name when the
// host name is empty.
std::string messageId(const std::string& host) {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString() + "@" +
           (host.empty() ? "tallylamp-gateway" : host);
}

// libcurl's global state, declared before the server so that it is cleaned
// up only after the delivery pool has drained.
struct CurlGlobal {
    // CURL_GLOBAL_DEFAULT sets up libcurl's global state before any transport is created.
    CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
    ~CurlGlobal() { curl_global_cleanup(); }
    CurlGlobal(const CurlGlobal&) = delete;
    CurlGlobal& operator=(const CurlGlobal&) = delete;
};

// Answers requests until the process is stopped.
int serve(const LoadedConfig& loaded) {
    // Declared first, so it is destroyed last, after the server, the service and the transports.
    const CurlGlobal curl;
    CurlMailTransport mail(loaded.config.smtp);
    CurlHttpTransport http;
    ProcessCommandTransport command;
    // Taken once; the message-id lambda keeps its own copy.
    const std::string host = QSysInfo::machineHostName().toStdString();
    // GatewayPorts gives the service its three transports, the logger, a clock that returns RFC
    // 2822 date text, and a message-id generator.
    GatewayService service(
        loaded.config,
        GatewayPorts{
            mail, http, command, &logLine,
            [] { return QDateTime::currentDateTime().toString(Qt::RFC2822Date).toStdString(); },
            [host] { return messageId(host); }});
    GatewayHttpServer server(loaded.config, service, loaded.allow, &logLine);
    std::string problem;
    // A listen failure is logged and ends the program with status 1 before any signal is watched.
    if (!server.listen(problem)) {
        logLine(problem);
        return 1;
    }
    // Logs the port that the server reports after listening.
    logLine("listening on " + loaded.config.server.listen + ":" + std::to_string(server.port()));
    // Declared after server, so it is destroyed first. On SIGTERM or SIGINT the server is stopped
    // and handed QCoreApplication::quit to call.
    const tally::SignalPipe stopRequests({SIGTERM, SIGINT},
                                         [&server](int) { server.stop(&QCoreApplication::quit); });
    return QCoreApplication::exec();
}

} // namespace

int main(int argc, char* argv[]) {
    // A client or a log reader that goes away must not end the gateway: the
    // failed write is an error on that request or stream only.
    tally::SignalPipe::ignoreBrokenPipes();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tallylamp-gateway"));
    QCoreApplication::setApplicationVersion(QStringLiteral("2.22"));
    QCommandLineParser options;
    options.setApplicationDescription(
        QStringLiteral("Delivers Tally Lamp's e-mail and SMS alerts."));
    options.addHelpOption();
    options.addVersionOption();
    const QCommandLineOption configOption(QStringLiteral("config"),
                                          QStringLiteral("The configuration file."),
                                          QStringLiteral("file"));
    const QCommandLineOption checkOption(
        QStringLiteral("check"), QStringLiteral("Check the configuration, send nothing, exit."));
    options.addOption(configOption);
    options.addOption(checkOption);
    // process handles --help, --version and unknown options itself and exits the program on them.
    options.process(app);
    // Exit status 2 marks a usage error; 1 marks a configuration that failed to load or check.
    if (!options.isSet(configOption)) {
        logLine("tallylamp-gateway: --config FILE is required");
        return 2;
    }
    const std::string path = options.value(configOption).toStdString();
    // The file is loaded and checked the same way for serving and for --check.
    const auto loaded = loadConfig(path);
    if (!loaded)
        return 1;
    // Without --check the gateway serves; checkReferences runs only under --check.
    if (!options.isSet(checkOption))
        return serve(*loaded);
    const std::string problem = checkReferences(loaded->config);
    if (!problem.empty()) {
        logLine(path + ": " + problem);
        return 1;
    }
    // printSummary writes to stdout, while problems go to stderr through logLine.
    printSummary(path, loaded->config);
    return 0;
}
