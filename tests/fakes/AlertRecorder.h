#pragma once

#include "core/StatusNotifier.h"
#include "core/StatusPrinter.h"
#include "fakes/FakeTileBoard.h"
#include "fakes/RecordingCommandRunner.h"
#include "fakes/RecordingSoundPlayer.h"
#include "fakes/RecordingUi.h"
#include "platform/ProgramStarter.h"
#include "reboot/QuietPeriodTimer.h"

#include <string>
#include <vector>

namespace tally::test {

// Everything the alert pass and the reboot schedule act on. Each part writes
// its actions into the one ordered list of RecordingUi (message boxes and
// the check timer), so a test sees every action in order.
class AlertRecorder {
public:
    using Calls = std::vector<std::string>;

    class Programs : public ProgramStarter {
    public:
        explicit Programs(Calls& calls) : calls_(calls) {}
        bool startDetached(const std::string& commandLine) override {
            calls_.push_back("run " + commandLine);
            return true;
        }
        bool startProgramDetached(const std::vector<std::string>& arguments) override {
            return startDetached(argumentsText(arguments));
        }

    private:
        Calls& calls_;
    };

    class Notifier : public StatusNotifier {
    public:
        explicit Notifier(Calls& calls) : calls_(calls) {}
        void sendStatusEmail() override { calls_.push_back("email"); }
        void sendStatusSms() override { calls_.push_back("sms"); }

    private:
        Calls& calls_;
    };

    class Printer : public StatusPrinter {
    public:
        explicit Printer(Calls& calls) : calls_(calls) {}
        void printStatus() override { calls_.push_back("print"); }

    private:
        Calls& calls_;
    };

    class QuietTimer : public QuietPeriodTimer {
    public:
        explicit QuietTimer(Calls& calls) : calls_(calls) {}
        bool active = false;
        void start(int milliseconds) override {
            active = true;
            calls_.push_back("quiet start " + std::to_string(milliseconds));
        }
        void stop() override {
            active = false;
            calls_.push_back("quiet stop");
        }
        bool isActive() const override { return active; }

    private:
        Calls& calls_;
    };

    RecordingUi ui; // message boxes ("warning: ", "info: ") and the check timer
    Calls& calls = ui.calls;
    FakeTileBoard tiles{calls};
    RecordingSoundPlayer sound{calls};
    Programs programs{calls};
    Notifier notifier{calls};
    Printer printer{calls};
    QuietTimer quietTimer{calls};
};

} // namespace tally::test
