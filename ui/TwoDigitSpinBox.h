#pragma once

#include <QSpinBox>

namespace tally {

// A spin box that always shows two digits, as times of day are written.
class TwoDigitSpinBox : public QSpinBox {
    Q_OBJECT
public:
    explicit TwoDigitSpinBox(int maximum, QWidget* parent = nullptr);

protected:
    QString textFromValue(int value) const override;
};

} // namespace tally
