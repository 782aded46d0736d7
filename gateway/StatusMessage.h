#pragma once

#include "gateway/GatewayRequest.h"

#include <string>

namespace tally::gateway {

// The readable e-mail made from a request: a subject naming what happened and
// a plain-text body (for the status form a table in list order).
struct StatusMessage {
    std::string subject;
    std::string body; // lines ended by "\n"

    static StatusMessage fromEmail(const EmailRequest& request);
};

// The status table alone: device, address, disk, ping; gaps as blank rows.
std::string statusTable(const std::vector<StatusRow>& rows);

// "Tally Lamp: Router failed; Mail low on disk space".
std::string statusSubject(const std::vector<StatusRow>& rows);

// A template with {name} placeholders filled with escaped values; unknown
// placeholders stay as they are.
std::string fillTemplate(const std::string& text,
                         const std::vector<std::pair<std::string, std::string>>& values);

} // namespace tally::gateway
