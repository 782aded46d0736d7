#pragma once

#include "ui/models/DeviceForm.h"
#include "ui/models/DeviceGrid.h"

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
    void loadFrom(const DeviceGrid::Row& row);

    // Writes the form into a grid row. Without a disk choice the row's space
    // check stays as it was.
    void writeInto(DeviceGrid::Row& row) const;

    // Whether the name holds more than spaces.
    bool hasName() const;

private:
    static std::string withoutSurroundingSpaces(const std::string& text);

    DeviceForm form_;
};

} // namespace tally
