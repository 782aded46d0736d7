"""The monitor and the notification gateway together: the real program under
Xvfb watches a silent host in a network namespace and sends its e-mail alert
through the real gateway to an SMTP server with a login and STARTTLS.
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
        "SMSFail=0",
        "Skin=opus",
        "Device=Loop1,127.0.0.1,Yes,None, ,No,",
        "Device= , , , , ,,",
        "Device=Silent Box," + silent_address + ",Yes,None, ,No,",
    ]
    return "\r\n".join(lines) + "\r\n"


@unittest.skipUnless(support.is_root(), "needs root for network namespaces and raw ICMP")
@unittest.skipUnless(support.have_tools("Xvfb", "ip", "openssl"), "needs Xvfb, iproute2 and openssl")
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
        self.gateway = gateway_support.Gateway(
            "[server]\nport = 0\n"
            f"[smtp]\nurl = smtp://127.0.0.1:{self.smtp.port}\nuser = mailer\npassword = s3cret\n"
            f"from = Tally Lamp <gateway@example.com>\nca_file = {certificate.cert}\n",
            folder=self.folder)
        self.closers.append(self.gateway.close)

    def tearDown(self):
        for close in reversed(self.closers):
            close()

    def test_an_outage_arrives_as_an_email_through_the_gateway(self):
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
        self.assertEqual(message.get_content().replace("\r\n", "\n"),
                         "Device      " + "Address".ljust(width) + "  Disk     Ping\n"
                         "Loop1       " + "127.0.0.1".ljust(width) + "  Unknown  OK\n"
                         "\n"
                         "Silent Box  " + address.ljust(width) + "  Unknown  Failed\n")
        self.assertTrue(self.gateway.logged("e-mail \"Tally Lamp: Silent Box failed\" to "
                                            "admin@example.com, oncall@example.com delivered"))


if __name__ == "__main__":
    unittest.main()
