"""The real program on the desktops people run: a Wayland session (weston with
its headless back end, with and without Xwayland). Needs weston, Xwayland
and Qt's Wayland plugin; no root."""

import os
import re
import shutil
import subprocess
import tempfile
import time
import unittest

import e2e_support as support

PROGRAM_DIR = os.environ.get("TALLY_PROGRAM_DIR", "")
TITLE = "Tally Lamp v2.22"
SETTINGS = "\r\n".join([
    "[Tally Lamp 2.20]",
    "Interval=3",
    "Threshold=2",
    "ReleaseNotify=0,Tally Lamp v2.22",
    "Device=Loop1,127.0.0.1,No,None, ,No,",
    "Device=Loop2,127.0.0.2,No,None, ,No,",
]) + "\r\n"
COMPOSITOR_NOTE = "WAYLAND: Window placement and staying on top are up to the compositor"


class Weston:
    """A headless weston in a runtime folder of its own; with Xwayland it
    also serves an X display, whose name it logs."""

    def __init__(self, xwayland):
        self.runtime = tempfile.mkdtemp(prefix="tally-wl-")
        os.chmod(self.runtime, 0o700)
        self.socket = "tally-wl-" + str(os.getpid())
        self.log = os.path.join(self.runtime, "weston.log")
        # weston's X server binds its socket here, as any X server does.
        os.makedirs("/tmp/.X11-unix", mode=0o1777, exist_ok=True)
        command = ["weston", "--backend=headless-backend.so", "--socket=" + self.socket,
                   "--idle-time=0", "--log=" + self.log]
        if xwayland:
            command.append("--xwayland")
        self.process = subprocess.Popen(
            command, env=dict(os.environ, XDG_RUNTIME_DIR=self.runtime),
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        socket_path = os.path.join(self.runtime, self.socket)
        if not support.wait_for(lambda: os.path.exists(socket_path), 15):
            raise RuntimeError("weston did not start: " + self.log_text())
        self.x_display = None
        if xwayland:
            self.x_display = support.wait_for(self._logged_display, 15)
            if not self.x_display:
                raise RuntimeError("weston serves no X display: " + self.log_text())

    def log_text(self):
        try:
            with open(self.log, encoding="utf-8", errors="replace") as log:
                return log.read()
        except FileNotFoundError:
            return ""

    def _logged_display(self):
        found = re.search(r"xserver listening on display (:\d+)", self.log_text())
        return found.group(1) if found else None

    def close(self):
        self.process.terminate()
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        shutil.rmtree(self.runtime, ignore_errors=True)


def have_wayland_plugin():
    return any(os.path.isfile(os.path.join(folder, "libqwayland-generic.so"))
               for folder in ("/usr/lib/x86_64-linux-gnu/qt6/plugins/platforms",
                              "/usr/lib/aarch64-linux-gnu/qt6/plugins/platforms"))


@unittest.skipUnless(support.have_tools("weston", "Xwayland", "xdotool"),
                     "needs weston, Xwayland and xdotool")
@unittest.skipUnless(have_wayland_plugin(), "needs Qt's Wayland plugin (qt6-wayland)")
@unittest.skipUnless(os.path.isfile(os.path.join(PROGRAM_DIR, "tallylamp")),
                     "TALLY_PROGRAM_DIR must name the built program folder")
class WaylandSessionTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="tally-wl-run-")
        shutil.copytree(PROGRAM_DIR, self.folder, dirs_exist_ok=True)
        with open(os.path.join(self.folder, "TallyLamp.ini"), "w", encoding="latin-1",
                  newline="") as settings:
            settings.write(SETTINGS)
        self.journal = os.path.join(self.folder, "journal.txt")
        self.process = None
        self.weston = None

    def tearDown(self):
        if self.process is not None and self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        if self.weston is not None:
            self.weston.close()
        shutil.rmtree(self.folder, ignore_errors=True)

    def start(self, weston):
        """Starts the program as a Wayland session's desktop would: the
        session's variables set, no platform chosen."""
        env = {key: value for key, value in os.environ.items()
               if key not in ("QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY")}
        env.update({
            "XDG_RUNTIME_DIR": weston.runtime,
            "WAYLAND_DISPLAY": weston.socket,
            "XDG_SESSION_TYPE": "wayland",
            "TALLYLAMP_JOURNAL": self.journal,
            "TALLYLAMP_WEB_HOST": "http://127.0.0.1:9",
            "HOME": self.folder,
            "XDG_CONFIG_HOME": os.path.join(self.folder, ".config"),
        })
        if weston.x_display:
            env["DISPLAY"] = weston.x_display
        self.process = subprocess.Popen([os.path.join(self.folder, "tallylamp")], env=env,
                                        cwd="/", stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)

    def logged(self):
        try:
            with open(self.journal, encoding="latin-1") as journal:
                return [line[4:].rstrip("\n") for line in journal if line.startswith("LOG ")]
        except FileNotFoundError:
            return []

    def x_windows_named(self, display, name):
        found = subprocess.run(["xdotool", "search", "--name", "^" + name + "$"],
                               env=dict(os.environ, DISPLAY=display),
                               capture_output=True, text=True).stdout.split()
        return found

    def test_in_a_wayland_session_with_xwayland_the_bar_is_an_x_window(self):
        self.weston = Weston(xwayland=True)
        self.start(self.weston)
        started = support.wait_for(
            lambda: any("TALLYLAMP: Started" in line for line in self.logged()), 30)
        self.assertTrue(started, self.logged())
        self.assertTrue(support.wait_for(
            lambda: self.x_windows_named(self.weston.x_display, TITLE), 10))
        self.assertIsNone(self.process.poll())
        self.assertFalse(any(COMPOSITOR_NOTE in line for line in self.logged()))
        self.assertEqual(support.terminate(self.process), 0)

    def test_without_an_x_server_it_runs_on_wayland_and_says_so_once(self):
        self.weston = Weston(xwayland=False)
        self.start(self.weston)
        started = support.wait_for(
            lambda: any("TALLYLAMP: Started" in line for line in self.logged()), 30)
        self.assertTrue(started, self.logged())
        time.sleep(1.5)  # the start-up sequence runs one second after the start
        self.assertIsNone(self.process.poll())
        notes = [line for line in self.logged() if COMPOSITOR_NOTE in line]
        self.assertEqual(len(notes), 1, self.logged())
        self.assertEqual(support.terminate(self.process), 0)


if __name__ == "__main__":
    unittest.main()
