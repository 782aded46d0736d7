#include "metrics/MetricsAddress.h"

#include "platform/Environment.h"

#include <algorithm>
#include <charconv>
#include <sstream>

namespace tally {

namespace {

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

bool isHostText(const std::string& host, bool bracketed) {
    if (host.empty())
        return false;
    return std::all_of(host.begin(), host.end(), [bracketed](char c) {
        const bool common = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
                            (c >= 'A' && c <= 'Z') || c == '.' || c == '-';
        return common || (bracketed && (c == ':' || c == '%' || c == '_'));
    });
}

std::optional<int> portOf(const std::string& text) {
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != text.npos)
        return std::nullopt;
    int port = 0;
    std::from_chars(text.data(), text.data() + text.size(), port);
    if (port > 65535)
        return std::nullopt;
    return port;
}

// The first line that is neither blank nor a comment.
std::string firstSettingLine(const std::string& fileText) {
    std::istringstream lines(fileText);
    for (std::string line; std::getline(lines, line);) {
        const std::string value = trimmed(line.substr(0, line.find('#')));
        if (!value.empty())
            return value;
    }
    return {};
}

} // namespace

std::optional<MetricsAddress> MetricsAddress::parse(const std::string& text, std::string& error) {
    const std::string expected = "expected HOST:PORT or [IPV6]:PORT, e.g. 127.0.0.1:9330";
    const bool bracketed = !text.empty() && text.front() == '[';
    const auto colon = bracketed ? text.find("]:") + 1 : text.rfind(':');
    if (colon == std::string::npos || colon == 0) {
        error = "\"" + text + "\" has no port; " + expected;
        return std::nullopt;
    }
    MetricsAddress address;
    address.host = bracketed ? text.substr(1, colon - 2) : text.substr(0, colon);
    if (!isHostText(address.host, bracketed)) {
        error = "\"" + text + "\" names no host; " + expected;
        return std::nullopt;
    }
    const auto port = portOf(text.substr(colon + 1));
    if (!port) {
        error = "\"" + text + "\" has no port from 0 to 65535; " + expected;
        return std::nullopt;
    }
    address.port = *port;
    return address;
}

std::optional<MetricsAddress> MetricsAddress::chosen(const Environment& environment,
                                                     const std::string& filePath,
                                                     const std::string& fileText,
                                                     std::string& error) {
    std::string source = kVariable;
    std::string value;
    if (const auto variable = environment.variable(kVariable)) {
        value = trimmed(*variable);
    } else {
        source = filePath;
        value = firstSettingLine(fileText);
        if (value.empty())
            return std::nullopt;
    }
    // Set to nothing: switched off, as when it is not set.
    if (value.empty())
        return std::nullopt;
    auto address = parse(value, error);
    if (!address)
        error = source + ": " + error;
    return address;
}

std::string MetricsAddress::text() const {
    const bool v6 = host.find(':') != std::string::npos;
    return (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

} // namespace tally
