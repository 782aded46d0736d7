// Sends one e-mail through the gateway's SMTP client, for the tests that
// read what a real server receives:
//   gateway_send_mail <smtp:// URL> <recipient> <subject> <body>
// Exits 0 once the server took the message, else 1 with libcurl's reason.
#include "gateway/CurlMailTransport.h"
#include "gateway/MailComposer.h"

#include <cstdio>

int main(int argc, char** argv) {
    using namespace tally::gateway;
    if (argc != 5) {
        std::fputs("usage: gateway_send_mail URL RECIPIENT SUBJECT BODY\n", stderr);
        return 2;
    }
    SmtpSettings smtp;
    smtp.url = argv[1];
    smtp.from = "Tally Lamp <gateway@example.com>";
    smtp.startTls = StartTls::Off;
    smtp.timeoutSeconds = 10;
    const MailMessage mail = composeMail(smtp.from, {argv[2]}, StatusMessage{argv[3], argv[4]},
                                         "Mon, 14 Dec 2026 01:00:00 +0000", "1.probe@gateway");
    const DeliveryResult result = CurlMailTransport(smtp).send(mail);
    if (!result.delivered)
        std::fprintf(stderr, "not delivered: %s\n", result.error.c_str());
    return result.delivered ? 0 : 1;
}
