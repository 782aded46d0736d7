#pragma once

#include "alerts/StatusNotifier.h"
#include "alerts/StatusPrinter.h"
#include "core/TileBoard.h"
#include "fakes/RecordingUi.h"
#include "platform/ProgramStarter.h"
#include "platform/SoundPlayer.h"
#include "reboot/QuietPeriodTimer.h"

#include <map>
#include <string>
#include <vector>

namespace tally::test {

// Everything the alert pass and the reboot schedule act on. Each part writes
// its actions into the one ordered list of RecordingUi (message boxes and
// the check timer), so a test sees every action in order.
class AlertRecorder {
public:
    using Calls = std::vector<std::string>;

    class Tiles : public TileBoard {
    public:
        explicit Tiles(Calls& calls) : calls_(calls) {}
        std::map<int, std::string> tips;
        bool checking = false;
        void setTileState(int, TileState) override {}
        TileState tileState(int) const override { return TileState::Unknown; }
        void setTipData(int device, const std::string& tipData) override { tips[device] = tipData; }
        std::string tipData(int device) const override {
            const auto found = tips.find(device);
            return found == tips.end() ? std::string() : found->second;
        }
        void showHighlighter(int, int) override { checking = true; }
        void bringHighlighterToFront() override {}
        void hideHighlighter() override {
            checking = false;
            calls_.push_back("hide highlighter");
        }
        bool isChecking() const override { return checking; }

    private:
        Calls& calls_;
    };

    class Sound : public SoundPlayer {
    public:
        explicit Sound(Calls& calls) : calls_(calls) {}
        void playOnce(const std::string& file) override { calls_.push_back("play once " + file); }
        void playLooped(const std::string& file) override { calls_.push_back("loop " + file); }
        void stop() override { calls_.push_back("stop sound"); }

    private:
        Calls& calls_;
    };

    class Programs : public ProgramStarter {
    public:
        explicit Programs(Calls& calls) : calls_(calls) {}
        bool startDetached(const std::string& commandLine) override {
            calls_.push_back("run " + commandLine);
            return true;
        }

    private:
        Calls& calls_;
    };

    class Notifier : public StatusNotifier {
    public:
        explicit Notifier(Calls& calls) : calls_(calls) {}
        void EMailStatus() override { calls_.push_back("email"); }
        void SMStatus() override { calls_.push_back("sms"); }

    private:
        Calls& calls_;
    };

    class Printer : public StatusPrinter {
    public:
        explicit Printer(Calls& calls) : calls_(calls) {}
        void PrintStatus1Click() override { calls_.push_back("print"); }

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
    Tiles tiles{calls};
    Sound sound{calls};
    Programs programs{calls};
    Notifier notifier{calls};
    Printer printer{calls};
    QuietTimer quietTimer{calls};
};

} // namespace tally::test
