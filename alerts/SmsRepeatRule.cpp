/*
 * Counts identical consecutive status texts and fires once, when the run reaches the given length.
 */
#include "alerts/SmsRepeatRule.h"

namespace tally {

bool SmsRepeatRule::shouldSend(const std::string& text, int consecutive) {
    if (text == lastText_)
        ++repeatCount_;
    else
        repeatCount_ = 0;
    lastText_ = text;
    return repeatCount_ == consecutive;
}

} // namespace tally
