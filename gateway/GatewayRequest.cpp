/*
 * Turns the raw query after "?" into one request variant: an e-mail, an SMS, a release query, or a
 * BadRequest whose detail goes to the log. parseGatewayQuery first tries to split an SMS on its
 * raw commas. Any other query is percent-decoded whole, and its two-character code picks
 * parseEmail, parseSms or a release query. Text that comes from the query and goes into a request
 * or a log detail is passed through toUtf8 and usually singleLine.
 */
#include "gateway/GatewayRequest.h"

#include "gateway/PercentCoding.h"
#include "gateway/Utf8Text.h"

#include <algorithm>
#include <optional>

namespace tally::gateway {
namespace {

// Keeps empty pieces: "a;;b" gives "a", "", "b", an empty text gives one empty piece, and a
// trailing separator gives a trailing empty piece. parseEmail relies on that last piece to see the
// closing bar.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    while (true) {
        const auto end = text.find(separator, start);
        // On the last piece end is npos, so end - start wraps to a huge length, and substr clamps
        // it to the rest of the text.
        parts.push_back(text.substr(start, end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

// Strips spaces only, not tabs or line feeds; text made only of spaces gives an empty string.
std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// A plain mailbox: local@domain, printable ASCII or UTF-8, nothing that
// could close an address or start a header.
bool isMailbox(const std::string& address) {
    // Requires exactly one "@", neither first nor last, at most 254 bytes, and bytes that toUtf8
    // leaves unchanged.
    const auto at = address.find('@');
    if (at == std::string::npos || at == 0 || at + 1 == address.size() ||
        address.find('@', at + 1) != std::string::npos || address.size() > 254 ||
        toUtf8(address) != address)
        return false;
    // Bytes above 0x7F pass, so non-ASCII UTF-8 is allowed; control bytes, space, DEL and the
    // listed punctuation are refused.
    return std::none_of(address.begin(), address.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte <= 0x20 || byte == 0x7F ||
               std::string_view("<>()[]\\,;:\"").find(c) != std::string_view::npos;
    });
}

// "N device(s) behind NAME unreachable."
bool isBehindLine(const std::string& line) {
    constexpr std::string_view kMiddle = " device(s) behind ";
    constexpr std::string_view kEnd = " unreachable.";
    // digits is the length of the leading number and must be 1 to 6. In "3 device(s) behind Hall
    // unreachable." it is 1; the size test (more than 1 + 18 + 13) then demands a name of at least
    // one byte.
    const auto digits = line.find_first_not_of("0123456789");
    return digits != 0 && digits != std::string::npos && digits <= 6 &&
           line.compare(digits, kMiddle.size(), kMiddle) == 0 &&
           line.size() > digits + kMiddle.size() + kEnd.size() && line.ends_with(kEnd);
}

GatewayRequest parseEmail(const std::string& fields) {
    // Only the first bar ends the addresses; the body may hold any number of bars.
    const auto bar = fields.find('|');
    if (bar == std::string::npos)
        return BadRequest{"e-mail without \"|\" after the addresses"};
    EmailRequest request;
    // Entries are separated by ";", and blank ones such as the one after a trailing ";" are
    // skipped.
    for (const std::string& entry : split(fields.substr(0, bar), ';')) {
        const std::string address = trimmed(entry);
        if (address.empty())
            continue;
        if (!isMailbox(address))
            return BadRequest{"not an e-mail address: \"" + singleLine(toUtf8(address)) + "\""};
        request.recipients.push_back(address);
    }
    if (request.recipients.empty())
        return BadRequest{"e-mail without an address"};
    // The cap is checked only after every address passed isMailbox.
    if (request.recipients.size() > kMaxRecipients)
        return BadRequest{"e-mail to " + std::to_string(request.recipients.size()) +
                          " addresses, more than " + std::to_string(kMaxRecipients)};
    const std::string body = fields.substr(bar + 1);
    // Only a body exactly equal to the test text is a test; it carries no rows.
    if (body == kTestMessage) {
        request.isTest = true;
        return request;
    }
    std::vector<std::string> items = split(body, '|');
    // After the closing bar nothing, or the monitor's behind lines alone: a
    // body cut short is refused.
    if (!items.back().empty()) {
        // A single non-empty item means the body has no bar at all.
        if (items.size() == 1)
            return BadRequest{"status rows do not end with \"|\""};
        // Every line must match; a trailing line feed leaves an empty line, which fails
        // isBehindLine and refuses the request.
        for (const std::string& line : split(items.back(), '\n')) {
            if (!isBehindLine(line))
                return BadRequest{"status rows do not end with \"|\""};
            request.behindLines.push_back(singleLine(toUtf8(line)));
        }
    }
    // Drops the piece after the last bar, which is empty or the behind lines already kept.
    items.pop_back(); // after the closing bar
    // "A|h|Disk Low|OK|" splits into five items, and four remain here: one row.
    if (items.size() % 4 != 0)
        return BadRequest{"status rows do not have four fields each"};
    for (std::size_t i = 0; i < items.size(); i += 4) {
        StatusRow row{singleLine(toUtf8(items[i])), singleLine(toUtf8(items[i + 1])), items[i + 2],
                      items[i + 3]};
        // A gap ("||||" per row) passes; any other row needs one of the two disk words and one of
        // the two ping words. The row number is 1-based.
        if (!row.isGap() && ((row.disk != "Disk Low" && row.disk != "Unknown") ||
                             (row.ping != "Failed" && row.ping != "OK")))
            return BadRequest{"row " + std::to_string(i / 4 + 1) + " has no disk and ping status"};
        request.rows.push_back(std::move(row));
    }
    return request;
}

// "+", digits and spaces, starting with "+" or a digit: the number reaches an
// SMS command as a word of its own, and a word starting with "-" would be
// read as an option.
bool isPhoneNumber(const std::string& number) {
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    // At most 32 bytes; the first byte is "+" or a digit, so no number starts with "-".
    if (number.empty() || number.size() > 32 || (number[0] != '+' && !digit(number[0])))
        return false;
    // After the first byte only digits and spaces are allowed, and at least one digit is required,
    // so "+" alone is refused.
    return std::all_of(number.begin() + 1, number.end(),
                       [&digit](char c) { return digit(c) || c == ' '; }) &&
           std::any_of(number.begin(), number.end(), digit);
}

GatewayRequest smsOf(std::string user, std::string password, const std::string& number,
                     const std::string& text) {
    SmsRequest request;
    request.user = std::move(user);
    request.password = std::move(password);
    // Spaces around the number are removed before the check and are not part of the stored number.
    request.number = trimmed(number);
    if (!isPhoneNumber(request.number))
        return BadRequest{"not a telephone number: \"" + singleLine(toUtf8(request.number)) + "\""};
    request.text = plainLines(toUtf8(text));
    // Trailing line feeds are dropped, so text of only spaces, or only spaces followed by line
    // feeds, is refused as empty.
    while (!request.text.empty() && request.text.back() == '\n')
        request.text.pop_back();
    if (trimmed(request.text).empty())
        return BadRequest{"SMS without text"};
    // The test is judged on the text as received, before plainLines and the trimming.
    request.isTest = text == kTestMessage;
    return request;
}

// user,password,number,text. The password may hold commas (the monitor does
// not filter it); the other fields cannot, so the last two commas end it.
GatewayRequest parseSms(const std::string& fields) {
    // For "u,p,a,ss,+49 1,hi", first ends "u", last and beforeLast frame "+49 1", and the password
    // is "p,a,ss".
    const auto first = fields.find(',');
    const auto last = fields.rfind(',');
    // The last == 0 guard keeps last - 1 from wrapping.
    const auto beforeLast =
        last == std::string::npos || last == 0 ? std::string::npos : fields.rfind(',', last - 1);
    // Fewer than three commas leaves beforeLast at or before first, and the query is refused.
    if (first == std::string::npos || beforeLast == std::string::npos || beforeLast <= first)
        return BadRequest{"SMS without user, password, number and text"};
    return smsOf(fields.substr(0, first), fields.substr(first + 1, beforeLast - first - 1),
                 fields.substr(beforeLast + 1, last - beforeLast - 1), fields.substr(last + 1));
}

// The monitor escapes a comma inside a field, so a query whose raw form has
// exactly four SMS fields is split before decoding; any field may then hold
// a comma. Other senders fall back to the last-two-commas rule.
std::optional<GatewayRequest> parseEscapedSms(const std::string& rawFields) {
    // nullopt hands the query back to the caller's decode-then-split path. Broken encoding in a
    // four-field query is refused outright rather than falling back.
    const std::vector<std::string> raw = split(rawFields, ',');
    if (raw.size() != 4)
        return std::nullopt;
    std::vector<std::string> fields;
    for (const std::string& field : raw) {
        auto decoded = percentDecode(field);
        if (!decoded)
            return BadRequest{"broken percent-encoding"};
        fields.push_back(std::move(*decoded));
    }
    return smsOf(std::move(fields[0]), std::move(fields[1]), fields[2], fields[3]);
}

} // namespace

GatewayRequest parseGatewayQuery(const std::string& rawQuery) {
    // rfind at position 0 is a prefix test on the still-encoded query.
    if (rawQuery.rfind("11,", 0) == 0)
        if (auto request = parseEscapedSms(rawQuery.substr(3)))
            return *request;
    // An "11," query whose raw form did not have four fields reaches here and is decoded whole.
    const auto decoded = percentDecode(rawQuery);
    if (!decoded)
        return BadRequest{"broken percent-encoding"};
    const std::string& query = *decoded;
    // The code is exactly two bytes followed by ",", so "1,x" or "100,x" is refused.
    if (query.size() < 3 || query[2] != ',')
        return BadRequest{"no request code"};
    const std::string code = query.substr(0, 2);
    const std::string fields = query.substr(3);
    if (code == "10")
        return parseEmail(fields);
    if (code == "11")
        return parseSms(fields);
    // Everything after the comma, commas included, is the product code.
    if (code == "42")
        return ReleaseQuery{singleLine(toUtf8(fields))};
    return BadRequest{"unknown request code \"" + singleLine(toUtf8(code)) + "\""};
}

} // namespace tally::gateway
