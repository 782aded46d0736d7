#pragma once

#include "ui/models/DeviceForm.h"
#include "ui/models/DeviceGrid.h"

#include <optional>
#include <string>

namespace tally {

// The device dialog's form between the grid and the dialog. It is never
// reset between uses, so adding a device starts from what the previous use
// left.
class DeviceFields {
public:
    // What the dialog shows when it opens.
    const DeviceForm& form() const { return form_; }
    // What the dialog's controls held when it closed, by OK or not.
    void store(const DeviceForm& form) { form_ = form; }

    // Loads the form from a grid row. A space check of another kind leaves
    // the disk choice and the numbers as they were.
    void loadFrom(const DeviceGrid::Row& row, const DeviceGrid::Unseen& unseen);

    // Writes the form into a grid row. Without a disk choice the row's space
    // check stays as it was. A maintenance period runs from now.
    void writeInto(DeviceGrid::Row& row, DeviceGrid::Unseen& unseen, const LocalTime& now) const;
    // When the form's maintenance window ends, "YYYY-MM-DD HH:MM"; empty for none.
    std::string maintenanceEnd(const LocalTime& now) const;
    // "YYYY-MM-DD HH:MM" back as a moment; nothing when it is not one.
    static std::optional<LocalTime> momentOf(const std::string& text);

    // Whether the name holds more than spaces.
    bool hasName() const;

private:
    static std::string withoutSurroundingSpaces(const std::string& text);

    DeviceForm form_;
};

} // namespace tally
