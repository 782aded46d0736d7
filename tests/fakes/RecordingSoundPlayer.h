#pragma once

#include "platform/SoundPlayer.h"

#include <string>
#include <vector>

namespace tally::test {

// Writes what it was asked to play or stop into a list of its own, or into
// one it shares with other recorders.
class RecordingSoundPlayer : public SoundPlayer {
private:
    std::vector<std::string> own_;

public:
    RecordingSoundPlayer() : calls(own_) {}
    explicit RecordingSoundPlayer(std::vector<std::string>& shared) : calls(shared) {}

    std::vector<std::string>& calls;

    void playOnce(const std::string& file) override { calls.push_back("play once " + file); }
    void playLooped(const std::string& file) override { calls.push_back("loop " + file); }
    void stop() override { calls.push_back("stop sound"); }
};

} // namespace tally::test
