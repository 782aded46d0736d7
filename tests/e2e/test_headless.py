"""The real program as a service: --headless with no display at all, ICMP
devices on loopback and a silent namespace host, tcp:// and http:// devices, an outage e-mailed through a
gateway stand-in, the settings file read again on SIGHUP (and refused when it
stops early), never written, and exit 0 on SIGTERM. Also --check and the
command line that needs no display."""

import io
import os
import re
import shutil
import signal
import socket
import subprocess
import tempfile
import threading
import unittest
import urllib.parse
import urllib.request

import e2e_support as support

PROGRAM_DIR = os.environ.get("TALLY_PROGRAM_DIR", "")
PROGRAM = os.path.join(PROGRAM_DIR, "tallylamp")


def no_display_environment(**extra):
    env = {key: value for key, value in os.environ.items()
           if key not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "TALLYLAMP_JOURNAL",
                          "TALLYLAMP_METRICS", "http_proxy", "https_proxy", "HTTP_PROXY",
                          "HTTPS_PROXY", "all_proxy", "ALL_PROXY")}
    env.update(extra)
    return env


def settings_text(devices, threshold="1"):
    lines = [
        "[Tally Lamp 2.20]",
        "Interval=3",
        "Threshold=" + threshold,
        "ReleaseNotify=0,Tally Lamp v2.22",
        "MsgDeviceFail=1",
        "EMailFail=1",
        "EMailAddr=admin@example.com",
    ] + ["Device=" + device for device in devices]
    return "\r\n".join(lines) + "\r\n"


class ErrorLines:
    """Standard error of the running program, read as it comes."""

    def __init__(self, stream):
        self.lines = []
        self.lock = threading.Lock()
        self.thread = threading.Thread(target=self._read, args=(stream,), daemon=True)
        self.thread.start()

    def _read(self, stream):
        for line in stream:
            with self.lock:
                self.lines.append(line.rstrip("\n"))

    def all(self):
        with self.lock:
            return list(self.lines)

    def find(self, pattern):
        return [line for line in self.all() if re.search(pattern, line)]


