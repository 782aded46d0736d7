/*
 * Writes the journal as text lines, each starting with its kind (LOG, BOX, TILE or WINDOW),
 * appended to the file named at construction. Every public method passes through write, which does
 * nothing while the file is closed, so a journal without a usable path only costs the string
 * building. Windows being shown are noticed by installing the journal as an event filter, which
 * never consumes an event.
 */
#include "app/Journal.h"

#include "platform/Environment.h"
#include "ui/QtText.h"

#include <memory>

#include <QEvent>
#include <QWidget>

namespace tally {

Journal::Journal(const std::optional<std::string>& path) {
    // A missing or empty path leaves file_ closed, which keeps every later write silent.
    if (!path || path->empty())
        return;
    // Append mode keeps earlier contents; each run adds after them.
    file_.setFileName(toQString(*path));
    // A journal that cannot be opened stays silent; the program runs on.
    (void)file_.open(QIODevice::WriteOnly | QIODevice::Append);
}

std::unique_ptr<Journal> Journal::fromEnvironment(const Environment& environment) {
    return std::make_unique<Journal>(environment.variable(kVariable));
}

void Journal::logLine(const std::string& line) {
    write("LOG " + line);
}

void Journal::messageBox(const char* kind, const std::string& text) {
    // Only box text is escaped; log lines and window titles are written as given.
    write(std::string("BOX ") + kind + " " + escaped(text));
}

void Journal::tileChanged(int device, TileState state) {
    write("TILE " + std::to_string(device) + " " + stateName(state));
}

void Journal::windowShown(const QString& title) {
    write("WINDOW " + toStdString(title) + " shown");
}

bool Journal::eventFilter(QObject* watched, QEvent* event) {
    // Only top-level windows are noted; Show events of child widgets pass by unrecorded.
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        const auto* widget = static_cast<QWidget*>(watched);
        if (widget->isWindow())
            windowShown(widget->windowTitle());
    }
    // The base filter returns false, so every event still reaches its target.
    return QObject::eventFilter(watched, event);
}

const char* Journal::stateName(TileState state) {
    switch (state) {
    case TileState::Space:
        return "Space";
    case TileState::Unknown:
        return "Unknown";
    case TileState::OK:
        return "OK";
    case TileState::Dead:
        return "Dead";
    case TileState::Low:
        return "Low";
    }
    // A value outside the listed states is written as "Unknown".
    return "Unknown";
}

std::string Journal::escaped(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

void Journal::write(const std::string& line) {
    if (!file_.isOpen())
        return;
    const std::string withEnd = line + "\n";
    file_.write(withEnd.data(), static_cast<qint64>(withEnd.size()));
    // Flushing after each line lets an outside reader see it at once.
    file_.flush();
}

} // namespace tally
