"""The real program as a service with a router and three devices behind it
(Via lines) in a network namespace, plus one device on loopback: the router
goes silent, and there is one alert, naming the router and "3 device(s)
behind Router unreachable.", three devices unreachable in the metrics and the
history; "tallylamp --ack" acknowledges the router in the running program and
its outage keeps the time; the router answers again, and all four are checked
within 2 s of each other."""

import json
import os
import re
import shutil
import subprocess
import tempfile
import unittest
import urllib.parse
import urllib.request

import e2e_support as support
from test_headless import ErrorLines, no_display_environment

PROGRAM_DIR = os.environ.get("TALLY_PROGRAM_DIR", "")
PROGRAM = os.path.join(PROGRAM_DIR, "tallylamp")
BEHIND = ("Cam", "Printer", "Nas")


class SilentSubnet:
    """A /29 in a network namespace of its own, reached over a veth pair: the
    router's address and those of the devices behind it all answer ICMP echo
    or all stay silent, as a router that stops forwarding leaves them. Names
    and addresses come from the process id, as SilentHost's do."""

    def __init__(self, count):
        pid = os.getpid()
        suffix = str(pid % 100000)
        self.namespace = f"tallyqd-{suffix}"
        self.outer = f"tlqdo{suffix}"
        inner = f"tlqdi{suffix}"
        block = (pid % 8192) * 8
        prefix = f"198.19.{block // 256}."
        local = prefix + str(block % 256 + 1)
        self.addresses = [prefix + str(block % 256 + 2 + n) for n in range(count)]
        support.run("ip", "netns", "del", self.namespace, check=False)
        support.run("ip", "link", "del", self.outer, check=False)
        support.run("ip", "netns", "add", self.namespace)
        support.run("ip", "link", "add", self.outer, "type", "veth", "peer", "name", inner)
        support.run("ip", "link", "set", inner, "netns", self.namespace)
        support.run("ip", "addr", "add", local + "/29", "dev", self.outer)
        support.run("ip", "link", "set", self.outer, "up")
        for address in self.addresses:
            self._inside("ip", "addr", "add", address + "/29", "dev", inner)
        self._inside("ip", "link", "set", inner, "up")
        self._inside("ip", "link", "set", "lo", "up")
        self.set_answering(True)

    def _inside(self, *command, check=True):
        return support.run("ip", "netns", "exec", self.namespace, *command, check=check)

    def set_answering(self, answering):
        value = "0" if answering else "1"
        self._inside("sysctl", "-q", "-w", f"net.ipv4.icmp_echo_ignore_all={value}")

    def set_dropped(self, addresses):
        """Echo requests to these addresses are dropped inside the namespace;
        an empty list drops none."""
        self._inside("nft", "delete", "table", "inet", "tallyqd", check=False)
        if not addresses:
            return
        self._inside("nft", "add", "table", "inet", "tallyqd")
        self._inside("nft", "add", "chain", "inet", "tallyqd", "input",
                     "{ type filter hook input priority 0 ; }")
        self._inside("nft", "add", "rule", "inet", "tallyqd", "input", "ip", "daddr",
                     "{ " + ", ".join(addresses) + " }", "icmp", "type", "echo-request", "drop")

    def close(self):
        support.run("ip", "netns", "del", self.namespace, check=False)
        support.run("ip", "link", "del", self.outer, check=False)


def settings_text(router, behind):
    lines = [
        "[Tally Lamp 2.20]",
        "Interval=3",
        "Threshold=1",
        "ReleaseNotify=0,Tally Lamp v2.22",
        "MsgDeviceFail=1",
        "EMailFail=1",
        "EMailAddr=admin@example.com",
        "Device=Loop,127.0.0.1,Yes,None, ,No,",
        "Device=Router," + router + ",Yes,None, ,No,",
    ] + ["Device=%s,%s,Yes,None, ,No," % pair for pair in zip(BEHIND, behind)]
    lines += ["Via=%s,Router" % name for name in BEHIND]
    return "\r\n".join(lines) + "\r\n"


