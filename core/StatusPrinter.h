#pragma once

namespace tally {

// Prints the one-page device status report (menu, alert pass, after a reboot).
class StatusPrinter {
public:
    virtual ~StatusPrinter() = default;
    virtual void printStatus() = 0;
};

} // namespace tally
