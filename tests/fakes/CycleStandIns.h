#pragma once

#include "core/AlertState.h"
#include "core/DeviceList.h"
#include "core/Settings.h"
#include "fakes/FakeDiskSurvey.h"
#include "fakes/FakeTileBoard.h"
#include "fakes/RecordingCycleHost.h"
#include "fakes/RecordingUi.h"
#include "monitor/CheckCycle.h"
#include "monitor/DiskCheck.h"

namespace tally::test {

// Everything a check cycle works with but its pings and hand-over: the
// device list, in-memory tiles, timer, disks and main window.
struct CycleStandIns {
    DeviceList devices;
    Settings settings;
    AlertState alerts;
    FakeTileBoard board;
    RecordingUi timer;
    RecordingCycleHost host{board, alerts};
    FakeDiskSurvey disks;
    DiskCheck diskCheck{devices, board, alerts, disks};

    CheckCycle::Parts parts() { return {devices, settings, alerts, board, timer, host, diskCheck}; }
};

} // namespace tally::test