@unittest.skipUnless(support.is_root(), "needs root for network namespaces and raw ICMP")
@unittest.skipUnless(support.have_tools("ip"), "needs ip")
@unittest.skipUnless(os.path.isfile(PROGRAM), "TALLY_PROGRAM_DIR must name the built program folder")
class QuietDevicesTest(unittest.TestCase):
    def setUp(self):
        self.subnet = SilentSubnet(1 + len(BEHIND))
        self.addCleanup(self.subnet.close)
        self.gateway = support.GatewayServer()
        self.addCleanup(self.gateway.close)
        self.folder = tempfile.mkdtemp(prefix="tally-quiet-")
        self.addCleanup(shutil.rmtree, self.folder, True)
        self.runtime = os.path.join(self.folder, "runtime")
        os.mkdir(self.runtime, 0o700)
        self.program = os.path.join(self.folder, "tallylamp")
        shutil.copy2(PROGRAM, self.program)
        self.settings = os.path.join(self.folder, "service.ini")
        self.history_file = os.path.join(self.folder, "history.sqlite")
        with open(self.settings, "w", newline="") as settings:
            settings.write(settings_text(self.subnet.addresses[0], self.subnet.addresses[1:]))

    def environment(self):
        return no_display_environment(
            XDG_CONFIG_HOME=os.path.join(self.folder, "config"),
            XDG_RUNTIME_DIR=self.runtime,
            TALLYLAMP_WEB_HOST="http://127.0.0.1:%d" % self.gateway.port,
            TALLYLAMP_METRICS="127.0.0.1:0")

    def start(self):
        process = subprocess.Popen(
            [self.program, "--headless", "--settings", self.settings,
             "--history-file", self.history_file],
            env=self.environment(), stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        self.addCleanup(self._stop, process)
        self.errors = ErrorLines(process.stderr)
        self.assertTrue(support.wait_for(lambda: self.errors.find("metrics at http"), 15),
                        self.errors.all())
        self.metrics_url = re.search(r"(http://\S+)", self.errors.find("metrics at")[0]).group(1)
        return process

    @staticmethod
    def _stop(process):
        if process.poll() is None:
            process.terminate()
            process.wait(timeout=30)
        process.stderr.close()

    def tallylamp(self, *arguments):
        return subprocess.run([self.program, *arguments], capture_output=True, text=True,
                              timeout=30, env=self.environment())

    def samples(self, family):
        """Device name to the family's sample."""
        with urllib.request.urlopen(self.metrics_url, timeout=10) as answer:
            text = answer.read().decode()
        return {match.group(1): match.group(2)
                for match in re.finditer(r'^%s\{device="([^"]*)"[^}]*\} (\d)' % family, text, re.M)}

    def failure_emails(self):
        prefix = "/cgi-bin/userc.pl?10,"
        bodies = [urllib.parse.unquote(path)[len(prefix):]
                  for path in self.gateway.requests if path.startswith(prefix)]
        return [body for body in bodies if "|Failed|" in body]

    def history(self, *arguments):
        result = self.tallylamp(*arguments, "--history-file", self.history_file, "--format", "json")
        self.assertEqual(result.returncode, 0, result.stderr)
        return json.loads(result.stdout)

    def test_a_silent_router_alerts_once_for_itself_and_the_devices_behind_it(self):
        everyone = ("Loop", "Router") + BEHIND
        self.start()
        self.assertTrue(support.wait_for(
            lambda: self.samples("tallylamp_device_up") == {name: "1" for name in everyone}, 30),
            self.errors.all())

        # Silent: one alert, for the router, with the devices behind it.
        self.subnet.set_answering(False)
        self.assertTrue(support.wait_for(
            lambda: len(self.samples("tallylamp_device_unreachable")) == 3, 45), self.errors.all())
        self.assertEqual(self.samples("tallylamp_device_unreachable"),
                         {name: "1" for name in BEHIND})
        self.assertEqual(self.samples("tallylamp_device_up"), {"Loop": "1", "Router": "0"})
        self.assertTrue(support.wait_for(self.failure_emails, 15), self.errors.all())
        (email,) = self.failure_emails()
        self.assertIn("|Router|" + self.subnet.addresses[0] + "|Unknown|Failed|", email)
        self.assertTrue(email.endswith("|3 device(s) behind Router unreachable."), email)
        for name in BEHIND:
            self.assertIn("|%s|" % name, email)
        self.assertEqual(self.errors.find(r"^<4>WARNING: Device failure: "),
                         ["<4>WARNING: Device failure: Router. "
                          "3 device(s) behind Router unreachable."], self.errors.all())
        self.assertTrue(self.errors.find(
            r"^<4>DEVICE\(S\) UNREACHABLE THROUGH Router: Cam, Nas, Printer\.$"),
            self.errors.all())

        # Acknowledged from outside, by the running program.
        acknowledged = self.tallylamp("--ack", "Router")
        self.assertEqual((acknowledged.returncode, acknowledged.stdout),
                         (0, "Router acknowledged\n"), acknowledged.stderr)
        self.assertTrue(support.wait_for(
            lambda: self.errors.find(r"^<6>DEVICE ACKNOWLEDGED: Router\.$"), 10), self.errors.all())
        refused = self.tallylamp("--ack", "Loop")
        self.assertEqual((refused.returncode, refused.stderr),
                         (1, "tallylamp: Loop is not failing\n"))
        unknown = self.tallylamp("--ack", "Nobody")
        self.assertEqual((unknown.returncode, unknown.stderr),
                         (1, "tallylamp: no device named Nobody\n"))
        self.assertTrue(support.wait_for(
            lambda: [o for o in self.history("--outages") if o["acknowledged"]], 15))
        (outage,) = self.history("--outages")
        self.assertEqual((outage["device"], outage["end"]), ("Router", None))
        self.assertGreaterEqual(outage["acknowledged"], outage["start"])

        # The devices behind it are kept as unreachable, with no outage of their own.
        checks = self.history("--history")
        for name in BEHIND:
            self.assertIn("unreachable", [c["verdict"] for c in checks if c["device"] == name])
        self.assertNotIn("failed", [c["verdict"] for c in checks if c["device"] in BEHIND])

        # Back: the four are all checked within 2 s of the router's answer.
        self.subnet.set_answering(True)
        self.assertTrue(support.wait_for(
            lambda: self.samples("tallylamp_device_up") == {name: "1" for name in everyone}, 45),
            self.errors.all())
        self.assertEqual(self.samples("tallylamp_device_unreachable"), {})
        checks = self.history("--history")
        router_back = min(c["time"] for c in checks
                          if c["device"] == "Router" and c["verdict"] == "up"
                          and c["time"] > outage["start"])
        for name in BEHIND:
            back = [c["time"] for c in checks if c["device"] == name and c["verdict"] == "up"
                    and c["time"] >= router_back]
            self.assertTrue(back, (name, checks))
            self.assertLessEqual(seconds_between(router_back, min(back)), 2, (name, checks))
        self.assertEqual(len(self.failure_emails()), 1, self.failure_emails())
        closed = self.history("--outages")
        self.assertEqual([(o["device"], o["end"] is not None) for o in closed], [("Router", True)])

    @unittest.skipUnless(support.have_tools("nft"), "needs nft")
    def test_devices_still_silent_when_their_router_answers_are_checked_again_at_once(self):
        self.start()
        self.subnet.set_answering(False)
        self.assertTrue(support.wait_for(
            lambda: len(self.samples("tallylamp_device_unreachable")) == 3, 60), self.errors.all())

        # The router answers; those behind it still do not. They stay quiet in
        # that cycle and are checked again at once, then alert on their own.
        self.subnet.set_dropped(self.subnet.addresses[1:])
        self.subnet.set_answering(True)
        self.assertTrue(support.wait_for(
            lambda: self.samples("tallylamp_device_up").get("Router") == "1", 45),
            self.errors.all())
        self.assertTrue(support.wait_for(
            lambda: self.samples("tallylamp_device_up") == {
                "Loop": "1", "Router": "1", **{name: "0" for name in BEHIND}}, 15),
            self.errors.all())
        self.assertEqual(self.samples("tallylamp_device_unreachable"), {})
        checks = self.history("--history")
        router_back = min(c["time"] for c in checks
                          if c["device"] == "Router" and c["verdict"] == "up"
                          and any(d["device"] == "Router" and d["verdict"] == "failed"
                                  and d["time"] < c["time"] for d in checks))
        for name in BEHIND:
            failed = [c["time"] for c in checks if c["device"] == name
                      and c["verdict"] == "failed" and c["time"] > router_back]
            self.assertTrue(failed, (name, checks))
            # The next interval would be 30 s away; the check made at once is
            # one batch with its time-outs later.
            self.assertLess(seconds_between(router_back, min(failed)), 10, (name, checks))
        self.assertTrue(support.wait_for(
            lambda: any("|Cam|" in email for email in self.failure_emails()), 15),
            self.failure_emails())


def seconds_between(earlier, later):
    """Seconds from one ISO 8601 time of the history to another."""
    from datetime import datetime
    return (datetime.fromisoformat(later) - datetime.fromisoformat(earlier)).total_seconds()


if __name__ == "__main__":
    unittest.main()
