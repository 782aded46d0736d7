#pragma once

#include "core/MessageBoxes.h"

namespace tally {

class Journal;

// Message boxes that note each box in the journal before showing it.
class JournalMessageBoxes : public MessageBoxes {
public:
    JournalMessageBoxes(MessageBoxes& boxes, Journal& journal) : boxes_(boxes), journal_(journal) {}

    void error(const std::string& text) override;
    void warning(const std::string& text) override;
    void information(const std::string& text) override;
    bool confirm(const std::string& text) override;
    // Noted as the box it looks like, also when its text replaces an open box's.
    void alert(AlertBoxKind kind, AlertBoxLook look, const std::string& text) override;

private:
    MessageBoxes& boxes_;
    Journal& journal_;
};

} // namespace tally
