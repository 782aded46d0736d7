"""The history of the real program, headless: a loopback device and a silent
namespace host checked for two cycles, the program stopped and started
again. The checks from before the restart are in --history and behind the
uptime metrics at once, and --outages lists the silent host's outage as
open, with its reason. Also the command line's exit codes."""

import csv
import io
import json
import os
import re
import shutil
import signal
import subprocess
import tempfile
import unittest
import urllib.request

import e2e_support as support
from test_headless import ErrorLines, no_display_environment, settings_text

PROGRAM_DIR = os.environ.get("TALLY_PROGRAM_DIR", "")
PROGRAM = os.path.join(PROGRAM_DIR, "tallylamp")


@unittest.skipUnless(support.is_root(), "needs root for network namespaces and raw ICMP")
@unittest.skipUnless(support.have_tools("ip"), "needs ip")
@unittest.skipUnless(os.path.isfile(PROGRAM), "TALLY_PROGRAM_DIR must name the built program folder")
class HistoryTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.host = support.SilentHost(tag="hi", second_octet=19)

    @classmethod
    def tearDownClass(cls):
        cls.host.close()

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="tally-history-")
        # A portable program: its history lives beside it.
        self.program = os.path.join(self.folder, "tallylamp")
        shutil.copy2(PROGRAM, self.program)
        for module in os.listdir(PROGRAM_DIR):
            if module.startswith("tallylamp-") and module.endswith(".so"):
                shutil.copy2(os.path.join(PROGRAM_DIR, module), self.folder)
        self.settings = os.path.join(self.folder, "service.ini")
        with open(self.settings, "w", newline="") as settings:
            settings.write(settings_text(["Loop,127.0.0.1,Yes,None, ,No,",
                                          "Silent," + self.host.address + ",Yes,None, ,No,"])
                           .replace("Interval=3", "Interval=1"))
        self.process = None

    def tearDown(self):
        self.stop()
        shutil.rmtree(self.folder, ignore_errors=True)

    def environment(self):
        return no_display_environment(XDG_CONFIG_HOME=os.path.join(self.folder, "config"),
                                      XDG_STATE_HOME=os.path.join(self.folder, "state"),
                                      TALLYLAMP_METRICS="127.0.0.1:0",
                                      TALLYLAMP_WEB_HOST="http://127.0.0.1:9")

    def start(self):
        self.process = subprocess.Popen([self.program, "--headless", "--settings", self.settings],
                                        env=self.environment(), stdout=subprocess.DEVNULL,
                                        stderr=subprocess.PIPE, text=True)
        self.errors = ErrorLines(self.process.stderr)
        self.assertTrue(support.wait_for(lambda: self.errors.find("metrics at http"), 15),
                        self.errors.all())
        self.metrics_url = re.search(r"(http://\S+)", self.errors.find("metrics at")[0]).group(1)

    def stop(self):
        if self.process is None:
            return
        self.process.send_signal(signal.SIGTERM)
        self.assertEqual(self.process.wait(timeout=30), 0, self.errors.all())
        self.process.stderr.close()
        self.process = None

    def metrics(self):
        with urllib.request.urlopen(self.metrics_url, timeout=10) as answer:
            return answer.read().decode()

    def cycles(self):
        found = re.search(r"^tallylamp_cycles_completed_total (\d+)", self.metrics(), re.M)
        return int(found.group(1)) if found else 0

    def uptime(self):
        """(device, window) to the uptime ratio the metrics show."""
        return {(match.group(1), match.group(2)): float(match.group(3))
                for match in re.finditer(
                    r'^tallylamp_device_uptime_ratio\{device="([^"]*)",[^}]*'
                    r'window="([^"]*)"\} (\S+)', self.metrics(), re.M)}

    def history(self, *arguments):
        return subprocess.run([self.program, *arguments], env=self.environment(),
                              capture_output=True, text=True, timeout=60)

    def test_history_survives_a_restart_and_keeps_the_open_outage(self):
        self.start()
        self.assertTrue(support.wait_for(lambda: self.cycles() >= 2, 60), self.errors.all())
        self.stop()
        self.assertTrue(os.path.isfile(os.path.join(self.folder, "history.sqlite")))

        listed = self.history("--history")
        self.assertEqual(listed.returncode, 0, listed.stderr)
        rows = list(csv.DictReader(io.StringIO(listed.stdout)))
        self.assertEqual(listed.stdout.splitlines()[0],
                         "time,device,host,verdict,reason,sent,lost,rtt_min_ms,rtt_avg_ms,"
                         "rtt_max_ms")
        loop = [row for row in rows if row["device"] == "Loop"]
        silent = [row for row in rows if row["device"] == "Silent"]
        self.assertGreaterEqual(len(loop), 2, listed.stdout)
        self.assertTrue(all(row["verdict"] == "up" and row["lost"] == "0" for row in loop))
        self.assertTrue(all(row["verdict"] == "failed" and row["reason"] for row in silent))
        self.assertRegex(loop[0]["time"], r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d$")
        before_restart = len(rows)

        # Started again: the uptime from before the restart is there before
        # a cycle of this run could have changed it, and stays.
        self.start()
        self.assertTrue(support.wait_for(lambda: ("Loop", "24h") in self.uptime(), 15),
                        (self.metrics(), self.errors.all()))
        uptime = self.uptime()
        self.assertEqual(uptime[("Loop", "24h")], 1.0)
        self.assertEqual(uptime[("Silent", "30d")], 0.0)

        # Read while the program writes.
        outages = self.history("--outages", "--format", "json")
        self.assertEqual(outages.returncode, 0, outages.stderr)
        (outage,) = json.loads(outages.stdout)
        self.assertEqual(outage["device"], "Silent")
        self.assertEqual(outage["host"], self.host.address)
        self.assertIsNone(outage["end"])
        self.assertEqual(outage["reason"], "time-out")
        self.assertGreater(outage["duration_s"], 0)

        self.assertTrue(support.wait_for(lambda: self.cycles() >= 1, 30), self.errors.all())
        self.stop()
        again = self.history("--history", "--device", "Loop")
        self.assertEqual(again.returncode, 0, again.stderr)
        self.assertGreater(len(again.stdout.splitlines()) - 1, len(loop))

        month = self.history("--availability", loop[0]["time"][:7])
        self.assertEqual(month.returncode, 0, month.stderr)
        self.assertIn("Silent," + self.host.address + ",0,1,", month.stdout)
        self.assertIn("Loop,127.0.0.1,100,0,0,0", month.stdout)
        self.assertGreater(before_restart, 0)

    def test_two_programs_share_one_history_file(self):
        shared = os.path.join(self.folder, "shared", "history.sqlite")
        programs = []
        for name, address in (("First", "127.0.0.1"), ("Second", "127.0.0.2")):
            settings = os.path.join(self.folder, name + ".ini")
            with open(settings, "w", newline="") as file:
                file.write(settings_text([name + "," + address + ",Yes,None, ,No,"])
                           .replace("Interval=3", "Interval=1"))
            process = subprocess.Popen(
                [self.program, "--headless", "--settings", settings, "--history-file", shared],
                env=self.environment(), stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                text=True)
            errors = ErrorLines(process.stderr)
            self.addCleanup(process.stderr.close)
            programs.append((process, errors))

        def rows():
            listed = self.history("--history", "--history-file", shared)
            if listed.returncode != 0:
                return {}
            counted = {}
            for row in csv.DictReader(io.StringIO(listed.stdout)):
                counted[row["device"]] = counted.get(row["device"], 0) + 1
            return counted

        self.assertTrue(support.wait_for(
            lambda: all(rows().get(name, 0) >= 2 for name in ("First", "Second")), 90),
            (rows(), [errors.all() for _, errors in programs]))
        for process, errors in programs:
            process.send_signal(signal.SIGTERM)
            self.assertEqual(process.wait(timeout=30), 0, errors.all())
            self.assertEqual(errors.find("HISTORY:"), [], errors.all())

    def test_exit_codes_say_what_went_wrong(self):
        missing = self.history("--history", "--history-file", os.path.join(self.folder, "none"))
        self.assertEqual(missing.returncode, 74, missing.stderr)
        self.assertIn("cannot be read", missing.stderr)
        bad = self.history("--outages", "--since", "2026-02-30")
        self.assertEqual(bad.returncode, 1)
        self.assertIn("--since needs a date as YYYY-MM-DD", bad.stderr)


if __name__ == "__main__":
    unittest.main()
