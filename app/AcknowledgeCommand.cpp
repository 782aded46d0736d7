/*
 * Runs the --ack command line. It checks the device name, gets the shared folder and drops a
 * request file there named with a fresh id. It then polls for the matching answer file until the
 * wait ends. The answer's code becomes the exit code, and its message is printed with control
 * characters escaped.
 */
#include "app/AcknowledgeCommand.h"

#include "app/AcknowledgeFolder.h"
#include "support/ControlEscapes.h"

#include <chrono>
#include <optional>
#include <ostream>
#include <random>
#include <thread>
#include <unistd.h>

namespace tally {

namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(25);

// Unique among this user's waiting commands.
std::string requestId() {
    std::random_device random;
    // The process id differs between commands running at once, and a random number is added on
    // top.
    return std::to_string(::getpid()) + "-" + std::to_string(random());
}

struct Answer {
    int exitCode = AcknowledgeCommand::kRefusedExitCode;
    std::string message;
};

// "CODE\nMESSAGE\n" as the program writes it.
std::optional<Answer> parseAnswer(const std::string& text) {
    const auto lineEnd = text.find('\n');
    // The code line must be one to three characters, all digits. "0\nDone\n" yields code 0 and the
    // message "Done".
    if (lineEnd == std::string::npos || lineEnd == 0 || lineEnd > 3)
        return std::nullopt;
    Answer answer;
    answer.exitCode = 0;
    for (std::size_t i = 0; i < lineEnd; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        answer.exitCode = answer.exitCode * 10 + (text[i] - '0');
    }
    // A program answers success or refusal, nothing else.
    if (answer.exitCode != 0 && answer.exitCode != AcknowledgeCommand::kRefusedExitCode)
        return std::nullopt;
    answer.message = text.substr(lineEnd + 1);
    // Only trailing newlines are removed; newlines inside the message are kept.
    while (!answer.message.empty() && answer.message.back() == '\n')
        answer.message.pop_back();
    return answer;
}

} // namespace

int AcknowledgeCommand::run(const std::string& name, const Environment& environment,
                            std::ostream& out, std::ostream& errors, int waitMs) {
    if (!AcknowledgeFolder::isDeviceName(name)) {
        errors << "tallylamp: --ack needs a device name (no commas or control characters, "
                  "at most 255 bytes)\n";
        return kRefusedExitCode;
    }
    std::string error;
    const auto folder = AcknowledgeFolder::prepare(environment, error);
    if (!folder) {
        errors << "tallylamp: cannot reach a running program: " << error << "\n";
        return kFolderRefusedExitCode;
    }
    const std::string id = requestId();
    const std::string request = *folder + "/" + AcknowledgeFolder::kRequestPrefix + id;
    const std::string answerPath = *folder + "/" + AcknowledgeFolder::kAnswerPrefix + id;
    if (!AcknowledgeFolder::writeAtomically(*folder, AcknowledgeFolder::kRequestPrefix + id,
                                            name + "\n")) {
        errors << "tallylamp: cannot write the request into " << *folder << "\n";
        return kFolderRefusedExitCode;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    // A wait of zero or less never polls and goes straight to taking the request back.
    while (std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(kPollInterval);
        std::string refusal;
        if (::access(answerPath.c_str(), F_OK) != 0)
            continue;
        // The answer file is deleted whether or not it could be read or parsed.
        const auto text = AcknowledgeFolder::readOwnFile(answerPath, refusal);
        ::unlink(answerPath.c_str());
        const auto answer = text ? parseAnswer(*text) : std::nullopt;
        // An unreadable or malformed answer ends the wait early and is reported as no program
        // answering.
        if (!answer)
            break;
        (answer->exitCode == 0 ? out : errors) << (answer->exitCode == 0 ? "" : "tallylamp: ")
                                               << escapeControlCharacters(answer->message) << "\n";
        return answer->exitCode;
    }
    // Taken back unless a program is answering it right now.
    ::unlink(request.c_str());
    errors << "tallylamp: no running program answered\n";
    return kNoProgramExitCode;
}

} // namespace tally
