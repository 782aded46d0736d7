/*
 * Checks settings text by running the full reader and keeping only its problems. report formats
 * one problem as "file:line: message", and readsCompletely is false when any problem stopped the
 * reader.
 */
#include "core/SettingsCheck.h"

#include "core/SettingsReader.h"

#include <algorithm>

namespace tally {

std::vector<SettingsProblem> SettingsCheck::problems(const std::string& content) {
    return SettingsReader::read(content).problems;
}

std::string SettingsCheck::report(const std::string& file, const SettingsProblem& problem) {
    return file + ":" + std::to_string(problem.line) + ": " + problem.message;
}

bool SettingsCheck::readsCompletely(const std::vector<SettingsProblem>& problems) {
    return std::none_of(problems.begin(), problems.end(),
                        [](const SettingsProblem& problem) { return problem.stopsReading; });
}

} // namespace tally
