"""The real program keeps checking while an alert box stays open: a silent
host in a network namespace raises a failure box that nobody closes, the
echo requests go on reaching the host, a second device that falls silent
meanwhile still sends its e-mail, and its text replaces the open box's
instead of opening a second one. Needs root (namespaces, raw ICMP)."""

import os
import shutil
import subprocess
import tempfile
import unittest
import urllib.parse

import e2e_support as support

PROGRAM_DIR = os.environ.get("TALLY_PROGRAM_DIR", "")
TITLE = "Tally Lamp v2.22"
CYCLE_S = 30  # Interval=3, the shortest


def echo_requests_received(namespace):
    """The namespace's own count of ICMP echo requests that arrived (IcmpMsg
    InType8 of /proc/net/snmp); counted even when echo replies are off."""
    snmp = support.run("ip", "netns", "exec", namespace, "cat", "/proc/net/snmp").stdout
    rows = [line.split()[1:] for line in snmp.splitlines() if line.startswith("IcmpMsg:")]
    if len(rows) < 2:
        return 0
    counts = dict(zip(rows[0], rows[1]))
    return int(counts.get("InType8", 0))


def settings_text(silent_address, second_address):
    lines = [
        "[Tally Lamp 2.20]",
        "Interval=3",
        "Threshold=1",
        "ReleaseNotify=0,Tally Lamp v2.22",
        "MsgDeviceFail=1",
        "MsgDeviceFailTxt=Device failure: %devices%.",
        "MsgLowDisk=0",
        "MsgDeviceOnline=0",
        "EMailFail=1",
        "EMailAddr=admin@example.com",
        "Skin=opus",
        "Device=Silent," + silent_address + ",Yes,None, ,No,",
        "Device=Second," + second_address + ",Yes,None, ,No,",
        "Device=Loop1,127.0.0.1,Yes,None, ,No,",
    ]
    return "\r\n".join(lines) + "\r\n"


@unittest.skipUnless(support.is_root(), "needs root for network namespaces and raw ICMP")
@unittest.skipUnless(support.have_tools("Xvfb", "xdotool", "ip"), "needs Xvfb, xdotool and iproute2")
@unittest.skipUnless(os.path.isfile(os.path.join(PROGRAM_DIR, "tallylamp")),
                     "TALLY_PROGRAM_DIR must name the built program folder")
class KeepsWatchingTest(unittest.TestCase):
    def setUp(self):
        self.display = support.Display()
        self.addCleanup(self.display.close)
        self.silent = support.SilentHost()
        self.addCleanup(self.silent.close)
        # Answers until the test makes it fall silent; its own names and /30.
        self.second = support.SilentHost(tag="w2", second_octet=19, answering=True)
        self.addCleanup(self.second.close)
        self.gateway = support.GatewayServer()
        self.addCleanup(self.gateway.close)
        self.folder = tempfile.mkdtemp(prefix="tally-watch-")
        self.addCleanup(shutil.rmtree, self.folder, True)
        shutil.copytree(PROGRAM_DIR, self.folder, dirs_exist_ok=True)
        for leftover in ("TallyLamp.ini", "TallyLamp.220"):
            if os.path.exists(os.path.join(self.folder, leftover)):
                os.remove(os.path.join(self.folder, leftover))
        with open(os.path.join(self.folder, "TallyLamp.ini"), "w", encoding="latin-1",
                  newline="") as settings:
            settings.write(settings_text(self.silent.address, self.second.address))
        self.journal = os.path.join(self.folder, "journal.txt")
        self.process = support.start_program(self.folder, self.journal, self.gateway.port,
                                             self.display)
        self.addCleanup(self.stop_program)

    def stop_program(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()

    def journal_entries(self, kind):
        try:
            with open(self.journal, encoding="latin-1") as journal:
                lines = [line.rstrip("\n") for line in journal]
        except FileNotFoundError:
            return []
        prefix = kind + " "
        return [line[len(prefix):] for line in lines if line.startswith(prefix)]

    def box_texts(self):
        return [entry.split(" ", 1)[1] for entry in self.journal_entries("BOX")]

    def email_bodies(self):
        prefix = "/cgi-bin/userc.pl?10,"
        return [urllib.parse.unquote(path)[len(prefix):]
                for path in self.gateway.requests if path.startswith(prefix)]

    def open_boxes(self):
        """The program's windows on screen under its title, the bar left out
        (it is the first one made)."""
        env = dict(os.environ, DISPLAY=self.display.name)
        found = subprocess.run(
            ["xdotool", "search", "--onlyvisible", "--name", f"^{TITLE}$"],
            env=env, capture_output=True, text=True).stdout.split()
        return max(len(found) - 1, 0)

    def test_an_open_failure_box_holds_no_check(self):
        # The first cycle finds the silent host: one failure box, left open.
        self.assertTrue(support.wait_for(lambda: self.box_texts(), 40), self.journal_entries("LOG"))
        self.assertEqual(self.box_texts(), ["Device failure: Silent."])
        self.assertTrue(support.wait_for(lambda: self.open_boxes() == 1, 10))
        requests_at_box = echo_requests_received(self.silent.namespace)

        # Meanwhile the second device falls silent.
        self.second.set_answering(False)

        # Two further cycles reach the silent host (two echo requests each)
        # while the box stays open.
        self.assertTrue(
            support.wait_for(
                lambda: echo_requests_received(self.silent.namespace) >= requests_at_box + 4,
                2 * CYCLE_S + 30),
            f"echo requests: {requests_at_box} when the box opened, "
            f"{echo_requests_received(self.silent.namespace)} now; "
            f"log: {self.journal_entries('LOG')}")

        # The second failure still sends its e-mail ...
        self.assertTrue(support.wait_for(lambda: len(self.email_bodies()) >= 2, 20),
                        self.gateway.requests)
        self.assertEqual(self.email_bodies()[1],
                         "admin@example.com|Silent|" + self.silent.address + "|Unknown|Failed|"
                         "Second|" + self.second.address + "|Unknown|Failed|"
                         "Loop1|127.0.0.1|Unknown|OK|")
        self.assertIn("DEVICE(S) OFF-LINE: Second", " ".join(self.journal_entries("LOG")))

        # ... and its text replaces the open box's: one box, not two.
        self.assertTrue(support.wait_for(
            lambda: self.box_texts()[-1:] == ["Device failure: Second."], 10), self.box_texts())
        self.assertEqual(self.open_boxes(), 1)
        self.assertIsNone(self.process.poll())


if __name__ == "__main__":
    unittest.main()
