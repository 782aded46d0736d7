"""The real program as a service that can be left alone: SIGHUP storms never
stop its checking, settings paths that are no small regular file (a FIFO, a
symlink to /dev/zero, a folder, a 200 MB file) are refused at start, on
SIGHUP and under --check without a hang, a file cut mid-line is refused with
the old list still checked, a missing --settings file exits 78, and a reader
of standard error that goes away ends nothing. The bar reads its file again
on SIGHUP too, and keeps the lines it does not know."""

import os
import random
import re
import shutil
import signal
import subprocess
import tempfile
import time
import unittest
import urllib.request

import e2e_support as support
from test_headless import ErrorLines, no_display_environment

PROGRAM_DIR = os.environ.get("TALLY_PROGRAM_DIR", "")
PROGRAM = os.path.join(PROGRAM_DIR, "tallylamp")
# The shortest interval the file allows (Interval=3) is 30 seconds.
INTERVAL = 30
EXIT_REFUSED = 78


def settings_text(count, cut=None):
    lines = ["[Tally Lamp 2.20]", "Interval=3", "Threshold=1", "ReleaseNotify=0,Tally Lamp v2.22"]
    lines += ["Device=D%d,127.0.0.%d,No,None, ,No," % (number, number + 1)
              for number in range(count)]
    text = "\r\n".join(lines) + "\r\n"
    return text if cut is None else text[:cut]


def busy_sleep(seconds):
    """Sleeps to a tenth of a millisecond, which time.sleep does not promise."""
    end = time.perf_counter() + seconds
    while time.perf_counter() < end:
        pass


def make_bad_path(kind, path):
    """Puts something at path that is no small regular file."""
    if kind == "fifo":
        os.mkfifo(path)
    elif kind == "zero":
        os.symlink("/dev/zero", path)
    elif kind == "folder":
        os.mkdir(path)
    elif kind == "large":
        with open(path, "wb") as large:
            large.write(settings_text(2).encode())
            large.truncate(200 * 1024 * 1024)


BAD_PATHS = [("fifo", "not a regular file"), ("zero", "not a regular file"),
             ("folder", "not a regular file"), ("large", "larger than 4 MiB")]


def remove_path(path):
    if os.path.isdir(path) and not os.path.islink(path):
        os.rmdir(path)
    elif os.path.lexists(path):
        os.remove(path)


