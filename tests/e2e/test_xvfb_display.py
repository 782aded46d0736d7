"""The private X server every test and script starts: its own display number,
answering when made, and still serving a client that comes right after the
last one left (two programs run one after the other)."""

import io
import os
import subprocess
import sys
import unittest
from contextlib import redirect_stderr

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
import xvfb_display  # noqa: E402
from xvfb_display import XvfbDisplay  # noqa: E402

import e2e_support as support  # noqa: E402


def answers(display):
    return subprocess.run(["xdpyinfo"], env=dict(os.environ, DISPLAY=display),
                          capture_output=True, text=True)


@unittest.skipUnless(support.have_tools("Xvfb", "xdpyinfo"), "needs Xvfb and xdpyinfo")
class XvfbDisplayTest(unittest.TestCase):
    def test_servers_started_side_by_side_each_have_their_own_display(self):
        with XvfbDisplay("640x480x24") as first, XvfbDisplay("320x240x24") as second:
            self.assertNotEqual(first.name, second.name)
            self.assertIn("640x480 pixels", answers(first.name).stdout)
            self.assertIn("320x240 pixels", answers(second.name).stdout)

    def test_clients_one_after_another_are_all_served(self):
        # Each client is the last to leave; a server that resets then turns
        # away some of the next ones.
        with XvfbDisplay() as display:
            refused = [run.stderr for run in (answers(display.name) for _ in range(300))
                       if run.returncode != 0]
            self.assertEqual(refused, [])

    def test_command_line_runs_the_command_there_and_keeps_its_status(self):
        cases = [
            (["--screen", "320x240x24", "--", "sh", "-c",
              'xdpyinfo | grep -q "320x240 pixels" && exit 7'], 7, ""),
            (["--screen", "bogus", "--", "true"], 1, "Invalid screen configuration"),
        ]
        for arguments, status, message in cases:
            with self.subTest(arguments=arguments):
                said = io.StringIO()
                with redirect_stderr(said):
                    self.assertEqual(xvfb_display.main(arguments), status)
                self.assertIn(message, said.getvalue())


if __name__ == "__main__":
    unittest.main()
