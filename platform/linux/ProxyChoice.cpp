/*
 * Chooses a proxy from environment variables and decides which hosts bypass it. proxyFor first
 * rules out loopback hosts and hosts the no_proxy list covers, and only then reads the variable
 * for the scheme. bypasses splits the list into lower-case entries and tests each against the host
 * as plainHost normalises it, through matches, which sends network entries to inNetwork and all
 * others through entryHost. ipv4 parses a dotted quad into one 32-bit number, which both
 * isLoopback and network matching compare.
 */
#include "platform/linux/ProxyChoice.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>
#include <vector>

namespace tally {

namespace {

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::vector<std::string> entriesOf(const std::string& list) {
    std::vector<std::string> entries;
    std::string entry;
    // The appended comma ends the last entry like the others, so "a,b" yields both; runs of commas
    // and spaces never yield empty entries.
    for (const char c : list + ",") {
        if (c == ',' || std::isspace(static_cast<unsigned char>(c))) {
            if (!entry.empty())
                entries.push_back(lowerCase(entry));
            entry.clear();
        } else {
            entry += c;
        }
    }
    return entries;
}

// "[::1]" and "::1" alike; a host name keeps its letters, without a final ".".
std::string plainHost(std::string host) {
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    if (!host.empty() && host.back() == '.')
        host.pop_back();
    return lowerCase(host);
}

// An entry without "*." or "." in front and without a ":port" behind.
std::string entryHost(std::string entry) {
    if (entry.starts_with("*."))
        entry.erase(0, 2);
    else if (entry.starts_with("."))
        entry.erase(0, 1);
    const bool bracketed = entry.starts_with("[");
    // A bracketed entry loses what follows "]:"; an unbracketed one is cut at its colon only when
    // that colon is its only one, so "host:8080" becomes "host" while "::1" keeps all its colons.
    const std::size_t colon = bracketed ? entry.find("]:") : entry.find(':');
    if (colon != std::string::npos &&
        (bracketed || entry.find(':', colon + 1) == std::string::npos))
        entry.erase(bracketed ? colon + 1 : colon);
    return plainHost(entry);
}

std::optional<std::uint32_t> ipv4(const std::string& text) {
    std::uint32_t value = 0;
    int parts = 0;
    std::size_t at = 0;
    while (parts < 4) {
        std::size_t end = at;
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])) &&
               end - at < 3)
            ++end;
        if (end == at)
            return std::nullopt;
        const int part = std::stoi(text.substr(at, end - at));
        if (part > 255)
            return std::nullopt;
        value = (value << 8) | static_cast<std::uint32_t>(part);
        ++parts;
        at = end;
        if (parts < 4) {
            if (at >= text.size() || text[at] != '.')
                return std::nullopt;
            ++at;
        }
    }
    if (at != text.size())
        return std::nullopt;
    return value;
}

bool inNetwork(const std::string& host, const std::string& network) {
    const std::size_t slash = network.find('/');
    const std::optional<std::uint32_t> address = ipv4(host);
    const std::optional<std::uint32_t> base = ipv4(network.substr(0, slash));
    // matches calls this only when the entry has a slash; the bits are limited to two digits, so
    // stoi cannot overflow.
    const std::string bitsText = network.substr(slash + 1);
    if (!address || !base || bitsText.empty() || bitsText.size() > 2 ||
        !std::all_of(bitsText.begin(), bitsText.end(),
                     [](unsigned char c) { return std::isdigit(c); }))
        return false;
    const int bits = std::stoi(bitsText);
    if (bits > 32)
        return false;
    const std::uint32_t mask = bits == 0 ? 0 : ~std::uint32_t{0} << (32 - bits);
    return (*address & mask) == (*base & mask);
}

bool matches(const std::string& host, const std::string& entry) {
    if (entry.find('/') != std::string::npos)
        return inNetwork(host, entry);
    const std::string name = entryHost(entry);
    if (name.empty())
        return false;
    if (host == name)
        return true;
    // A name covers its subdomains; an address covers nothing but itself.
    return !ipv4(host) && host.size() > name.size() && host.ends_with("." + name);
}

} // namespace

std::string ProxyChoice::proxyFor(const std::string& scheme, const std::string& host) const {
    // Because no_proxy is read before the scheme, a bypassed host gets no proxy for any scheme;
    // schemes other than http and https always go direct.
    if (isLoopback(host) || bypasses(host, firstSet("no_proxy", "NO_PROXY")))
        return {};
    const std::string kind = lowerCase(scheme);
    // HTTP_PROXY in capitals is not read: a CGI program's environment may
    // carry it from a request header.
    if (kind == "http")
        return firstSet("http_proxy", nullptr);
    if (kind == "https")
        return firstSet("https_proxy", "HTTPS_PROXY");
    return {};
}

bool ProxyChoice::bypasses(const std::string& host, const std::string& noProxy) {
    // The host is normalised like the entries, so "[::1]" meets a "::1" entry and "Example.COM."
    // meets "example.com".
    const std::string plain = plainHost(host);
    for (const std::string& entry : entriesOf(noProxy)) {
        if (entry == "*" || matches(plain, entry))
            return true;
    }
    return false;
}

bool ProxyChoice::isLoopback(const std::string& host) {
    const std::string plain = plainHost(host);
    if (plain == "localhost" || plain.ends_with(".localhost") || plain == "::1")
        return true;
    const std::optional<std::uint32_t> address = ipv4(plain);
    return address && (*address >> 24) == 127;
}

std::string ProxyChoice::firstSet(const char* name, const char* otherName) const {
    // The first name wins; a variable that is set but empty counts as unset and falls through to
    // the other name, and a null otherName skips the second try.
    for (const char* variable : {name, otherName}) {
        if (variable == nullptr)
            continue;
        const std::optional<std::string> value = environment_.variable(variable);
        if (value && !value->empty())
            return *value;
    }
    return {};
}

} // namespace tally
