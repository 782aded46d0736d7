/*
 * Runs the first word as a program and the rest as its arguments through QProcess, with no shell
 * and all three standard streams on the null device. It reports whether the program started,
 * whether it timed out, and its exit code, with -1 whenever there is none.
 */
#include "gateway/ProcessCommandTransport.h"

#include <QProcess>
#include <QStringList>

namespace tally::gateway {

CommandOutcome ProcessCommandTransport::run(const std::vector<std::string>& arguments,
                                            int timeoutSeconds) {
    if (arguments.empty())
        return {false, false, -1, "no program"};
    QProcess process;
    QStringList rest;
    for (std::size_t i = 1; i < arguments.size(); ++i)
        rest.append(QString::fromStdString(arguments[i]));
    process.setProgram(QString::fromStdString(arguments.front()));
    process.setArguments(rest);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start();
    // The same time-out bounds starting and then finishing, so a run can take up to twice
    // timeoutSeconds.
    if (!process.waitForStarted(timeoutSeconds * 1000))
        return {false, false, -1, process.errorString().toStdString()};
    if (!process.waitForFinished(timeoutSeconds * 1000)) {
        process.kill();
        // Waits at most five more seconds for the killed process to be reaped.
        process.waitForFinished(5000);
        return {true, true, -1, {}};
    }
    if (process.exitStatus() != QProcess::NormalExit)
        return {true, false, -1, "ended on a signal"};
    return {true, false, process.exitCode(), {}};
}

} // namespace tally::gateway
