#!/usr/bin/env python3
"""Packet loss without false alarms, measured on the real headless program.

Two network namespaces of the run's own: the program's, and the hosts', joined
by a veth pair. In the hosts' namespace 60 addresses answer behind random loss
(nftables drops 5 % of the echo requests and 5 % of the replies), 60 behind a
TUN device whose responder loses packets in runs (burst_responder.py), and one
answers without loss until it is made silent part-way. The program checks all
121 with the default settings at Interval 30, failure alerts shown as message
boxes (its log lines) and its metrics served inside its namespace; the run
reads the metrics after every cycle and the alerts from standard error.

Fails when an alert names an answering device, or when the silent device is
not alerted within Threshold + 1 cycles of going silent. Needs root.
"""

import argparse
import ctypes
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
THRESHOLD = 2  # the default the settings file leaves in force
INTERVAL_SECONDS = 30
METRICS_PORT = 9464
RANDOM_NET = "198.19.1"
BURST_NET = "198.19.2"
SILENT_ADDRESS = "198.19.3.1"
CLONE_NEWNET = 0x40000000
ALERT_LINE = re.compile(r"WARNING: Device failure: ([^.]*)")


def run(*command, check=True):
    result = subprocess.run(command, capture_output=True, text=True)
    if check and result.returncode != 0:
        raise RuntimeError("%s failed: %s" % (" ".join(command), result.stderr.strip()))
    return result


class Network:
    """The two namespaces, the hosts, the loss rules and the responder."""

    def __init__(self, hosts_per_kind, seed):
        tag = str(os.getpid() % 100000)
        self.client = "tlloss-c-" + tag
        self.hosts = "tlloss-h-" + tag
        self.tun = "tlb" + tag
        self.responder = None
        self.random_hosts = ["%s.%d" % (RANDOM_NET, i) for i in range(1, hosts_per_kind + 1)]
        self.burst_hosts = ["%s.%d" % (BURST_NET, i) for i in range(1, hosts_per_kind + 1)]
        self.close()
        run("ip", "netns", "add", self.client)
        run("ip", "netns", "add", self.hosts)
        self.inside(self.client, "ip", "link", "add", "veth0", "type", "veth", "peer", "name",
                    "veth1", "netns", self.hosts)
        self.inside(self.client, "ip", "addr", "add", "198.18.0.1/30", "dev", "veth0")
        self.inside(self.hosts, "ip", "addr", "add", "198.18.0.2/30", "dev", "veth1")
        for space, link in ((self.client, "veth0"), (self.hosts, "veth1")):
            self.inside(space, "ip", "link", "set", link, "up")
            self.inside(space, "ip", "link", "set", "lo", "up")
        self.inside(self.client, "ip", "route", "add", "198.19.0.0/16", "via", "198.18.0.2")
        self.inside(self.hosts, "sysctl", "-qw", "net.ipv4.ip_forward=1")
        for address in self.random_hosts + [SILENT_ADDRESS]:
            self.inside(self.hosts, "ip", "addr", "add", address + "/32", "dev", "lo")
        self.inside(self.hosts, "nft", "-f", "-", stdin=self.rules())
        self.start_responder(seed)

    @staticmethod
    def rules():
        return """table ip loss {
    chain pre {
        type filter hook prerouting priority raw;
        ip daddr %(net)s.0/24 icmp type echo-request counter
        ip daddr %(net)s.0/24 icmp type echo-request numgen random mod 100 < 5 counter drop
    }
    chain out {
        type filter hook output priority raw;
        ip saddr %(net)s.0/24 icmp type echo-reply counter
        ip saddr %(net)s.0/24 icmp type echo-reply numgen random mod 100 < 5 counter drop
    }
}
""" % {"net": RANDOM_NET}

    def start_responder(self, seed):
        command = ["ip", "netns", "exec", self.hosts, sys.executable,
                   os.path.join(HERE, "burst_responder.py"), self.tun]
        if seed is not None:
            command += ["--seed", str(seed)]
        self.responder = subprocess.Popen(command, stdout=subprocess.PIPE,
                                          stderr=subprocess.PIPE, text=True)
        if self.responder.stdout.readline().strip() != "ready":
            raise RuntimeError("the burst responder did not start: " +
                               self.responder.stderr.read().strip())
        self.inside(self.hosts, "ip", "link", "set", self.tun, "up")
        self.inside(self.hosts, "ip", "route", "add", BURST_NET + ".0/24", "dev", self.tun)

    def inside(self, space, *command, stdin=None):
        result = subprocess.run(["ip", "netns", "exec", space, *command], input=stdin,
                                capture_output=True, text=True)
        if result.returncode != 0:
            raise RuntimeError("%s failed: %s" % (" ".join(command), result.stderr.strip()))
        return result.stdout

    def silence(self, address):
        self.inside(self.hosts, "nft", "insert", "rule", "ip", "loss", "pre", "ip", "daddr",
                    address, "icmp", "type", "echo-request", "drop")

    def random_loss_counts(self):
        """Echo requests and replies of the random-loss hosts: seen, dropped."""
        text = self.inside(self.hosts, "nft", "list", "table", "ip", "loss")
        counts = [int(n) for n in re.findall(r"(?m)^\s*ip [sd]addr \S+ icmp type echo-\S+ "
                                             r"(?:numgen \S+ \S+ \S+ < 5 )?counter packets (\d+)",
                                             text)]
        return counts if len(counts) == 4 else None

    def responder_counts(self):
        if self.responder is None or self.responder.poll() is not None:
            return ""
        self.responder.send_signal(signal.SIGTERM)
        try:
            _, errors = self.responder.communicate(timeout=10)
        except subprocess.TimeoutExpired:
            self.responder.kill()
            return ""
        return errors.strip()

    def close(self):
        if self.responder is not None and self.responder.poll() is None:
            self.responder.kill()
            self.responder.wait()
        for space in (getattr(self, "client", None), getattr(self, "hosts", None)):
            if space:
                run("ip", "netns", "del", space, check=False)


