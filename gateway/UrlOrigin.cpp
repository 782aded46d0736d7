#include "gateway/UrlOrigin.h"

namespace tally::gateway {

std::string urlOrigin(const std::string& url) {
    const auto schemeEnd = url.find("://");
    if (schemeEnd == std::string::npos)
        return "(address not shown)";
    const auto authorityStart = schemeEnd + 3;
    // The authority ends at the first "/", "?" or "#", or else at the end of the string.
    const auto authorityEnd = url.find_first_of("/?#", authorityStart);
    std::string authority = url.substr(authorityStart, authorityEnd == std::string::npos
                                                           ? std::string::npos
                                                           : authorityEnd - authorityStart);
    // "user:password@host": the credentials are not logged either.
    if (const auto at = authority.rfind('@'); at != std::string::npos)
        authority.erase(0, at + 1);
    return url.substr(0, authorityStart) + authority;
}

} // namespace tally::gateway
