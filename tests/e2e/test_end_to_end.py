"""The real program under Xvfb, seen from outside: real pings to loopback and
to a silent host in a network namespace, a share on a small file system that
is low on space, the gateway on a local HTTP server, and the program's own
journal of what it showed. Needs root (namespaces, mounts, raw ICMP)."""

import os
import re
import shutil
import signal
import subprocess
import tempfile
import time
import unittest
import urllib.parse
import zipfile

import e2e_support as support

PROGRAM_DIR = os.environ.get("TALLY_PROGRAM_DIR", "")
TITLE = "Tally Lamp v2.22"
CYCLE_S = 30  # Interval=3, the shortest
BOX_SEPARATOR = "\n\r\n\r"


def settings_text(share_path, silent_address):
    lines = [
        "[Tally Lamp 2.20]",
        "Interval=3",
        "Threshold=1",
        "ReleaseNotify=0,Tally Lamp v2.22",
        "MsgDeviceFail=1",
        "MsgDeviceFailTxt=Device failure: %devices%.",
        "MsgLowDisk=1",
        "MsgLowDiskTxt=Low Disk space: %devices%.",
        "MsgDeviceOnline=1",
        "MsgDeviceOnlineTxt=Device back on-line: %devices%.",
        "EMailFail=1",
        "EMailAddr=admin@example.com",
        "SMSFail=1",
        "SMSnum=5551234;5559876",
        "SMSuser=user",
        "SMSconsec=1",
        "Skin=opus",
        "Device=Loop1,127.0.0.1,Yes,mb<4," + share_path + ",No,",
        "Device=Loop2,127.0.0.2,Yes,None, ,No,",
        "Device= , , , , ,,",
        "Device=Silent," + silent_address + ",Yes,None, ,No,",
        "Device=Named,localhost,Yes,None, ,No,",
    ]
    return "\r\n".join(lines) + "\r\n"


