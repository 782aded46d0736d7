#pragma once

#include "platform/DiskSurvey.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tally::test {

// Disk figures by path; paths not listed do not exist. Answers each survey at
// once, or, with holdAnswers set, when the test calls answerHeld().
class FakeDiskSurvey : public DiskSurvey {
public:
    std::map<std::string, DiskMeasurement> volumes;
    std::vector<std::string> measured;
    bool holdAnswers = false;

    void measureAll(std::vector<std::string> paths, Done done) override {
        measured.insert(measured.end(), paths.begin(), paths.end());
        held_.emplace_back(std::move(paths), std::move(done));
        if (!holdAnswers)
            answerHeld();
    }

    std::size_t heldSurveys() const { return held_.size(); }

    // Answers the surveys held so far with the figures in volumes now.
    void answerHeld() {
        auto surveys = std::move(held_);
        held_.clear();
        for (auto& [paths, done] : surveys) {
            std::vector<DiskMeasurement> figures;
            for (const std::string& path : paths) {
                const auto found = volumes.find(path);
                figures.push_back(found == volumes.end() ? DiskMeasurement::missing()
                                                         : found->second);
            }
            done(std::move(figures));
        }
    }

private:
    std::vector<std::pair<std::vector<std::string>, Done>> held_;
};

} // namespace tally::test
