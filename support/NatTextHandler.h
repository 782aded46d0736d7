#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace tally {

class Clock;
class Environment;

// The program's toolbox of 8-bit string operations. Every list-shaped text
// (device lines, index lists, name lists, gateway parameters) is taken apart
// with ExtractField. Positions are counted from 1 where the comments say so;
// letter case is compared for ASCII letters only.
class NatTextHandler {
public:
    // Drops n leading fields (each up to and including the first separator;
    // nothing when the separator is absent), then, with cutOff, keeps the text
    // before the next separator. So with cutOff it is field n (from 0) and a
    // field number past the last separator gives the last field; without it,
    // field n and everything after it. An empty separator is never found and,
    // with cutOff, gives an empty text.
    static std::string ExtractField(std::string_view text, int n, std::string_view separator,
                                    bool cutOff);

    // Drops n leading fields as ExtractField does, then cuts the text just
    // before the m-th occurrence of the separator. With fewer than m
    // occurrences the text is unchanged; m of 0 gives an empty text unless the
    // text begins with the separator.
    static std::string KeepBeforeSeparator(std::string_view text, int n, int m,
                                           std::string_view separator);

    // Replaces every occurrence of search, ignoring letter case, scanning from
    // the end so inserted text is never scanned again.
    static std::string ReplaceAll(std::string_view text, std::string_view search,
                                  std::string_view replacement);

    // Number of positions at which search occurs, ignoring letter case;
    // overlapping occurrences count. An empty search counts every position.
    static int CountOf(std::string_view text, std::string_view search);

    // The stored gateway-password encoding. Character p (from 1) with code c
    // becomes c + 2p + 48, brought into 49..122 by steps of 74; Unscramble
    // reverses it into 48..121.
    static std::string Scramble(std::string_view text);
    static std::string Unscramble(std::string_view text);

    // True when Unscramble(Scramble(text)) gives text back: every character
    // has a code from 48 ("0") to 121 ("y").
    static bool SurvivesScrambling(std::string_view text);

    // Maps a well-known folder name (ignoring letter case) to a folder path
    // ending with "/". Paths keep their letter case. See the table in the
    // source file for the names and where each comes from.
    static std::string ExpandFolder(std::string_view name, const Environment& environment);

    // Waits seconds × 1000 ms by the monotonic clock, running processEvents on
    // every pass (at least once). Ends early if the clock goes backwards.
    // processEvents decides whether a pass sleeps briefly.
    static void WaitSeconds(int seconds, const Clock& clock,
                            const std::function<void()>& processEvents);

    // Appends count line breaks, each LF followed by CR.
    static void AddLineBreaks(int count, std::string& text);
};

} // namespace tally