@unittest.skipUnless(os.path.isfile(PROGRAM), "TALLY_PROGRAM_DIR must name the built program folder")
class TrustedUnattendedTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="tally-unattended-")
        self.program = os.path.join(self.folder, "tallylamp")
        shutil.copy2(PROGRAM, self.program)
        self.settings = os.path.join(self.folder, "service.ini")
        self.process = None

    def tearDown(self):
        if self.process is not None and self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        shutil.rmtree(self.folder, ignore_errors=True)

    def environment(self):
        return no_display_environment(XDG_CONFIG_HOME=os.path.join(self.folder, "config"),
                                      TALLYLAMP_WEB_HOST="http://127.0.0.1:9",
                                      TALLYLAMP_METRICS="127.0.0.1:0")

    def write_settings(self, text):
        remove_path(self.settings)
        with open(self.settings, "w", newline="") as settings:
            settings.write(text)

    def start(self):
        self.process = subprocess.Popen([self.program, "--headless", "--settings", self.settings],
                                        env=self.environment(), stdout=subprocess.DEVNULL,
                                        stderr=subprocess.PIPE, text=True)
        self.errors = ErrorLines(self.process.stderr)
        self.addCleanup(self.process.stderr.close)
        self.assertTrue(support.wait_for(lambda: self.errors.find("metrics at http"), 15),
                        self.errors.all())
        self.metrics_url = re.search(r"(http://\S+)", self.errors.find("metrics at")[0]).group(1)

    def metrics(self):
        with urllib.request.urlopen(self.metrics_url, timeout=10) as answer:
            return answer.read().decode()

    def cycles(self):
        return int(float(re.search(r"^tallylamp_cycles_completed_total (\S+)$", self.metrics(),
                                   re.M).group(1)))

    def devices(self):
        return sorted(set(re.findall(r'^tallylamp_device_up\{device="([^"]*)"', self.metrics(),
                                     re.M)))

    def assert_cycles_grow_every_interval(self, intervals):
        """Each interval from now on ends at least one more cycle."""
        for _ in range(intervals):
            before = self.cycles()
            self.assertTrue(support.wait_for(lambda: self.cycles() > before, INTERVAL + 10, 0.5),
                            "no cycle ended in an interval after %d; %s"
                            % (before, self.errors.all()[-5:]))

    def test_sighup_storms_never_stop_the_checking(self):
        self.write_settings(settings_text(30))
        self.start()
        self.assertTrue(support.wait_for(lambda: self.cycles() >= 1, 20), self.errors.all())
        generator = random.Random(29)
        sent = 2000 + 2 * 200
        for _ in range(2000):
            self.process.send_signal(signal.SIGHUP)
            busy_sleep(generator.uniform(0.0001, 0.005))
        for _ in range(200):
            self.process.send_signal(signal.SIGHUP)
            busy_sleep(0.0002)
            self.process.send_signal(signal.SIGHUP)
            busy_sleep(generator.uniform(0.005, 0.02))
        self.assertIsNone(self.process.poll())
        self.assertTrue(support.wait_for(lambda: self.errors.find("SETTINGS: Read again"), 20))
        self.assert_cycles_grow_every_interval(2)
        # Each applied or became one with those that came while it waited.
        reloads = len(self.errors.find("SETTINGS: Read again"))
        self.assertLess(reloads, sent, "signals that came while a reload waited were not merged")
        self.assertEqual(self.devices(), sorted("D%d" % number for number in range(30)))

    def test_files_that_do_not_read_cleanly_are_refused_on_sighup(self):
        good = settings_text(10)
        self.write_settings(good)
        self.start()
        names = sorted("D%d" % number for number in range(10))
        self.assertTrue(support.wait_for(lambda: self.devices() == names, 20), self.errors.all())

        for kind, reason in BAD_PATHS:
            with self.subTest(kind=kind):
                remove_path(self.settings)
                make_bad_path(kind, self.settings)
                self.process.send_signal(signal.SIGHUP)
                refused = re.escape("SETTINGS: Not read again, %s: %s" % (self.settings, reason))
                self.assertTrue(support.wait_for(lambda: self.errors.find(refused), 5),
                                self.errors.all()[-5:])
                self.assertIsNone(self.process.poll())
                remove_path(self.settings)

        # Cut mid-line: two whole devices and part of a third. Never "2 devices".
        self.write_settings(settings_text(10, cut=len(settings_text(2)) + 12))
        self.process.send_signal(signal.SIGHUP)
        self.assertTrue(support.wait_for(lambda: self.errors.find(
            r"SETTINGS: Not read again, .*service\.ini:7: the last line has no line end"), 5),
            self.errors.all()[-5:])
        self.assertEqual(self.errors.find("SETTINGS: Read again"), [])
        self.assert_cycles_grow_every_interval(1)
        self.assertEqual(self.devices(), names)

        # A device added to the file is taken, and the change in number is told.
        self.write_settings(settings_text(11))
        self.process.send_signal(signal.SIGHUP)
        self.assertTrue(support.wait_for(lambda: self.errors.find(
            r"SETTINGS: Read again, 11 devices and gaps, 1 more than before"), 10),
            self.errors.all()[-5:])
        self.assertTrue(support.wait_for(lambda: "D10" in self.devices(), 10))

    def test_refused_at_start_and_under_check_without_a_hang(self):
        cases = BAD_PATHS + [("missing", "No such file or directory")]
        for kind, reason in cases:
            with self.subTest(kind=kind):
                make_bad_path(kind, self.settings)
                began = time.monotonic()
                result = subprocess.run([self.program, "--headless", "--settings", self.settings],
                                        env=self.environment(), capture_output=True, text=True,
                                        timeout=20)
                self.assertEqual(result.returncode, EXIT_REFUSED, result.stderr)
                self.assertIn("%s: %s\n" % (self.settings, reason), result.stderr)
                self.assertLess(time.monotonic() - began, 10)

                began = time.monotonic()
                checked = subprocess.run([self.program, "--check", self.settings],
                                         env=self.environment(), capture_output=True, text=True,
                                         timeout=20)
                self.assertEqual(checked.returncode, 1, checked.stderr)
                self.assertIn(reason, checked.stderr)
                self.assertLess(time.monotonic() - began, 2)
                remove_path(self.settings)

        # A file that exists but does not read is refused too, with its line.
        self.write_settings("[Tally Lamp 2.20]\r\nInterval=x\r\n")
        result = subprocess.run([self.program, "--headless", "--settings", self.settings],
                                env=self.environment(), capture_output=True, text=True, timeout=20)
        self.assertEqual(result.returncode, EXIT_REFUSED, result.stderr)
        self.assertIn(self.settings + ':2: Interval "x" is not a whole number', result.stderr)

    def test_a_gone_reader_of_standard_error_ends_nothing(self):
        self.write_settings(settings_text(3))
        reader, writer = os.pipe()
        self.process = subprocess.Popen(
            [self.program, "--headless", "--settings", self.settings], env=self.environment(),
            stdout=subprocess.DEVNULL, stderr=writer)
        os.close(writer)
        seen = b""
        deadline = time.monotonic() + 15
        while not re.search(rb"metrics at http://\S+\n", seen) and time.monotonic() < deadline:
            seen += os.read(reader, 4096)
        self.metrics_url = re.search(rb"metrics at (http://\S+)\n", seen).group(1).decode()
        self.assertTrue(support.wait_for(lambda: self.cycles() >= 1, 20))
        # The reader goes away, as a closed session's or a log pipe's would.
        os.close(reader)
        before = self.cycles()
        for _ in range(3):
            self.process.send_signal(signal.SIGHUP)
            time.sleep(0.5)
        # Each accepted reload checks at once: still checking, still alive.
        self.assertTrue(support.wait_for(lambda: self.cycles() > before, 20))
        self.assertIsNone(self.process.poll())
        with open(os.path.join(self.folder, "events.log")) as log:
            lines = log.read().splitlines()
        self.assertEqual(len([line for line in lines
                              if "standard error cannot be written" in line]), 1, lines[-5:])
        self.assertTrue(any("SETTINGS: Read again" in line for line in lines), lines[-5:])
        self.process.send_signal(signal.SIGTERM)
        self.assertEqual(self.process.wait(timeout=30), 0)


