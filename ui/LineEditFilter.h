#pragma once

#include <QString>

class QLineEdit;

namespace tally {

// Puts a cleaned text into a line edit after the user typed or pasted,
// keeping the cursor where the user left it.
class LineEditFilter {
public:
    static void showCleaned(QLineEdit& edit, const QString& typed, const QString& cleaned);
};

} // namespace tally