@unittest.skipUnless(os.path.isfile(PROGRAM), "TALLY_PROGRAM_DIR must name the built program folder")
class CommandLineTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="tally-cli-")

    def tearDown(self):
        shutil.rmtree(self.folder, ignore_errors=True)

    def run_program(self, *arguments):
        return subprocess.run([PROGRAM, *arguments], capture_output=True, text=True, timeout=30,
                              env=no_display_environment(XDG_CONFIG_HOME=self.folder))

    def test_check_names_the_bad_threshold_on_line_3(self):
        path = os.path.join(self.folder, "bad.ini")
        with open(path, "w", newline="") as settings:
            settings.write("[Tally Lamp 2.20]\r\nInterval=6\r\nThreshold=often\r\n"
                           "Device=A,127.0.0.1,Yes,None, ,No,\r\n")
        result = self.run_program("--check", path)
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertEqual(result.stdout.splitlines(),
                         [path + ':3: Threshold "often" is not a whole number; reading stops '
                          "here: the lines after it are not used"])

    def test_check_passes_the_shipped_sample(self):
        result = self.run_program("--check", os.path.join(PROGRAM_DIR, "sample", "TallyLamp.ini"))
        self.assertEqual((result.returncode, result.stdout), (0, ""), result.stderr)

    def test_answers_without_a_display(self):
        cases = [
            (["--version"], 0, "tallylamp 2.22\n", ""),
            (["-v"], 0, "tallylamp 2.22\n", ""),
            (["--help"], 0, "usage: tallylamp", ""),
            (["--bogus"], 2, "", "tallylamp: unknown option --bogus\nusage: tallylamp"),
            (["--check", os.path.join(self.folder, "missing.ini")], 1, "", "cannot be read"),
            ([], 1, "", "needs a desktop session"),
        ]
        for arguments, code, out, errors in cases:
            with self.subTest(arguments=arguments):
                result = self.run_program(*arguments)
                self.assertEqual(result.returncode, code, result.stderr)
                self.assertTrue(result.stdout.startswith(out), result.stdout)
                self.assertIn(errors, result.stderr)
        # The bar's refusal is one line that names the way out.
        refusal = self.run_program().stderr.strip().splitlines()
        self.assertEqual(len(refusal), 1)
        self.assertIn("--headless", refusal[0])

    def test_hostile_text_in_a_device_name_stays_on_its_line_escaped(self):
        """A device name with an escape sequence and a carriage return, failed
        by a refused connection: its lines on standard error and in the event
        log file show them escaped, one event a line."""
        settings = os.path.join(self.folder, "service.ini")
        holder = socket.socket()
        holder.bind(("127.0.0.1", 0))  # bound, never listening: refused
        self.addCleanup(holder.close)
        name = "Ev\x1b[8mil\rX"
        with open(settings, "w", newline="") as text:
            text.write(settings_text(["%s,tcp://127.0.0.1:%d,Yes,None, ,No," %
                                      (name, holder.getsockname()[1])]))
        # A copy of its own, whose folder takes the event log file.
        program = os.path.join(self.folder, "tallylamp")
        shutil.copy2(PROGRAM, program)
        process = subprocess.Popen(
            [program, "--headless", "--settings", settings], stdout=subprocess.DEVNULL,
            stderr=subprocess.PIPE,
            env=no_display_environment(XDG_CONFIG_HOME=self.folder, XDG_STATE_HOME=self.folder))
        # Read without newline translation, so a raw carriage return shows.
        stream = io.TextIOWrapper(process.stderr, encoding="utf-8", newline="\n")
        errors = ErrorLines(stream)
        self.addCleanup(stream.close)
        try:
            escaped = "Ev\\x1b[8mil\\rX"
            self.assertTrue(support.wait_for(
                lambda: errors.find(r"^<3>DEVICE FAILED: " + re.escape(escaped) +
                                    r" \(connection refused\)\.$"), 20), errors.all())
        finally:
            process.terminate()
            process.wait(timeout=30)
        for line in errors.all():
            self.assertNotIn("\x1b", line)
            self.assertNotIn("\r", line)
        with open(os.path.join(self.folder, "events.log"), encoding="utf-8",
                  newline="\n") as log:
            logged = log.read()
        self.assertIn("DEVICE FAILED: " + escaped + " (connection refused).", logged)
        self.assertNotIn("\x1b", logged)

    def test_a_service_whose_metrics_cannot_be_served_ends_with_78(self):
        """Asked for metrics on a port another program holds, or on an address
        that does not parse, the service ends at once with EX_CONFIG and the
        reason; it never starts checking without them."""
        settings = os.path.join(self.folder, "service.ini")
        with open(settings, "w", newline="") as text:
            text.write(settings_text(["Loop,127.0.0.1,Yes,None, ,No,"]))
        holder = socket.socket()
        holder.bind(("127.0.0.1", 0))
        holder.listen(1)
        self.addCleanup(holder.close)
        taken = "127.0.0.1:%d" % holder.getsockname()[1]
        # A copy of its own, whose folder takes the event log file.
        program = os.path.join(self.folder, "tallylamp")
        shutil.copy2(PROGRAM, program)
        for address, reason in ((taken, "cannot serve metrics on " + taken),
                                ("127.0.0.1:", "has no port after ':'")):
            with self.subTest(address=address):
                result = subprocess.run(
                    [program, "--headless", "--settings", settings], capture_output=True,
                    text=True, timeout=30,
                    env=no_display_environment(XDG_CONFIG_HOME=self.folder,
                                               XDG_STATE_HOME=self.folder,
                                               TALLYLAMP_METRICS=address))
                self.assertEqual(result.returncode, 78, result.stderr)
                self.assertIn(reason, result.stderr)
                self.assertRegex(result.stderr, r"(?m)^<3>ERROR: METRICS: Off, ")
                self.assertNotIn("Started without a window", result.stderr)