class ProgramRun:
    """The executable started from its own program folder, with a journal."""

    def __init__(self, folder, display, gateway_port):
        self.folder = folder
        self.journal = os.path.join(folder, "journal.txt")
        env = dict(os.environ)
        env.update({
            "DISPLAY": display,
            "QT_QPA_PLATFORM": "xcb",
            "TALLYLAMP_JOURNAL": self.journal,
            "TALLYLAMP_WEB_HOST": f"http://127.0.0.1:{gateway_port}",
            "HOME": folder,
            "XDG_CONFIG_HOME": os.path.join(folder, ".config"),
            "XDG_RUNTIME_DIR": folder,
        })
        self.display = display
        self.boxes_closed = 0
        self.process = subprocess.Popen(
            [os.path.join(folder, "tallylamp")], env=env, cwd="/",
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def lines(self):
        try:
            with open(self.journal, encoding="latin-1") as journal:
                return [line.rstrip("\n") for line in journal]
        except FileNotFoundError:
            return []

    def entries(self, kind):
        prefix = kind + " "
        return [line[len(prefix):] for line in self.lines() if line.startswith(prefix)]

    def boxes(self):
        def unescape(text):
            return (text.replace("\\\\", "\0").replace("\\r", "\r")
                    .replace("\\n", "\n").replace("\0", "\\"))
        return [unescape(entry.split(" ", 1)[1]) for entry in self.entries("BOX")]

    def box_kinds(self):
        return [entry.split(" ", 1)[0] for entry in self.entries("BOX")]

    def logged(self, fragment):
        return any(fragment in line for line in self.entries("LOG"))

    def tile(self, index):
        states = [entry.split(" ", 1)[1] for entry in self.entries("TILE")
                  if entry.split(" ", 1)[0] == str(index)]
        return states[-1] if states else None

    def wait_for_box(self, count, timeout):
        return support.wait_for(lambda: len(self.boxes()) >= count, timeout)

    def close_boxes(self):
        """Answers every open message box with Return, as a user would."""
        env = dict(os.environ, DISPLAY=self.display)
        found = subprocess.run(
            ["xdotool", "search", "--onlyvisible", "--name", f"^{TITLE}$"],
            env=env, capture_output=True, text=True).stdout.split()
        windows = sorted(int(w) for w in found)
        # The bar is the program's first window; later ones are its boxes.
        for window in windows[1:]:
            support.press_return_in(self.display, window)
        return len(windows) - 1

    def choose_last_menu_entry(self):
        """Right-clicks the bar, waits until its menu is on screen and clicks
        the menu's last entry ("Exit"), as a user would. A click on the entry
        chooses it whatever the menu made of the pointer's way there; a drag
        with the button held chooses only if the menu saw the pointer arrive."""
        env = dict(os.environ, DISPLAY=self.display)
        found = subprocess.run(
            ["xdotool", "search", "--sync", "--onlyvisible", "--name", f"^{TITLE}$"],
            env=env, capture_output=True, text=True, timeout=30).stdout.split()
        bar = min(int(w) for w in found)
        subprocess.run(["xdotool", "mousemove", "--sync", "--window", str(bar), "10", "10"],
                       env=env, capture_output=True, timeout=10)
        subprocess.run(["xdotool", "click", "3"], env=env, capture_output=True)

        def viewable(window):
            info = subprocess.run(["xwininfo", "-id", window], env=env,
                                  capture_output=True, text=True).stdout
            return "Map State: IsViewable" in info

        def menu():
            # The tree also lists windows that are made but not shown, or
            # shown earlier and hidden again: only a shown one is the menu.
            tree = subprocess.run(["xwininfo", "-root", "-children"],
                                  env=env, capture_output=True, text=True).stdout
            for line in tree.splitlines():
                place = re.search(r"^\s*(0x[0-9a-f]+) .*\s(\d+)x(\d+)\+(-?\d+)\+(-?\d+)\s", line)
                if (place and int(place.group(1), 16) != bar and int(place.group(3)) > 100
                        and viewable(place.group(1))):
                    return [int(v) for v in place.groups()[1:]]
            return None

        place = support.wait_for(menu, 5)
        if not place:
            return False
        width, height, left, top = place
        subprocess.run(["xdotool", "mousemove", "--sync",
                        str(left + width // 2), str(top + height - 10)],
                       env=env, capture_output=True, timeout=10)
        subprocess.run(["xdotool", "click", "1"], env=env, capture_output=True)
        return True

    def close_open_boxes(self):
        support.wait_for(lambda: self.close_boxes() > 0, 10)
        support.wait_for(lambda: self.close_boxes() == 0, 10)

    def stop(self):
        if self.process.poll() is None:
            return support.terminate(self.process)
        return self.process.returncode


@unittest.skipUnless(support.is_root(), "needs root for network namespaces, mounts and raw ICMP")
@unittest.skipUnless(support.have_tools("Xvfb", "xdpyinfo", "xdotool", "xwininfo", "ip", "mount"),
                     "needs Xvfb, xdpyinfo, xdotool, xwininfo, iproute2 and mount")
@unittest.skipUnless(os.path.isfile(os.path.join(PROGRAM_DIR, "tallylamp")),
                     "TALLY_PROGRAM_DIR must name the built program folder")
class EndToEndTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.host = support.SilentHost()

    @classmethod
    def tearDownClass(cls):
        cls.host.close()

    def setUp(self):
        self.display = support.Display()
        self.addCleanup(self.display.close)
        self.gateway = support.GatewayServer()
        self.volume = support.SmallVolume(size_mb=8, leave_free_mb=1)
        self.host.set_answering(False)
        self.folder = tempfile.mkdtemp(prefix="tally-e2e-")
        shutil.copytree(PROGRAM_DIR, self.folder, dirs_exist_ok=True)
        for leftover in ("TallyLamp.ini", "TallyLamp.220"):
            if os.path.exists(os.path.join(self.folder, leftover)):
                os.remove(os.path.join(self.folder, leftover))
        self.runs = []

    def tearDown(self):
        for run in self.runs:
            if run.process.poll() is None:
                run.process.kill()
                run.process.wait()
        self.gateway.close()
        self.volume.close()
        shutil.rmtree(self.folder, ignore_errors=True)

    def start(self):
        run = ProgramRun(self.folder, self.display.name, self.gateway.port)
        self.runs.append(run)
        return run

    def write_settings(self):
        path = os.path.join(self.folder, "TallyLamp.ini")
        with open(path, "w", encoding="latin-1", newline="") as settings:
            settings.write(settings_text(self.volume.path, self.host.address))
        return path

    def gateway_queries(self, code):
        prefix = "/cgi-bin/userc.pl?" + code + ","
        return [urllib.parse.unquote(path)[len(prefix):]
                for path in self.gateway.requests if path.startswith(prefix)]

    def test_outage_alerts_recovery_and_faults(self):
        settings_path = self.write_settings()
        run = self.start()

        # First cycle: the silent host fails, the share is low, one warning box.
        self.assertTrue(run.wait_for_box(1, 30), run.lines())
        self.assertEqual(run.boxes()[0],
                         "Device failure: Silent." + BOX_SEPARATOR + "Low Disk space: Loop1.")
        self.assertEqual(run.box_kinds()[0], "warning")
        self.assertTrue(support.wait_for(lambda: self.gateway_queries("10"), 15))
        self.assertEqual(self.gateway_queries("10")[0],
                         "admin@example.com|Loop1|127.0.0.1|Disk Low|OK|Loop2|127.0.0.2|Unknown"
                         "|OK|||||Silent|" + self.host.address + "|Unknown|Failed|Named|localhost|Unknown|OK|")
        run.close_open_boxes()
        self.assertTrue(support.wait_for(lambda: run.logged("NOTIFICATION: Success"), 15))
        self.assertEqual([run.tile(i) for i in range(5)], ["Low", "OK", "Space", "Dead", "OK"])
        self.assertTrue(run.logged("DEVICE(S) OFF-LINE: Silent"))
        self.assertTrue(run.logged("LOW DISK: Loop1"))

        # A skin archive dropped in while running is installed at the next cycle.
        archive = os.path.join(self.folder, "skins", "dropped.zip")
        with zipfile.ZipFile(archive, "w") as skin:
            for name in os.listdir(os.path.join(self.folder, "skins", "opus")):
                skin.write(os.path.join(self.folder, "skins", "opus", name), name)

        # Second cycle: it installs the archive first, then the same outage fires
        # again and the SMS goes out to each number.
        self.assertTrue(run.wait_for_box(2, CYCLE_S + 20), run.lines())
        self.assertEqual(run.boxes()[1], "dropped skin has been installed!")
        run.close_open_boxes()
        self.assertTrue(os.path.isfile(os.path.join(self.folder, "skins", "dropped", "vOK.bmp")))
        self.assertFalse(os.path.exists(archive))
        self.assertTrue(support.wait_for(lambda: len(self.gateway_queries("11")) >= 2, 20),
                        self.gateway.requests)
        sms_text = "Loop1 (Disk Low)\nSilent (Failed)\n"
        self.assertEqual(self.gateway_queries("11"),
                         ["user,,5551234," + sms_text, "user,,5559876," + sms_text])

        # The silent host answers again and the gateway goes down: back on-line.
        self.host.set_answering(True)
        self.gateway.close()
        self.assertTrue(run.wait_for_box(3, CYCLE_S + 20), run.lines())
        self.assertEqual(run.boxes()[2], "Device back on-line: Silent.")
        self.assertEqual(run.box_kinds()[2], "information")
        run.close_open_boxes()
        self.assertTrue(run.logged("DEVICE(S) BACK ON-LINE: Silent"))
        self.assertEqual(run.tile(3), "OK")

        # The host falls silent again while the gateway is down and the share is gone.
        self.host.set_answering(False)
        self.volume.close()
        self.assertTrue(run.wait_for_box(4, CYCLE_S + 20), run.lines())
        self.assertEqual(run.boxes()[3], "Device failure: Silent.")
        run.close_open_boxes()
        self.assertTrue(support.wait_for(lambda: run.logged("NOTIFICATION: Failed"), 45))
        self.assertEqual(run.tile(0), "OK")  # nothing left to measure: no longer Low
        self.assertIsNone(run.process.poll())

        # SIGTERM ends the program like Exit: settings saved, one backup copy.
        self.assertEqual(run.stop(), 0)
        with open(settings_path, encoding="latin-1", newline="") as saved:
            text = saved.read()
        self.assertTrue(text.startswith("[Tally Lamp 2.20]\r\n"))
        self.assertIn("\r\nInterval=3\r\n", text)
        self.assertIn("\r\nDevice=Silent," + self.host.address + ",Yes,None, ,No,\r\n", text)
        self.assertTrue(os.path.isfile(os.path.join(self.folder, "TallyLamp.220")))

    def test_second_run_starts_with_the_same_devices_and_options(self):
        settings_path = self.write_settings()
        first = self.start()
        self.assertTrue(first.wait_for_box(1, 30))
        first.close_open_boxes()
        self.assertEqual(first.stop(), 0)
        with open(settings_path, "rb") as saved:
            after_first = saved.read()
        with open(os.path.join(self.folder, "TallyLamp.220"), "rb") as backup:
            backup_first = backup.read()

        second = self.start()
        self.assertTrue(second.wait_for_box(1, 30))
        self.assertEqual(second.boxes()[0], first.boxes()[0])
        second.close_open_boxes()
        self.assertEqual([second.tile(i) for i in range(5)],
                         [first.tile(i) for i in range(5)])
        self.assertEqual(second.stop(), 0)
        with open(settings_path, "rb") as saved:
            self.assertEqual(saved.read(), after_first)
        with open(os.path.join(self.folder, "TallyLamp.220"), "rb") as backup:
            self.assertEqual(backup.read(), backup_first)  # the copy is made once

    def test_unreadable_settings_file_is_reported_and_left_alone(self):
        os.mkdir(os.path.join(self.folder, "TallyLamp.ini"))  # a folder where the file should be
        run = self.start()
        self.assertTrue(run.wait_for_box(1, 30), run.lines())
        self.assertTrue(run.boxes()[0].startswith("Can not find INI file!"))
        run.close_open_boxes()
        self.assertTrue(support.wait_for(lambda: run.logged("TALLYLAMP: Started"), 5))
        self.assertIsNone(run.process.poll())
        self.assertEqual(run.stop(), 0)
        self.assertTrue(run.logged("SETTINGS: Not saved, the settings file could not be read"))
        self.assertTrue(os.path.isdir(os.path.join(self.folder, "TallyLamp.ini")))

    def test_settings_read_in_part_keep_every_device_line_on_exit(self):
        # Reading stops at the third line, before the device lines.
        text = settings_text(self.volume.path, self.host.address).replace(
            "Threshold=1\r\n", "Threshold=one\r\n")
        path = os.path.join(self.folder, "TallyLamp.ini")
        with open(path, "w", encoding="latin-1", newline="") as settings:
            settings.write(text)
        self.gateway.answer = "Tally Lamp v2.22"  # no release window in the way
        run = self.start()
        self.assertTrue(run.wait_for_box(1, 30), run.lines())
        self.assertTrue(run.boxes()[0].startswith("Can not find INI file!"))
        run.close_open_boxes()
        time.sleep(1)  # the start-up sequence goes on once the box is answered
        self.assertTrue(run.choose_last_menu_entry(), run.lines())
        self.assertTrue(support.wait_for(lambda: run.process.poll() is not None, 15),
                        f"Exit did not end the program; it logged {run.lines()}")
        self.assertEqual(run.process.returncode, 0)
        with open(path, encoding="latin-1", newline="") as kept:
            self.assertEqual(kept.read(), text)
        self.assertEqual(text.count("\r\nDevice="), 5)
        self.assertTrue(run.logged(
            "SETTINGS: Not saved, reading the settings file stopped at line 3 (Threshold=one)"),
            run.lines())
        self.assertFalse(os.path.exists(os.path.join(self.folder, "TallyLamp.220")))


if __name__ == "__main__":
    unittest.main()
