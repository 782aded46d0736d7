/*
 * Spin box ranged 0..maximum that shows values padded to two digits, so 7 reads "07".
 */
#include "ui/TwoDigitSpinBox.h"

namespace tally {

TwoDigitSpinBox::TwoDigitSpinBox(int maximum, QWidget* parent) : QSpinBox(parent) {
    setRange(0, maximum);
}

QString TwoDigitSpinBox::textFromValue(int value) const {
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace tally
