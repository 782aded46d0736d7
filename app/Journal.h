#pragma once

#include "core/TileState.h"

#include <memory>
#include <optional>
#include <string>

#include <QFile>
#include <QObject>

namespace tally {

class Environment;

// A line-per-event record of what the program does, for tools that watch it
// from outside: event-log lines, message boxes, tile changes and windows
// shown. Written only when the environment names a file; each line is
// flushed at once so a reader sees it while the program runs.
class Journal : public QObject {
    Q_OBJECT

public:
    static constexpr const char* kVariable = "TALLYLAMP_JOURNAL";

    // No path: the journal stays silent.
    explicit Journal(const std::optional<std::string>& path);
    static std::unique_ptr<Journal> fromEnvironment(const Environment& environment);

    bool active() const { return file_.isOpen(); }
    void logLine(const std::string& line);
    // kind: error, warning, information or confirm.
    void messageBox(const char* kind, const std::string& text);
    void tileChanged(int device, TileState state);
    void windowShown(const QString& title);

    // Watches the application for windows being shown.
    bool eventFilter(QObject* watched, QEvent* event) override;

    static const char* stateName(TileState state);
    // Backslash, CR and LF written as \\, \r and \n so a box stays on one line.
    static std::string escaped(const std::string& text);

private:
    void write(const std::string& line);

    QFile file_;
};

} // namespace tally