class Metrics:
    """Reads the program's metrics from inside its namespace, on a thread that
    has entered it (a socket belongs to the namespace of the thread that
    opens it)."""

    def __init__(self, namespace):
        self.namespace = namespace
        self.url = "http://127.0.0.1:%d/metrics" % METRICS_PORT
        self.requests = []
        self.lock = threading.Condition()
        self.thread = threading.Thread(target=self._serve, daemon=True)
        self.thread.start()

    def _serve(self):
        libc = ctypes.CDLL(None, use_errno=True)
        with open("/run/netns/" + self.namespace) as space:
            if libc.setns(space.fileno(), CLONE_NEWNET) != 0:
                raise OSError(ctypes.get_errno(), "setns")
        while True:
            with self.lock:
                while not self.requests:
                    self.lock.wait()
                reply = self.requests.pop(0)
            try:
                with urllib.request.urlopen(self.url, timeout=5) as answer:
                    reply.append(answer.read().decode())
            except OSError:
                reply.append(None)

    def read(self):
        reply = []
        with self.lock:
            self.requests.append(reply)
            self.lock.notify()
        deadline = time.monotonic() + 10
        while not reply and time.monotonic() < deadline:
            time.sleep(0.02)
        return reply[0] if reply else None


def samples(text, name):
    """(labels, value) of every sample of one metric."""
    found = []
    for match in re.finditer(r"(?m)^%s(?:\{([^}]*)\})? (\S+)$" % re.escape(name), text):
        labels = dict(re.findall(r'(\w+)="([^"]*)"', match.group(1) or ""))
        found.append((labels, float(match.group(2))))
    return found


