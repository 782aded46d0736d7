#pragma once

#include <string>

namespace tally {

// Plays sound files: once, in a loop until stopped, and stops whatever plays.
// A file that cannot be played is silence, never an error.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    virtual void playOnce(const std::string& file) = 0;
    virtual void playLooped(const std::string& file) = 0;
    virtual void stop() = 0;
};

} // namespace tally
