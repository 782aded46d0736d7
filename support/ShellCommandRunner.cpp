/*
 * Starts a shell command or a program through ProcessRunner and polls it in short steps, letting
 * window events run between steps. Polling stops when the process ends, the program quits or the
 * wait limit passes. Whatever output was collected is then returned as lines joined by CR LF.
 */
#include "support/ShellCommandRunner.h"

#include "platform/Clock.h"
#include "platform/ProcessRunner.h"

namespace tally {

std::string ShellCommandRunner::run(const std::string& commandLine) {
    return waitFor(processes_.start(commandLine));
}

std::string ShellCommandRunner::runProgram(const std::vector<std::string>& arguments) {
    return waitFor(processes_.startProgram(arguments));
}

std::string ShellCommandRunner::waitFor(std::unique_ptr<RunningProcess> process) {
    // A process that could not be started gives the start error text at once.
    if (!process)
        return kStartErrorText;

    const std::uint64_t start = clock_.monotonicMs();
    for (;;) {
        wait_.processEventsOnce();
        if (process->waitForEnd(kStepMs))
            break;
        const std::uint64_t now = clock_.monotonicMs();
        // If now is below start, the monotonic clock went backwards; that also ends the wait, and
        // the short-circuit keeps the unsigned now - start from wrapping.
        if (wait_.quitting() || now < start || now - start >= waitLimitMs_) {
            process->kill();
            break;
        }
    }

    const std::optional<std::string> output = process->takeOutput();
    if (!output)
        return kReadErrorText;
    return joinLines(*output);
}

std::string ShellCommandRunner::joinLines(const std::string& output) {
    std::string result;
    std::size_t lineStart = 0;
    while (lineStart < output.size()) {
        std::size_t lineEnd = output.find('\n', lineStart);
        const std::size_t next = lineEnd == std::string::npos ? output.size() : lineEnd + 1;
        if (lineEnd == std::string::npos)
            lineEnd = output.size();
        // A CR just before the LF is dropped, so "a\r\nb\n" gives the lines "a" and "b" and
        // returns "a\r\nb", with no break after the last line.
        if (lineEnd > lineStart && output[lineEnd - 1] == '\r')
            --lineEnd;
        if (lineStart > 0)
            result += "\r\n";
        result.append(output, lineStart, lineEnd - lineStart);
        lineStart = next;
    }
    return result;
}

} // namespace tally
