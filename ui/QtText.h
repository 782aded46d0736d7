#pragma once

#include <QString>

#include <string>

namespace tally {

// The logic keeps texts as 8-bit strings (one byte per character, as the
// settings file stores them); the windows use QString. These two are the one
// place where the two meet.
QString toQString(const std::string& text);
std::string toStdString(const QString& text);

} // namespace tally
