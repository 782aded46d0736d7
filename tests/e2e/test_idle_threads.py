"""The real program offscreen with 20 loopback devices, between two check
cycles: once the first cycle and the release check are over, it keeps at most
four threads at every moment looked at. Needs root (raw ICMP)."""

import os
import shutil
import tempfile
import time
import unittest

import e2e_support as support

PROGRAM_DIR = os.environ.get("TALLY_PROGRAM_DIR", "")
DEVICES = 20
MOST_IDLE_THREADS = 4
# Seconds after the first cycle at which the threads are counted; the next
# cycle is 55 s away.
MOMENTS_S = (5, 8, 11, 14)


def settings_text():
    lines = ["[Tally Lamp 2.20]", "Interval=55"]
    lines += [f"Device=Device {n},127.0.0.1,No,,,No," for n in range(1, DEVICES + 1)]
    return "\r\n".join(lines) + "\r\n"


def threads_of(pid):
    names = []
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/comm", encoding="utf-8") as comm:
                names.append(comm.read().strip())
        except FileNotFoundError:  # ended while being listed
            pass
    return sorted(names)


@unittest.skipUnless(support.is_root(), "needs root for raw ICMP")
class IdleThreadsTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="tally-idle-")
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)
        shutil.copy(os.path.join(PROGRAM_DIR, "tallylamp"), self.folder)
        shutil.copytree(os.path.join(PROGRAM_DIR, "skins"), os.path.join(self.folder, "skins"))
        with open(os.path.join(self.folder, "TallyLamp.ini"), "w", encoding="latin-1") as ini:
            ini.write(settings_text())
        # The release check at start-up goes to a gateway that is down.
        self.gateway = support.GatewayServer()
        self.gateway.down = True
        self.addCleanup(self.gateway.close)
        self.journal = os.path.join(self.folder, "journal.txt")
        self.process = support.start_program(self.folder, self.journal, self.gateway.port)
        self.addCleanup(support.terminate, self.process)

    def tiles_answered(self):
        try:
            with open(self.journal, encoding="latin-1") as journal:
                answered = {line.split()[1] for line in journal
                            if line.startswith("TILE ") and line.rstrip().endswith(" OK")}
        except FileNotFoundError:
            return 0
        return len(answered)

    def test_between_cycles_the_program_keeps_at_most_four_threads(self):
        self.assertTrue(support.wait_for(lambda: self.tiles_answered() == DEVICES, 40),
                        "the first cycle did not answer every device")
        self.assertTrue(support.wait_for(lambda: self.gateway.requests, 20),
                        "no release check was made")
        cycle_end = time.monotonic()
        for moment in MOMENTS_S:
            time.sleep(max(0.0, cycle_end + moment - time.monotonic()))
            names = threads_of(self.process.pid)
            self.assertLessEqual(len(names), MOST_IDLE_THREADS,
                                 f"{moment} s after the cycle: {names}")
        self.assertIsNone(self.process.poll(), "the program ended")


if __name__ == "__main__":
    unittest.main()
