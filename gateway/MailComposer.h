#pragma once

#include "gateway/StatusMessage.h"

#include <string>
#include <vector>

namespace tally::gateway {

// An e-mail as handed to the SMTP client: the envelope, the message's own
// headers and its plain-text body. The client writes the MIME structure and
// encodes the body.
struct MailMessage {
    std::string from;
    std::vector<std::string> recipients;
    std::vector<std::string> headers; // whole header lines, folded with CRLF and a space
    std::string body;                 // UTF-8, CRLF line ends
};

// From, To, Subject (an encoded word when it is not plain ASCII), Date,
// Message-ID and the mark of an automatic message; the body with CRLF line
// ends.
MailMessage composeMail(const std::string& from, const std::vector<std::string>& recipients,
                        const StatusMessage& message, const std::string& date,
                        const std::string& messageId);

// The text as is when a reader would show it unchanged, else as encoded
// words folded onto lines of their own.
std::string encodedHeaderWord(const std::string& utf8);

} // namespace tally::gateway
