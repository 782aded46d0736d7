#pragma once

#include "platform/PercentEncoder.h"

namespace tally {

// Percent-encoding by Qt Core.
class QtPercentEncoder : public PercentEncoder {
public:
    std::string encoded(std::string_view bytes, std::string_view keptAsIs) const override;
};

} // namespace tally
