/*
 * Sends one mail per call over SMTP with libcurl, using a fresh easy handle for each attempt. send
 * decides from the URL scheme and the starttls setting how many attempts to make and with what
 * security. attempt turns the message into a list of bracketed recipients, a header list and a
 * single-part MIME body, then runs the transfer. textList and mailBody return owning pointers that
 * are null when memory runs out, and attempt sends nothing in that case. The SMTP settings are
 * held by reference, so they must outlive the transport.
 */
#include "gateway/CurlMailTransport.h"

#include <algorithm>
#include <curl/curl.h>
#include <memory>
#include <string>
#include <vector>

namespace tally::gateway {
namespace {

using Mime = std::unique_ptr<curl_mime, decltype(&curl_mime_free)>;
using TextList = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

// Keeps the texts in their given order. An empty input also yields a null list, so callers must
// compare against the input before treating null as out of memory.
TextList textList(const std::vector<std::string>& texts) {
    TextList list(nullptr, &curl_slist_free_all);
    for (const std::string& text : texts) {
        curl_slist* longer = curl_slist_append(list.get(), text.c_str());
        if (longer == nullptr)
            return TextList(nullptr, &curl_slist_free_all);
        // The old head is now part of the longer list; resetting without release would free nodes
        // that the new list still uses.
        list.release();
        list.reset(longer);
    }
    return list;
}

// The message as one quoted-printable text part; libcurl wraps it in
// multipart/mixed and adds the MIME version. Null when out of memory.
Mime mailBody(CURL* handle, const std::string& body) {
    // If the MIME init fails, part stays null and the single check below covers both failures.
    Mime mime(curl_mime_init(handle), &curl_mime_free);
    curl_mimepart* part = mime ? curl_mime_addpart(mime.get()) : nullptr;
    if (part == nullptr || curl_mime_data(part, body.data(), body.size()) != CURLE_OK ||
        curl_mime_type(part, "text/plain; charset=UTF-8") != CURLE_OK ||
        curl_mime_encoder(part, "quoted-printable") != CURLE_OK)
        return Mime(nullptr, &curl_mime_free);
    return mime;
}

} // namespace

std::string CurlMailTransport::envelopeAddress(const std::string& from) {
    // Uses the last pair of angle brackets: "Ops <box>" gives "box", while "box" or ">x<" (close
    // before open) is returned unchanged.
    const auto open = from.rfind('<');
    const auto close = from.rfind('>');
    if (open == std::string::npos || close == std::string::npos || close < open)
        return from;
    return from.substr(open + 1, close - open - 1);
}

// "optional" is tried as "required" first: a server without STARTTLS then
// gets a second try in clear, and that one never carries the login.
DeliveryResult CurlMailTransport::send(const MailMessage& message) {
    const bool startTls = smtp_.url.rfind("smtp://", 0) == 0;
    if (!startTls || smtp_.startTls == StartTls::Off)
        return attempt(message, Security::AsUrl).result;
    const Attempt secure = attempt(message, Security::StartTls);
    // Falls back only when the server refused STARTTLS and the mode is optional; in required mode
    // every failure is returned as it is.
    if (!secure.startTlsRefused || smtp_.startTls != StartTls::Optional)
        return secure.result;
    DeliveryResult clear = attempt(message, Security::ClearWithoutLogin).result;
    if (!clear.delivered && !smtp_.user.empty())
        clear.error += " (the server offers no STARTTLS, so the login was not sent)";
    return clear;
}

CurlMailTransport::Attempt CurlMailTransport::attempt(const MailMessage& message,
                                                      Security security) {
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(),
                                                                   &curl_easy_cleanup);
    if (!curl)
        return {{false, "could not start the SMTP client"}, false};
    std::vector<std::string> bracketed;
    for (const std::string& recipient : message.recipients)
        bracketed.push_back("<" + recipient + ">");
    // RCPT TO expects each address in angle brackets.
    const TextList recipients = textList(bracketed);
    const TextList headers = textList(message.headers);
    const Mime body = mailBody(curl.get(), message.body);
    // No recipients legitimately gives a null list, so a null list counts as a failure only when
    // there was something to append.
    if ((!recipients && !bracketed.empty()) || !headers || !body)
        return {{false, "could not build the message"}, false};
    char error[CURL_ERROR_SIZE] = {};
    CURL* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, smtp_.url.c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // With CURLUSESSL_ALL, a server that will not upgrade ends the transfer with
    // CURLE_USE_SSL_FAILED, which marks the attempt as refused below.
    if (security == Security::StartTls)
        curl_easy_setopt(handle, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    if (!smtp_.caFile.empty())
        curl_easy_setopt(handle, CURLOPT_CAINFO, smtp_.caFile.c_str());
    // The clear retry never gets the credentials, so the password never travels unencrypted.
    if (!smtp_.user.empty() && security != Security::ClearWithoutLogin) {
        curl_easy_setopt(handle, CURLOPT_USERNAME, smtp_.user.c_str());
        curl_easy_setopt(handle, CURLOPT_PASSWORD, smtp_.password.c_str());
    }
    // Built by appending: GCC 12 misreads a prepended "<" + text as
    // overlapping copies (-Wrestrict) at -O3.
    std::string from = "<";
    from += envelopeAddress(message.from);
    from += '>';
    // MAIL FROM takes the bare address in brackets, not the display name.
    curl_easy_setopt(handle, CURLOPT_MAIL_FROM, from.c_str());
    curl_easy_setopt(handle, CURLOPT_MAIL_RCPT, recipients.get());
    // For SMTP these are the message's own headers, written after libcurl's
    // Content-Type and Mime-Version.
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
    // The MIME tree and both lists are locals that live until curl_easy_perform returns, as
    // libcurl requires.
    curl_easy_setopt(handle, CURLOPT_MIMEPOST, body.get());
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, static_cast<long>(smtp_.timeoutSeconds));
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT,
                     static_cast<long>(std::min(smtp_.timeoutSeconds, 15)));
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error);
    const CURLcode result = curl_easy_perform(handle);
    // startTlsRefused is set only for the STARTTLS failure, so other errors never trigger the
    // clear retry.
    if (result != CURLE_OK)
        return {{false, error[0] != '\0' ? std::string(error) : curl_easy_strerror(result)},
                result == CURLE_USE_SSL_FAILED};
    return {{true, {}}, false};
}

} // namespace tally::gateway
