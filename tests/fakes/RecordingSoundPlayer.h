#pragma once

#include "platform/SoundPlayer.h"

#include <string>
#include <vector>

namespace tally::test {

// Writes what it was asked to play or stop into one list.
class RecordingSoundPlayer : public SoundPlayer {
public:
    std::vector<std::string> calls;

    void playOnce(const std::string& file) override { calls.push_back("once " + file); }
    void playLooped(const std::string& file) override { calls.push_back("looped " + file); }
    void stop() override { calls.push_back("stop"); }
};

} // namespace tally::test
