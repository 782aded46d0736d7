/*
 * Tests how text moves between the settings' bytes and Qt strings: a round trip through toQString
 * and toStdString for UTF-8 input, and keptOrEdited, which the cases expect to hand back the
 * stored bytes untouched when the shown text is unchanged and the shown text as UTF-8 once edited.
 */
#include "platform/linux/QtText.h"

#include <gtest/gtest.h>

namespace tally {
namespace {

// The settings' bytes are text in the locale's encoding, UTF-8 here.
TEST(QtTextTest, BytesAreReadAndWrittenInTheLocalesEncoding) {
    struct Case {
        std::string bytes;
        QString text;
    };
    const Case cases[] = {
        {"Router 1, \"x\" 100%", QStringLiteral("Router 1, \"x\" 100%")},
        {"B\xC3\xBCro", QStringLiteral("B\u00FCro")},
        {"/srv/Daten-\xC3\xA9", QStringLiteral("/srv/Daten-\u00E9")},
        {"\xE2\x82\xAC 5 \xC2\xBB", QStringLiteral("\u20AC 5 \u00BB")},
        {"", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(toQString(c.bytes), c.text);
        EXPECT_EQ(toStdString(c.text), c.bytes);
    }
}

TEST(QtTextTest, AFieldNobodyEditedKeepsItsBytes) {
    struct Case {
        const char* what;
        std::string stored;
        QString shown;
        std::string kept;
    };
    // 0xE9 alone is not valid UTF-8, so this string cannot survive a round trip.
    const std::string latin1 = "Caf\xE9";
    const Case cases[] = {
        {"not UTF-8, unchanged", latin1, toQString(latin1), latin1},
        {"not UTF-8, edited", latin1, QStringLiteral("Caf\u00E9s"), "Caf\xC3\xA9s"},
        {"UTF-8, unchanged", "B\xC3\xBCro", QStringLiteral("B\u00FCro"), "B\xC3\xBCro"},
        {"UTF-8, edited", "B\xC3\xBCro", QStringLiteral("B\u00FCros"), "B\xC3\xBCros"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(keptOrEdited(c.stored, c.shown), c.kept);
    }
    // Converting and writing back the Latin-1 bytes changes them, which is why an unchanged field
    // must return its stored bytes.
    EXPECT_NE(toStdString(toQString(latin1)), latin1) << "why the bytes must be kept";
}

} // namespace
} // namespace tally
