"""The real program on the desktops people run: a Wayland session (weston with
its headless back end, with and without Xwayland; needs weston, Xwayland and
Qt's Wayland plugin), and on an X screen (Xvfb) its tip seen from outside and
its bar at twice the scale. No root needed."""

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


def bitmap_size(path):
    """Width and height of a Windows bitmap file, from its header."""
    with open(path, "rb") as bitmap:
        header = bitmap.read(26)
    return (int.from_bytes(header[18:22], "little", signed=True),
            abs(int.from_bytes(header[22:26], "little", signed=True)))


def read_ppm(path):
    """(width, height, rgb bytes) of a binary PPM picture."""
    with open(path, "rb") as picture:
        data = picture.read()
    fields = []
    position = 0
    while len(fields) < 4:
        while data[position:position + 1].isspace():
            position += 1
        if data[position:position + 1] == b"#":
            position = data.index(b"\n", position)
            continue
        end = position
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[position:end])
        position = end
    return int(fields[1]), int(fields[2]), data[position + 1:]


class XProgram:
    """The program on an Xvfb screen with a journal, and what xdotool and
    xwininfo see of it."""

    def __init__(self, test, settings, extra_env=None):
        self.display = support.Display()
        test.addCleanup(self.display.close)
        self.folder = tempfile.mkdtemp(prefix="tally-x-run-")
        test.addCleanup(shutil.rmtree, self.folder, True)
        shutil.copytree(PROGRAM_DIR, self.folder, dirs_exist_ok=True)
        with open(os.path.join(self.folder, "TallyLamp.ini"), "w", encoding="latin-1",
                  newline="") as file:
            file.write(settings)
        self.journal = os.path.join(self.folder, "journal.txt")
        self.env = {key: value for key, value in os.environ.items()
                    if key not in ("WAYLAND_DISPLAY", "XDG_SESSION_TYPE")}
        self.env.update({
            "DISPLAY": self.display.name,
            "QT_QPA_PLATFORM": "xcb",
            "TALLYLAMP_JOURNAL": self.journal,
            "TALLYLAMP_WEB_HOST": "http://127.0.0.1:9",
            "HOME": self.folder,
            "XDG_CONFIG_HOME": os.path.join(self.folder, ".config"),
            "XDG_RUNTIME_DIR": self.folder,
        })
        self.env.update(extra_env or {})
        self.process = subprocess.Popen([os.path.join(self.folder, "tallylamp")], env=self.env,
                                        cwd="/", stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        test.addCleanup(self.stop)

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()

    def journal_lines(self):
        try:
            with open(self.journal, encoding="latin-1") as journal:
                return [line.rstrip("\n") for line in journal]
        except FileNotFoundError:
            return []

    def x(self, *command):
        return subprocess.run(command, env=dict(os.environ, DISPLAY=self.display.name),
                              capture_output=True, text=True).stdout

    def bar_geometry(self):
        """(left, top, width, height) of the bar on the screen, once shown."""
        found = self.x("xdotool", "search", "--onlyvisible", "--name", "^" + TITLE + "$").split()
        if not found:
            return None
        info = self.x("xwininfo", "-id", str(min(int(w) for w in found)))
        values = {key: int(re.search(key + r":\s+(-?\d+)", info).group(1))
                  for key in ("Absolute upper-left X", "Absolute upper-left Y", "Width",
                              "Height")}
        return (values["Absolute upper-left X"], values["Absolute upper-left Y"],
                values["Width"], values["Height"])

    def shown_windows(self):
        """(left, top, width, height) of every shown top-level window."""
        shown = []
        for line in self.x("xwininfo", "-root", "-children").splitlines():
            place = re.search(r"^\s*(0x[0-9a-f]+) .*\s(\d+)x(\d+)\+(-?\d+)\+(-?\d+)\s", line)
            if place and "Map State: IsViewable" in self.x("xwininfo", "-id", place.group(1)):
                width, height, left, top = (int(v) for v in place.groups()[1:])
                shown.append((left, top, width, height))
        return shown

    def grab(self):
        path = os.path.join(self.folder, "screen.ppm")
        subprocess.run([GRAB, path, "--whole"], env=self.env, check=True, capture_output=True)
        return read_ppm(path)


GRAB = os.path.join(os.environ.get("TALLY_BUILD_DIR", ""), "app", "screen_grab")
OPUS = os.path.join(PROGRAM_DIR, "skins", "opus")
ORANGE = bytes((218, 125, 22))


def orange_squares(picture, area, side, skip_rows=()):
    """Top-left corners of side x side squares wholly of the tip's orange
    inside area (left, top, width, height) of the picture."""
    width, _, rgb = picture
    left, top, area_width, area_height = area

    def orange(x, y):
        at = 3 * (y * width + x)
        return rgb[at:at + 3] == ORANGE

    found = []
    for y in range(top, top + area_height - side + 1):
        if any(y + row - top in skip_rows for row in range(side)):
            continue
        for x in range(left, left + area_width - side + 1):
            if all(orange(x + i, y + j) for i in range(side) for j in range(side)):
                found.append((x, y))
    return found


@unittest.skipUnless(support.have_tools("Xvfb", "xdotool", "xwininfo"),
                     "needs Xvfb, xdotool and xwininfo")
@unittest.skipUnless(os.path.isfile(os.path.join(PROGRAM_DIR, "tallylamp")),
                     "TALLY_PROGRAM_DIR must name the built program folder")
@unittest.skipUnless(os.path.isfile(GRAB), "TALLY_BUILD_DIR must name the build folder")
class XScreenTest(unittest.TestCase):
    def started(self, run):
        self.assertTrue(support.wait_for(
            lambda: any(line.startswith("TILE 0 ") for line in run.journal_lines()), 30),
            run.journal_lines())
        return support.wait_for(run.bar_geometry, 10)

    def test_the_open_tip_has_no_orange_wider_than_its_frame(self):
        # A short name and a disk check: the strip's line widens the window
        # beyond the panel, and the free space is known.
        run = XProgram(self, "\r\n".join([
            "[Tally Lamp 2.20]", "Interval=3", "Threshold=2",
            "ReleaseNotify=0,Tally Lamp v2.22", "Device=PC,127.0.0.1,No,mb<1,/,No,"]) + "\r\n")
        bar = self.started(run)
        self.assertTrue(bar)
        # Once the first check has answered, the tile has its tip data.
        self.assertTrue(support.wait_for(lambda: "TILE 0 OK" in run.journal_lines(), 20))
        time.sleep(1)
        head = bitmap_size(os.path.join(OPUS, "vPart1.bmp"))
        tile = bitmap_size(os.path.join(OPUS, "vUnknown.bmp"))
        click = (bar[0] + tile[0] // 2, bar[1] + head[1] + tile[1] // 2)
        run.x("xdotool", "mousemove", str(click[0]), str(click[1]))
        time.sleep(0.3)
        run.x("xdotool", "click", "1")

        def tip():
            return [w for w in run.shown_windows()
                    if w[:2] != bar[:2] and w[3] > 100 and w[0] <= click[0] <= w[0] + w[2]]
        tips = support.wait_for(tip, 10)
        self.assertTrue(tips, run.shown_windows())
        left, top, width, height = tips[0]
        time.sleep(0.5)  # painted
        picture = run.grab()
        # The frame itself is orange, and nothing else is: no 3x3 orange
        # square anywhere but in the gauge's band, which is orange while the
        # free space is unknown.
        self.assertTrue(orange_squares(picture, (left, top, width, 2), 2))
        self.assertEqual(orange_squares(picture, (left, top, width, height), 3,
                                        skip_rows=range(36, 51)), [])

    def test_at_scale_two_the_bar_is_exactly_twice_its_size(self):
        settings = "\r\n".join([
            "[Tally Lamp 2.20]", "Interval=3", "ReleaseNotify=0,Tally Lamp v2.22",
            "Device=Loop1,127.0.0.1,No,None, ,No,", "Device= , , , , ,,",
            "Device=Loop2,127.0.0.2,No,None, ,No,"]) + "\r\n"
        normal = self.started(XProgram(self, settings))
        doubled = self.started(XProgram(self, settings, {"QT_SCALE_FACTOR": "2"}))
        self.assertTrue(normal and doubled)
        head = bitmap_size(os.path.join(OPUS, "vPart1.bmp"))
        tail = bitmap_size(os.path.join(OPUS, "vPart2.bmp"))
        tile = bitmap_size(os.path.join(OPUS, "vUnknown.bmp"))
        self.assertEqual(normal[2:], (tile[0], head[1] + 3 * tile[1] + tail[1]))
        self.assertEqual(doubled[2:], (2 * normal[2], 2 * normal[3]))


if __name__ == "__main__":
    unittest.main()
