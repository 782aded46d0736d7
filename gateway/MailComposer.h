#pragma once

#include "gateway/StatusMessage.h"

#include <string>
#include <vector>

namespace tally::gateway {

// An e-mail as handed to the SMTP client: envelope and the message text.
struct MailMessage {
    std::string from;
    std::vector<std::string> recipients;
    std::string text; // headers and body, CRLF line ends
};

// Builds the message text: UTF-8 plain text in quoted-printable, the subject
// as an encoded word when it is not plain ASCII.
MailMessage composeMail(const std::string& from, const std::vector<std::string>& recipients,
                        const StatusMessage& message, const std::string& date,
                        const std::string& messageId);

std::string quotedPrintable(const std::string& text);
std::string encodedHeaderWord(const std::string& utf8);

} // namespace tally::gateway