@unittest.skipUnless(os.path.isfile(PROGRAM), "TALLY_PROGRAM_DIR must name the built program folder")
class BarHangUpTest(unittest.TestCase):
    """The bar takes SIGHUP as the service does: it reads the file again
    instead of ending, and keeps what it read when it ends."""

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="tally-bar-hup-")
        shutil.copytree(PROGRAM_DIR, self.folder, dirs_exist_ok=True)
        for leftover in ("TallyLamp.ini", "TallyLamp.220", "events.log"):
            if os.path.exists(os.path.join(self.folder, leftover)):
                os.remove(os.path.join(self.folder, leftover))
        self.process = None

    def tearDown(self):
        if self.process is not None and self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        shutil.rmtree(self.folder, ignore_errors=True)

    def log_lines(self):
        try:
            with open(os.path.join(self.folder, "events.log")) as log:
                return log.read().splitlines()
        except FileNotFoundError:
            return []

    def test_hang_up_takes_a_device_added_to_the_file(self):
        settings = os.path.join(self.folder, "TallyLamp.ini")
        first = settings_text(2).replace("Interval=3\r\n", "Interval=3\r\n; the lab\r\n")
        with open(settings, "w", newline="") as file:
            file.write(first)
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", HOME=self.folder,
                   XDG_CONFIG_HOME=os.path.join(self.folder, ".config"),
                   XDG_RUNTIME_DIR=self.folder, TALLYLAMP_WEB_HOST="http://127.0.0.1:9")
        self.process = subprocess.Popen([os.path.join(self.folder, "tallylamp")], env=env,
                                        cwd="/", stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        self.assertTrue(support.wait_for(
            lambda: any("TALLYLAMP: Started" in line for line in self.log_lines()), 20))
        # The start-up sequence reads the file a second after the window shows.
        time.sleep(2)
        added = "Device=Added,127.0.0.9,No,None, ,No,\r\n"
        with open(settings, "a", newline="") as file:
            file.write(added)
        self.process.send_signal(signal.SIGHUP)
        self.assertTrue(support.wait_for(lambda: any(
            "SETTINGS: Read again, 3 devices and gaps, 1 more than before" in line
            for line in self.log_lines()), 15), self.log_lines())
        self.assertIsNone(self.process.poll(), "SIGHUP ended the bar")
        self.process.send_signal(signal.SIGTERM)
        self.assertEqual(self.process.wait(timeout=30), 0)
        with open(settings, newline="") as file:
            saved = file.read()
        self.assertIn(added, saved)
        self.assertIn("Interval=3\r\n; the lab\r\n", saved)
        self.assertEqual(os.stat(settings).st_mode & 0o777, 0o600)


if __name__ == "__main__":
    unittest.main()
