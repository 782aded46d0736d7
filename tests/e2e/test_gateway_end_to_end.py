"""The monitor and the notification gateway together: the real program under
Xvfb watches a silent host in a network namespace and sends its e-mail alert
through the real gateway to an SMTP server with a login and STARTTLS, and its
text messages to a local HTTP server standing in for the SMS provider.
Needs root (namespaces, raw ICMP)."""

import email
import email.policy
import os
import shutil
import sys
import tempfile
import unittest

import e2e_support as support

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "gateway"))
import gateway_support  # noqa: E402  (beside the gateway's own tests)
from test_end_to_end import ProgramRun  # noqa: E402

PROGRAM_DIR = os.environ.get("TALLY_PROGRAM_DIR", "")
CYCLE_S = 30  # Interval=3, the shortest


def settings_text(silent_address):
    lines = [
        "[Tally Lamp 2.20]",
        "Interval=3",
        "Threshold=1",
        "ReleaseNotify=0,Tally Lamp v2.22",
        "MsgDeviceFail=0",
        "MsgLowDisk=0",
        "MsgDeviceOnline=0",
        "EMailFail=1",
        "EMailAddr=admin@example.com;oncall@example.com",
        "SMSFail=1",
        "SMSnum=5551234;+44 20 7946 0000",
        "SMSuser=user",
        "SMSconsec=1",
        "Skin=opus",
        "Device=Loop1,127.0.0.1,Yes,None, ,No,",
        "Device= , , , , ,,",
        "Device=Silent Box," + silent_address + ",Yes,None, ,No,",
    ]
    return "\r\n".join(lines) + "\r\n"


@unittest.skipUnless(support.is_root(), "needs root for network namespaces and raw ICMP")
@unittest.skipUnless(support.have_tools("Xvfb", "xdpyinfo", "ip", "openssl"),
                     "needs Xvfb, xdpyinfo, iproute2 and openssl")
@unittest.skipUnless(os.path.isfile(os.path.join(PROGRAM_DIR, "tallylamp")) and
                     os.path.isfile(os.path.join(PROGRAM_DIR, "tallylamp-gateway")),
                     "TALLY_PROGRAM_DIR must name the built program folder")
class GatewayEndToEndTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="tally-gateway-e2e-")
        self.closers = [lambda: shutil.rmtree(self.folder, ignore_errors=True)]
        display = support.Display()
        self.closers.append(display.close)
        self.display = display.name
        self.host = support.SilentHost()
        self.closers.append(self.host.close)
        certificate = gateway_support.Certificate(self.folder)
        self.smtp = gateway_support.SmtpServer(certificate)
        self.closers.append(self.smtp.close)
        self.provider = gateway_support.RecordingHttpServer()
        self.closers.append(self.provider.close)
        self.gateway = gateway_support.Gateway(
            "[server]\nport = 0\n"
            f"[smtp]\nurl = smtp://127.0.0.1:{self.smtp.port}\nuser = mailer\npassword = s3cret\n"
            f"from = Tally Lamp <gateway@example.com>\nca_file = {certificate.cert}\n"
            f"[sms]\naccount = user:\nprovider_url = {self.provider.url}/send?to={{number}}&text={{text}}\n",
            folder=self.folder)
        self.closers.append(self.gateway.close)

    def tearDown(self):
        for close in reversed(self.closers):
            close()

    def test_an_outage_arrives_as_an_email_and_texts_through_the_gateway(self):
        program = os.path.join(self.folder, "program")
        shutil.copytree(PROGRAM_DIR, program)
        with open(os.path.join(program, "TallyLamp.ini"), "w", encoding="latin-1",
                  newline="") as settings:
            settings.write(settings_text(self.host.address))
        run = ProgramRun(program, self.display, self.gateway.port)
        self.closers.append(run.stop)

        self.assertTrue(support.wait_for(lambda: run.logged("NOTIFICATION: Success"), 60),
                        (run.lines(), self.gateway.log))
        self.assertTrue(run.logged("DEVICE(S) OFF-LINE: Silent Box"))
        self.assertGreaterEqual(len(self.smtp.messages), 1)
        sent = self.smtp.messages[0]
        self.assertTrue(sent["tls"])
        self.assertEqual(sent["to"], ["admin@example.com", "oncall@example.com"])
        message = email.message_from_bytes(sent["content"], policy=email.policy.default)
        self.assertEqual(message["Subject"], "Tally Lamp: Silent Box failed")
        address = self.host.address
        width = max(len("Address"), len(address), len("127.0.0.1"))
        # The text is the message's one plain-text part.
        self.assertEqual(message.get_body(preferencelist=("plain",)).get_content()
                         .replace("\r\n", "\n"),
                         "Device      " + "Address".ljust(width) + "  Disk     Ping\n"
                         "Loop1       " + "127.0.0.1".ljust(width) + "  Unknown  OK\n"
                         "\n"
                         "Silent Box  " + address.ljust(width) + "  Unknown  Failed\n")
        # The gateway logs a delivery after answering it.
        self.assertTrue(support.wait_for(lambda: self.gateway.logged(
            "e-mail \"Tally Lamp: Silent Box failed\" to "
            "admin@example.com, oncall@example.com delivered"), 5))

        # The next firing cycle sees the same outage again: one text per number.
        self.assertTrue(support.wait_for(lambda: len(self.provider.requests) >= 2, CYCLE_S + 30),
                        (run.lines(), self.gateway.log))
        self.assertEqual([request["path"] for request in self.provider.requests],
                         ["/send?to=5551234&text=Silent%20Box%20%28Failed%29",
                          "/send?to=%2B44%2020%207946%200000&text=Silent%20Box%20%28Failed%29"])
        self.assertTrue(support.wait_for(
            lambda: sum("NOTIFICATION: Success" in line for line in run.entries("LOG")) >= 3, 15))
        self.assertFalse(run.logged("NOTIFICATION: Failed"))


if __name__ == "__main__":
    unittest.main()
