/*
 * Each box is noted in the journal before the wrapped boxes show it, so the line exists even while
 * a modal box waits for an answer.
 */
#include "app/JournalMessageBoxes.h"

#include "app/Journal.h"

namespace tally {

void JournalMessageBoxes::error(const std::string& text) {
    journal_.messageBox("error", text);
    boxes_.error(text);
}

void JournalMessageBoxes::warning(const std::string& text) {
    journal_.messageBox("warning", text);
    boxes_.warning(text);
}

void JournalMessageBoxes::information(const std::string& text) {
    journal_.messageBox("information", text);
    boxes_.information(text);
}

bool JournalMessageBoxes::confirm(const std::string& text) {
    journal_.messageBox("confirm", text);
    return boxes_.confirm(text);
}

void JournalMessageBoxes::alert(AlertBoxKind kind, AlertBoxLook look, const std::string& text) {
    // An alert is noted by its look alone: a Warning look as "warning", any other look as
    // "information", whatever its kind.
    journal_.messageBox(look == AlertBoxLook::Warning ? "warning" : "information", text);
    boxes_.alert(kind, look, text);
}

} // namespace tally
