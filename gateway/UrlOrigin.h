#pragma once

#include <string>

namespace tally::gateway {

// The scheme, host and port of a URL ("https://chat.example.com:8443"),
// without user, path, query or fragment: a webhook's path carries its access
// token, so only this part may be logged.
std::string urlOrigin(const std::string& url);

} // namespace tally::gateway
