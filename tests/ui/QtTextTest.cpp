/*
 * Checks that toQString maps each byte to the character with the same code, 0 to 255, so
 * toStdString gives the same bytes back, and that characters above that range come back as "?".
 */
#include "ui/QtText.h"

#include <gtest/gtest.h>

namespace tally {
namespace {

TEST(QtTextTest, EightBitTextSurvivesTheRoundTrip) {
    const std::string text = "Caf\xE9 \xBB 100%, \"x\"";
    const QString shown = toQString(text);
    EXPECT_EQ(shown.size(), static_cast<qsizetype>(text.size()));
    EXPECT_EQ(shown.at(3), QChar(0xE9));
    EXPECT_EQ(toStdString(shown), text);
}

TEST(QtTextTest, CharactersBeyondEightBitsBecomeQuestionMarks) {
    EXPECT_EQ(toStdString(QStringLiteral("a\u20ACb")), "a?b");
}

} // namespace
} // namespace tally
