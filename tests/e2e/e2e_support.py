"""Real surroundings for the end-to-end test: a gateway on loopback, a silent
host in a network namespace, a small file system that is low on space, an X
display, and the program itself started in a folder of its own."""

import http.server
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from xvfb_display import XvfbDisplay  # noqa: E402  (the one way tests start an X server)


class GatewayServer:
    """An HTTP server on 127.0.0.1 that records each request line and answers
    with the body it is told to give (or not at all when it is 'down')."""

    def __init__(self):
        self.requests = []
        self.answer = "Success\n"
        self.down = False
        owner = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                owner.requests.append(self.path)
                if owner.down:
                    self.close_connection = True
                    self.send_response(503)
                    self.end_headers()
                    return
                body = owner.answer.encode("latin-1")
                self.send_response(200)
                self.send_header("Content-Type", "text/plain")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.port = self.server.server_address[1]
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def close(self):
        self.server.shutdown()
        self.server.server_close()


def run(*command, check=True):
    return subprocess.run(command, check=check, capture_output=True, text=True)


class SilentHost:
    """A host in a network namespace of its own, reached over a veth pair,
    that ignores ICMP echo until told to answer (or answers until told not
    to). Names and the /30 in 198.<second_octet>.0.0/16 come from the process
    id, so runs side by side (other checkouts, other test programs) do not
    meet; a second host in one test takes another tag and second octet."""

    def __init__(self, tag="e2", second_octet=18, answering=False):
        pid = os.getpid()
        suffix = str(pid % 100000)
        self.namespace = f"tally{tag}-{suffix}"
        self.outer = f"tl{tag}o{suffix}"
        inner = f"tl{tag}i{suffix}"
        block = (pid % 16384) * 4
        prefix = f"198.{second_octet}.{block // 256}."
        local = prefix + str(block % 256 + 1)
        self.address = prefix + str(block % 256 + 2)
        run("ip", "netns", "del", self.namespace, check=False)
        run("ip", "link", "del", self.outer, check=False)
        run("ip", "netns", "add", self.namespace)
        run("ip", "link", "add", self.outer, "type", "veth", "peer", "name", inner)
        run("ip", "link", "set", inner, "netns", self.namespace)
        run("ip", "addr", "add", local + "/30", "dev", self.outer)
        run("ip", "link", "set", self.outer, "up")
        self._inside("ip", "addr", "add", self.address + "/30", "dev", inner)
        self._inside("ip", "link", "set", inner, "up")
        self._inside("ip", "link", "set", "lo", "up")
        self.set_answering(answering)

    def _inside(self, *command):
        return run("ip", "netns", "exec", self.namespace, *command)

    def set_answering(self, answering):
        value = "0" if answering else "1"
        self._inside("sysctl", "-q", "-w", f"net.ipv4.icmp_echo_ignore_all={value}")

    def close(self):
        run("ip", "netns", "del", self.namespace, check=False)
        run("ip", "link", "del", self.outer, check=False)


class SmallVolume:
    """A tmpfs of fixed size, filled until only a little space is free."""

    def __init__(self, size_mb=8, leave_free_mb=1):
        self.path = tempfile.mkdtemp(prefix="tally-share-")
        run("mount", "-t", "tmpfs", "-o", f"size={size_mb}m", "tmpfs", self.path)
        with open(os.path.join(self.path, "filler"), "wb") as filler:
            filler.write(b"\0" * ((size_mb - leave_free_mb) * 1024 * 1024))

    def close(self):
        run("umount", "-l", self.path, check=False)
        shutil.rmtree(self.path, ignore_errors=True)


class Display(XvfbDisplay):
    """A private Xvfb server on a display number of its own (see
    scripts/xvfb_display.py), answering by the time it is made."""

    def __init__(self, screen="1280x800x24"):
        super().__init__(screen)


def press_return_in(display, window):
    """Gives the window the keyboard focus, then types Return through the X
    server's test extension. Given a window, xdotool chooses for each key
    event on its own whether to fake it in the server or to send it to the
    window: a box closes on the press, the release then goes to a window that
    is gone, and the server holds Return down and repeats it into every menu
    and box that opens later."""
    env = dict(os.environ, DISPLAY=display)
    focused = subprocess.run(["xdotool", "windowfocus", "--sync", str(window)],
                             env=env, capture_output=True, timeout=10)
    if focused.returncode == 0:
        subprocess.run(["xdotool", "key", "Return"], env=env, capture_output=True, timeout=10)


def wait_for(condition, timeout, interval=0.2):
    """Polls condition until it is true or the time is up; returns its last value."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value or time.monotonic() > deadline:
            return value
        time.sleep(interval)


def is_root():
    return os.geteuid() == 0


def start_program(folder, journal, gateway_port, display=None):
    """Starts the program copied into folder, with its home, configuration
    and runtime folders there too, its journal at journal and its gateway on
    loopback at gateway_port; on display's X server, else offscreen."""
    env = dict(os.environ)
    env.update({
        "QT_QPA_PLATFORM": "xcb" if display else "offscreen",
        "TALLYLAMP_JOURNAL": journal,
        "TALLYLAMP_WEB_HOST": f"http://127.0.0.1:{gateway_port}",
        "HOME": folder,
        "XDG_CONFIG_HOME": os.path.join(folder, ".config"),
        "XDG_RUNTIME_DIR": folder,
    })
    if display:
        env["DISPLAY"] = display.name
    return subprocess.Popen(
        [os.path.join(folder, "tallylamp")], env=env, cwd="/",
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def have_tools(*names):
    return all(shutil.which(name) for name in names)


def terminate(process, timeout=15):
    process.send_signal(signal.SIGTERM)
    return process.wait(timeout=timeout)