class Program:
    """The headless program in the client namespace, its standard error read
    as it comes."""

    def __init__(self, program_dir, network, folder, devices):
        program = os.path.join(folder, "tallylamp")
        shutil.copy2(os.path.join(program_dir, "tallylamp"), program)
        settings = os.path.join(folder, "loss.ini")
        lines = ["[Tally Lamp 2.20]", "Interval=%d" % (INTERVAL_SECONDS // 10), "MsgDeviceFail=1"]
        lines += ["Device=%s,%s,Yes,None, ,No," % device for device in devices]
        with open(settings, "w", newline="") as text:
            text.write("\r\n".join(lines) + "\r\n")
        keep = ("PATH", "LANG", "LC_ALL", "TZ")
        env = {key: value for key, value in os.environ.items() if key in keep}
        env.update(HOME=folder, XDG_CONFIG_HOME=folder, XDG_STATE_HOME=folder,
                   XDG_RUNTIME_DIR=folder, TALLYLAMP_METRICS="127.0.0.1:%d" % METRICS_PORT)
        self.log_path = os.path.join(folder, "program.log")
        self.alerts = []  # device lists of the failure alerts, in order
        self.lock = threading.Lock()
        self.process = subprocess.Popen(
            ["ip", "netns", "exec", network.client, program, "--headless", "--settings",
             settings], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, env=env)
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        with open(self.log_path, "w") as log:
            for line in self.process.stderr:
                log.write(line)
                log.flush()
                found = ALERT_LINE.search(line)
                if found:
                    with self.lock:
                        self.alerts.append([name.strip() for name in found.group(1).split(",")])

    def alert_lists(self):
        with self.lock:
            return list(self.alerts)

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=30)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.reader.join(timeout=5)


class Cycle:
    def __init__(self, number, down, alerts, seconds):
        self.number = number
        self.down = down  # device names read down after the cycle
        self.alerts = alerts  # failure alerts the cycle raised
        self.seconds = seconds


def watch(program, metrics, network, minutes, silent_after):
    """Reads the metrics after every cycle until the time is up and the
    silent device's last chance has been checked; returns the cycles and the
    cycle after which the device went silent."""
    cycles = []
    seen = 0
    alerts_before = 0
    silenced_after = None
    deadline = time.monotonic() + minutes * 60
    last_chance = silent_after + THRESHOLD + 1
    limit = deadline + (last_chance + 2) * (INTERVAL_SECONDS + 15)
    while True:
        if program.process.poll() is not None:
            raise RuntimeError("the program ended early, exit code %d" % program.process.returncode)
        now = time.monotonic()
        if (now > deadline and seen >= last_chance) or now > limit:
            return cycles, silenced_after
        time.sleep(0.5)
        text = metrics.read()
        if text is None:
            continue
        done = samples(text, "tallylamp_cycles_completed_total")
        count = int(done[0][1]) if done else 0
        if count == seen:
            continue
        if count > seen + 1:
            print("note: cycles %d to %d were read together" % (seen + 1, count - 1))
        down = sorted(labels["device"] for labels, value in
                      samples(text, "tallylamp_device_up") if value == 0)
        raised = sum(value for labels, value in samples(text, "tallylamp_alerts_raised_total"))
        duration = samples(text, "tallylamp_cycle_duration_seconds")
        cycles.append(Cycle(count, down, int(raised - alerts_before),
                            duration[0][1] if duration else float("nan")))
        alerts_before = raised
        seen = count
        if seen == silent_after:
            network.silence(SILENT_ADDRESS)
            silenced_after = seen
        print("cycle %3d: %5.1f s, %d answering device(s) down, %d alert(s)%s" %
              (seen, cycles[-1].seconds, len([d for d in down if d != "silent"]),
               cycles[-1].alerts, ", silent device now silent" if seen == silent_after else ""),
              flush=True)


def silent_cycle(minutes):
    """The cycle after which the extra device goes silent: half-way through,
    so that its Threshold + 1 chances still fall within the run. The interval
    runs from a cycle's end, and a lossy cycle takes about 10 s (a time-out in
    most batches)."""
    expected = int(minutes * 60 // (INTERVAL_SECONDS + 12)) + 1
    return max(2, min(expected // 2, expected - THRESHOLD - 2))


def report(cycles, silenced_after, alert_lists, network, responder_text, answering):
    """Prints the figures; returns the failures."""
    answering_set = set(answering)
    random_names = {name for name in answering if name.startswith("random")}
    cycles_down = [c for c in cycles if any(name in answering_set for name in c.down)]
    failed_random = sum(len([n for n in c.down if n in random_names]) for c in cycles)
    failed_burst = sum(len([n for n in c.down if n in answering_set and n not in random_names])
                       for c in cycles)
    false_alerts = [names for names in alert_lists if any(n in answering_set for n in names)]
    alerted = None
    alert_index = 0
    for cycle in cycles:
        lists = alert_lists[alert_index:alert_index + cycle.alerts]
        alert_index += cycle.alerts
        if alerted is None and silenced_after is not None and cycle.number > silenced_after and \
                any("silent" in names for names in lists):
            alerted = cycle.number - silenced_after
    durations = [c.seconds for c in cycles if c.seconds == c.seconds]
    counts = network.random_loss_counts()

    rows = [
        ("cycles", str(len(cycles))),
        ("cycle duration, mean / longest",
         "%.1f s / %.1f s" % (sum(durations) / len(durations), max(durations))
         if durations else "-"),
        ("cycles with an answering device off-line", str(len(cycles_down))),
        ("failed checks, random-loss devices", str(failed_random)),
        ("failed checks, burst-loss devices", str(failed_burst)),
        ("failure alerts raised", str(len(alert_lists))),
        ("alerts naming an answering device", str(len(false_alerts))),
        ("silent device alerted, cycles after going silent",
         "never" if alerted is None else str(alerted)),
        ("limit (Threshold + 1)", str(THRESHOLD + 1)),
    ]
    if counts:
        rows.append(("random loss: requests dropped / seen", "%d / %d" % (counts[1], counts[0])))
        rows.append(("random loss: replies dropped / seen", "%d / %d" % (counts[3], counts[2])))
    if responder_text:
        rows.append(("burst loss", responder_text.replace("burst responder: ", "")))
    width = max(len(name) for name, _ in rows)
    print()
    for name, value in rows:
        print("%-*s  %s" % (width, name, value))
    for names in false_alerts:
        print("false alert: " + ", ".join(names))

    failures = []
    if false_alerts:
        failures.append("%d alert(s) named an answering device" % len(false_alerts))
    if silenced_after is None:
        failures.append("the run ended before the device was made silent")
    elif alerted is None or alerted > THRESHOLD + 1:
        failures.append("the silent device was not alerted within %d cycles" % (THRESHOLD + 1))
    return failures


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--minutes", type=float, default=60)
    parser.add_argument("--program-dir", default=os.path.join(HERE, "..", "build", "program"))
    parser.add_argument("--hosts", type=int, default=60, help="answering hosts of each kind")
    parser.add_argument("--seed", type=int, default=None, help="the burst responder's")
    options = parser.parse_args()
    if options.minutes <= 0 or not 1 <= options.hosts <= 250:
        parser.error("needs --minutes above 0 and --hosts from 1 to 250")
    if not os.access(os.path.join(options.program_dir, "tallylamp"), os.X_OK):
        print("loss-test: no program at %s (build the tallylamp target first)" %
              options.program_dir, file=sys.stderr)
        return 1

    folder = tempfile.mkdtemp(prefix="tally-loss-")
    network = None
    program = None
    failures = ["the run did not finish"]
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    try:
        network = Network(options.hosts, options.seed)
        devices = [("random%02d" % i, host) for i, host in enumerate(network.random_hosts, 1)]
        devices += [("burst%02d" % i, host) for i, host in enumerate(network.burst_hosts, 1)]
        answering = [name for name, _ in devices]
        devices.append(("silent", SILENT_ADDRESS))
        after = silent_cycle(options.minutes)
        print("%d random-loss and %d burst-loss devices answering, one made silent after "
              "cycle %d; Interval %d s, Threshold %d, %.0f minute(s)" %
              (options.hosts, options.hosts, after, INTERVAL_SECONDS, THRESHOLD, options.minutes),
              flush=True)
        program = Program(options.program_dir, network, folder, devices)
        metrics = Metrics(network.client)
        cycles, silenced_after = watch(program, metrics, network, options.minutes, after)
        program.stop()
        failures = report(cycles, silenced_after, program.alert_lists(), network,
                          network.responder_counts(), answering)
    except (RuntimeError, OSError) as error:
        failures = [str(error)]
    finally:
        if program is not None:
            program.stop()
        if network is not None:
            network.close()
    if failures:
        for failure in failures:
            print("loss-test: FAILED: " + failure, file=sys.stderr)
        print("loss-test: the program's log is in " + folder, file=sys.stderr)
        return 1
    shutil.rmtree(folder, ignore_errors=True)
    print("loss-test: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
