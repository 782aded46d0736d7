#pragma once

#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace tally::test {

// Runs body in a forked child and returns the text it gave back through a
// pipe: for what must happen in a process of its own (dropped rights, a
// descriptor limit, another network namespace) without touching the test
// runner. "no pipe" or "no child" when the child could not be started.
inline std::string textFromChild(const std::function<std::string()>& body) {
    int channel[2];
    if (::pipe(channel) != 0)
        return "no pipe";
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(channel[0]);
        ::close(channel[1]);
        return "no child";
    }
    if (child == 0) {
        ::close(channel[0]);
        const std::string said = body();
        const ssize_t written = ::write(channel[1], said.data(), said.size());
        ::_exit(written < 0 ? 1 : 0);
    }
    ::close(channel[1]);
    std::string said;
    char buffer[512];
    for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, static_cast<std::size_t>(got));
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return said;
}

} // namespace tally::test
