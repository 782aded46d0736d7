#pragma once

#include "monitor/CycleListener.h"

#include <functional>

#include <QObject>

namespace tally {

class CheckCycle;
class DeviceList;
class EventLog;
class SettingsFile;
struct Settings;

// Reads the settings file again when asked (SIGHUP), in either face. A
// request is applied between batches, never from inside one and never inside
// another reload; requests that come meanwhile become at most one more. A
// file that does not read cleanly is refused with a log line naming the line,
// and the devices in use carry on.
class SettingsReload : public CycleListener {
public:
    struct Links {
        SettingsFile& file;
        const DeviceList& devices;
        EventLog& log;
        CheckCycle& cycle;
        // The options a key missing from the file gets.
        std::function<Settings()> base;
        // Just before an accepted file is applied (the skin selection is read afresh).
        std::function<void()> beforeApply;
        // After an accepted file is applied (the bar is built afresh).
        std::function<void()> applied;
        // After each reload, taken or refused: the held cycle goes on.
        std::function<void()> restart;
        std::function<bool()> ending;
    };

    explicit SettingsReload(Links links);
    ~SettingsReload() override;
    SettingsReload(const SettingsReload&) = delete;
    SettingsReload& operator=(const SettingsReload&) = delete;

    // Asks for a reload; returns at once.
    void request();
    // While a reload waits or runs, no batch starts.
    bool holdsCycle() const { return pending_ || applying_; }

    // CycleListener
    void batchFinished() override { applySoon(); }
    void cycleFinished() override { applySoon(); }

private:
    void applySoon();
    void applyPending();
    void apply();

    Links links_;
    QObject context_; // the queued calls die with this object
    bool pending_ = false;
    bool scheduled_ = false;
    bool applying_ = false;
};

} // namespace tally
