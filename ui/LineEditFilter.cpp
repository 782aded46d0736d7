/*
 * Replaces an edited line with its cleaned text and keeps the cursor where it was.
 */
#include "ui/LineEditFilter.h"

#include <algorithm>

#include <QLineEdit>

namespace tally {

void LineEditFilter::showCleaned(QLineEdit& edit, const QString& typed, const QString& cleaned) {
    if (typed == cleaned)
        return;
    const qsizetype dropped = typed.size() - cleaned.size();
    // The cursor moves back by the characters dropped and stays inside the new text: cursor 5 with
    // two dropped gives 3.
    const qsizetype cursor =
        std::clamp<qsizetype>(edit.cursorPosition() - dropped, 0, cleaned.size());
    edit.setText(cleaned);
    edit.setCursorPosition(static_cast<int>(cursor));
}

} // namespace tally
