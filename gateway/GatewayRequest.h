#pragma once

#include <cstddef>
#include <string>
#include <variant>
#include <vector>

namespace tally::gateway {

// One row of a status e-mail; a gap has every field empty.
struct StatusRow {
    std::string name;
    std::string host;
    std::string disk; // "Disk Low" or "Unknown"
    std::string ping; // "Failed" or "OK"
    bool isGap() const { return name.empty() && host.empty() && disk.empty() && ping.empty(); }
    friend bool operator==(const StatusRow&, const StatusRow&) = default;
};

// Code 10: addresses + "|" + body (the test text or the status rows).
struct EmailRequest {
    std::vector<std::string> recipients;
    bool isTest = false;
    std::vector<StatusRow> rows;
    // After the rows: "N device(s) behind NAME unreachable.", one a line.
    std::vector<std::string> behindLines = {};
};

// Code 11: user, password, number, text ("%0A" already a line feed).
struct SmsRequest {
    std::string user;
    std::string password;
    std::string number;
    std::string text;
    bool isTest = false;
};

// Code 42: the product code.
struct ReleaseQuery {
    std::string productCode;
};

struct BadRequest {
    std::string detail; // for the log; the answer says only "bad request"
};

using GatewayRequest = std::variant<EmailRequest, SmsRequest, ReleaseQuery, BadRequest>;

inline constexpr const char* kTestMessage = "Tally Lamp Test Message";

// Addresses one e-mail request may name; each counts against the e-mail budget.
inline constexpr std::size_t kMaxRecipients = 10;

// Reads the query after "?" as it arrived (still percent-encoded) and splits
// it into the fields of its request code: an SMS on its raw commas when it
// has exactly four fields (so escaped commas stay in their field), otherwise
// after decoding. Text fields come out as valid UTF-8.
GatewayRequest parseGatewayQuery(const std::string& rawQuery);

} // namespace tally::gateway
