#!/usr/bin/env python3
"""A private Xvfb server for one test or one script, started the one way every
test and script here starts an X server:

- the server picks a free display number itself and tells it through a pipe
  (-displayfd), so servers started side by side never share a number;
- it is asked not to reset when its last client leaves (-noreset): a reset
  between two programs run one after the other refuses the second one's
  connection, and Qt then aborts before the program starts;
- it counts as started only once a client has opened the display (xdpyinfo).

As a module:  with XvfbDisplay() as display: ... display.name (":3")
As a command: xvfb_display.py [--screen WxHxD] -- COMMAND [ARGS...]
              runs COMMAND with DISPLAY set and ends with its exit status.
"""

import argparse
import os
import select
import subprocess
import sys
import tempfile
import time

DEFAULT_SCREEN = "1280x800x24"
START_TIMEOUT_S = 30


class XvfbError(RuntimeError):
    pass


class XvfbDisplay:
    """An Xvfb server on a display number of its own, answering when made."""

    def __init__(self, screen=DEFAULT_SCREEN, timeout=START_TIMEOUT_S):
        self._log = tempfile.TemporaryFile()
        read_end, write_end = os.pipe()
        try:
            self.process = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_end), "-screen", "0", screen,
                 "-nolisten", "tcp", "-noreset"],
                pass_fds=(write_end,), stdin=subprocess.DEVNULL,
                stdout=subprocess.DEVNULL, stderr=self._log)
        finally:
            os.close(write_end)
        try:
            deadline = time.monotonic() + timeout
            self.name = ":" + self._read_number(read_end, deadline)
            self._wait_until_answering(deadline)
        except BaseException:
            self.close()
            raise
        finally:
            os.close(read_end)

    def _read_number(self, read_end, deadline):
        text = b""
        while not text.endswith(b"\n"):
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([read_end], [], [], left)[0]:
                raise XvfbError("Xvfb gave no display number in time" + self._said())
            chunk = os.read(read_end, 64)
            if not chunk:
                raise XvfbError("Xvfb ended before it gave a display number" + self._said())
            text += chunk
        return text.decode().strip()

    def _wait_until_answering(self, deadline):
        env = dict(os.environ, DISPLAY=self.name)
        while True:
            if self.process.poll() is not None:
                raise XvfbError(f"Xvfb on {self.name} ended at start-up" + self._said())
            answer = subprocess.run(["xdpyinfo"], env=env, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL)
            if answer.returncode == 0:
                return
            if time.monotonic() > deadline:
                raise XvfbError(f"Xvfb on {self.name} does not answer" + self._said())
            time.sleep(0.05)

    def _said(self):
        self._log.seek(0)
        text = self._log.read().decode(errors="replace").strip()
        return ": " + text[-800:] if text else ""

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self._log.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def main(argv):
    parser = argparse.ArgumentParser(description="Runs a command on a private Xvfb display.")
    parser.add_argument("--screen", default=DEFAULT_SCREEN, help="WIDTHxHEIGHTxDEPTH")
    parser.add_argument("command", nargs=argparse.REMAINDER)
    options = parser.parse_args(argv)
    command = options.command[1:] if options.command[:1] == ["--"] else options.command
    if not command:
        parser.error("no command given")
    try:
        display = XvfbDisplay(options.screen)
    except (XvfbError, OSError) as error:
        print(f"xvfb_display: {error}", file=sys.stderr)
        return 1
    with display:
        return subprocess.run(command, env=dict(os.environ, DISPLAY=display.name)).returncode


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
