#pragma once

#include "core/MessageBoxes.h"

#include <array>

#include <QMessageBox>
#include <QPointer>

namespace tally {

// The logic's message boxes as Qt message boxes under the program's title:
// modal ones, and the alert boxes, which wait for nobody (one per kind).
class QtMessageBoxes : public MessageBoxes {
public:
    QtMessageBoxes() = default;
    ~QtMessageBoxes() override;
    QtMessageBoxes(const QtMessageBoxes&) = delete;
    QtMessageBoxes& operator=(const QtMessageBoxes&) = delete;

    void error(const std::string& text) override;
    void warning(const std::string& text) override;
    void information(const std::string& text) override;
    bool confirm(const std::string& text) override;
    void alert(AlertBoxKind kind, AlertBoxLook look, const std::string& text) override;

    // The open alert box of a kind; null when none is on screen.
    QMessageBox* openAlert(AlertBoxKind kind) const;

private:
    static constexpr std::size_t kAlertKinds = 3;
    std::array<QPointer<QMessageBox>, kAlertKinds> alerts_;
};

} // namespace tally
