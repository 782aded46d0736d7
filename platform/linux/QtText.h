#pragma once

#include <string>

#include <QString>

namespace tally {

// Text at the edge to Qt and the system. The logic keeps texts as the bytes
// the settings file holds; those bytes are text in the locale's encoding
// (UTF-8 here), as file names and command lines are. The windows and the
// platform services convert through these and nothing else.
QString toQString(const std::string& bytes);
std::string toStdString(const QString& text);

// The bytes a field shown from stored bytes stands for now: the stored bytes
// themselves while the field still shows them, so bytes that the locale's
// encoding cannot show go back to the file unchanged; else the field's text.
std::string keptOrEdited(const std::string& stored, const QString& shown);

} // namespace tally