@unittest.skipUnless(support.is_root(), "needs root for network namespaces and raw ICMP")
@unittest.skipUnless(support.have_tools("ip"), "needs ip")
@unittest.skipUnless(os.path.isfile(PROGRAM), "TALLY_PROGRAM_DIR must name the built program folder")
class HeadlessTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.host = support.SilentHost()

    @classmethod
    def tearDownClass(cls):
        cls.host.close()

    def setUp(self):
        self.gateway = support.GatewayServer()
        self.folder = tempfile.mkdtemp(prefix="tally-headless-")
        self.program = os.path.join(self.folder, "tallylamp")
        shutil.copy2(PROGRAM, self.program)
        self.settings = os.path.join(self.folder, "service.ini")
        self.process = None

    def tearDown(self):
        if self.process is not None and self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.gateway.close()
        shutil.rmtree(self.folder, ignore_errors=True)

    def write_settings(self, text):
        with open(self.settings, "w", newline="") as settings:
            settings.write(text)

    def start(self):
        env = no_display_environment(
            XDG_CONFIG_HOME=os.path.join(self.folder, "config"),
            TALLYLAMP_WEB_HOST="http://127.0.0.1:%d" % self.gateway.port,
            TALLYLAMP_METRICS="127.0.0.1:0")
        self.process = subprocess.Popen([self.program, "--headless", "--settings", self.settings],
                                        env=env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.PIPE, text=True)
        self.errors = ErrorLines(self.process.stderr)
        self.addCleanup(self.process.stderr.close)
        self.assertTrue(support.wait_for(lambda: self.errors.find("metrics at http"), 15),
                        self.errors.all())
        self.metrics_url = re.search(r"(http://\S+)", self.errors.find("metrics at")[0]).group(1)

    def device_up(self):
        """Device name to its tallylamp_device_up sample."""
        with urllib.request.urlopen(self.metrics_url, timeout=10) as answer:
            text = answer.read().decode()
        return {match.group(1): match.group(2)
                for match in re.finditer(r'^tallylamp_device_up\{device="([^"]*)"[^}]*\} (\d)',
                                         text, re.M)}

    def email_requests(self):
        prefix = "/cgi-bin/userc.pl?10,"
        return [urllib.parse.unquote(path)[len(prefix):]
                for path in self.gateway.requests if path.startswith(prefix)]

    def test_runs_as_a_service(self):
        silent = self.host.address
        web = "127.0.0.1:%d" % self.gateway.port
        self.write_settings(settings_text(["Loop,127.0.0.1,Yes,None, ,No,",
                                           "Silent," + silent + ",Yes,None, ,No,",
                                           "Web,http://" + web + "/status,Yes,None, ,No,",
                                           "Port,tcp://" + web + ",Yes,None, ,No,",
                                           "Closed,tcp://" + silent + ":80,Yes,None, ,No,"]))
        judged = {"Loop": "1", "Silent": "0", "Web": "1", "Port": "1", "Closed": "0"}
        with open(self.settings, "rb") as settings:
            original = settings.read()
        self.start()

        # Judged right, the outage e-mailed through the gateway.
        self.assertTrue(support.wait_for(lambda: self.device_up() == judged, 30),
                        (self.device_up(), self.errors.all()))
        self.assertTrue(support.wait_for(self.email_requests, 15), self.errors.all())
        self.assertTrue(self.email_requests()[0].startswith("admin@example.com|"))
        self.assertIn("|Silent|" + silent + "|", self.email_requests()[0])
        self.assertTrue(support.wait_for(
            lambda: self.errors.find(r"^<6>NOTIFICATION: Success\.$"), 15), self.errors.all())
        self.assertTrue(self.errors.find(r"^<3>DEVICE\(S\) OFF-LINE: Closed, Silent\.$"),
                        self.errors.all())
        # The message box the bar would show is a line of its own.
        self.assertTrue(self.errors.find(r"^<4>WARNING: Device failure: Closed, Silent\.$"),
                        self.errors.all())

        # A file that stops early is refused; the old list keeps running.
        self.write_settings("[Tally Lamp 2.20]\r\nInterval=3\r\nThreshold=x\r\n")
        self.process.send_signal(signal.SIGHUP)
        self.assertTrue(support.wait_for(
            lambda: self.errors.find(r"^<3>SETTINGS: Not read again, .*service\.ini:3: "), 15),
            self.errors.all())
        self.assertEqual(self.device_up(), judged)

        # A device added to the file is taken on SIGHUP.
        self.write_settings(original.decode() + "Device=Added,127.0.0.2,Yes,None, ,No,\r\n")
        edited = os.stat(self.settings)
        self.process.send_signal(signal.SIGHUP)
        self.assertTrue(support.wait_for(lambda: self.device_up().get("Added") == "1", 30),
                        self.errors.all())
        # Read off the pipe by another thread: it may come a moment after the scrape.
        self.assertTrue(support.wait_for(
            lambda: self.errors.find(r"^<6>SETTINGS: Read again, 6 devices and gaps, 1 more than before\.$"), 10),
            self.errors.all())

        # SIGTERM ends it with 0, and the file is as this test left it.
        self.process.send_signal(signal.SIGTERM)
        self.assertEqual(self.process.wait(timeout=30), 0, self.errors.all())
        after = os.stat(self.settings)
        self.assertEqual((after.st_mtime_ns, after.st_size), (edited.st_mtime_ns, edited.st_size))
        with open(self.settings, "rb") as settings:
            self.assertEqual(settings.read(), original + b"Device=Added,127.0.0.2,Yes,None, ,No,\r\n")
        self.assertFalse(os.path.exists(os.path.join(self.folder, "TallyLamp.220")))
        self.assertFalse(os.path.exists(os.path.join(self.folder, "TallyLamp.ini")))

        # Every event line is also in the dated log file beside the program.
        with open(os.path.join(self.folder, "events.log")) as log:
            lines = log.read().splitlines()
        self.assertTrue(any(re.match(r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d DEVICE\(S\) OFF-LINE: "
                                     r"Closed, Silent\.$", line) for line in lines), lines)
        self.assertTrue(lines[-1].endswith(" TALLYLAMP: Stopped."), lines)


if __name__ == "__main__":
    unittest.main()
