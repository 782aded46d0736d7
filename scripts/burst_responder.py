#!/usr/bin/env python3
"""Answers IPv4 echo requests routed to a TUN device, and loses them in runs.

Every address routed to the device answers. The packets the device receives
share one link: each starts a run of lost packets with a given chance, and a
run loses the packet that starts it and the next ones, 3 to 10 in all. A lost
request gets no reply. Only the echoes count as the link's packets, so a run
also ends once the link has been quiet for --quiet-ms: a burst is over by the
time the next round of echoes comes, seconds later (0: runs never end so).
Counts go to standard error when the responder ends (SIGTERM or SIGINT).

    burst_responder.py DEVICE [--start PERCENT] [--shortest N] [--longest N]
                              [--quiet-ms MS] [--seed N]
"""

import argparse
import fcntl
import os
import random
import signal
import struct
import sys
import time

TUNSETIFF = 0x400454CA
IFF_TUN = 0x0001
IFF_NO_PI = 0x1000
ICMP = 1
ECHO_REQUEST = 8
ECHO_REPLY = 0


def checksum(data):
    if len(data) % 2:
        data += b"\0"
    total = sum(struct.unpack("!%dH" % (len(data) // 2), data))
    while total >> 16:
        total = (total & 0xFFFF) + (total >> 16)
    return ~total & 0xFFFF


def echo_reply(packet):
    """The reply to an IPv4 echo request, or None for any other packet."""
    if len(packet) < 20 or packet[0] >> 4 != 4:
        return None
    header = (packet[0] & 0x0F) * 4
    total = struct.unpack("!H", packet[2:4])[0]
    if packet[9] != ICMP or total > len(packet) or total < header + 8:
        return None
    if struct.unpack("!H", packet[6:8])[0] & 0x3FFF:  # a fragment
        return None
    icmp = bytearray(packet[header:total])
    if icmp[0] != ECHO_REQUEST or checksum(bytes(icmp)) != 0:
        return None
    icmp[0] = ECHO_REPLY
    icmp[2:4] = b"\0\0"
    icmp[2:4] = struct.pack("!H", checksum(bytes(icmp)))
    ip = bytearray(packet[:20])  # options are not echoed back
    ip[0] = 0x45
    ip[2:4] = struct.pack("!H", 20 + len(icmp))
    ip[6:8] = b"\0\0"
    ip[8] = 64
    ip[10:12] = b"\0\0"
    ip[12:16], ip[16:20] = packet[16:20], packet[12:16]
    ip[10:12] = struct.pack("!H", checksum(bytes(ip)))
    return bytes(ip) + bytes(icmp)


class BurstLoss:
    """Decides packet by packet: lost while a run lasts, and each packet
    outside a run starts one with the given chance."""

    def __init__(self, start_percent, shortest, longest, rng):
        self.start = start_percent / 100.0
        self.shortest = shortest
        self.longest = longest
        self.rng = rng
        self.left = 0
        self.runs = 0

    def lose(self):
        if self.left == 0 and self.rng.random() < self.start:
            self.left = self.rng.randint(self.shortest, self.longest)
            self.runs += 1
        if self.left == 0:
            return False
        self.left -= 1
        return True

    def end_run(self):
        self.left = 0


def open_tun(name):
    tun = os.open("/dev/net/tun", os.O_RDWR)
    fcntl.ioctl(tun, TUNSETIFF, struct.pack("16sH", name.encode(), IFF_TUN | IFF_NO_PI))
    return tun


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("device")
    parser.add_argument("--start", type=float, default=1.0, help="percent chance a run starts")
    parser.add_argument("--shortest", type=int, default=3)
    parser.add_argument("--longest", type=int, default=10)
    parser.add_argument("--quiet-ms", type=float, default=100.0)
    parser.add_argument("--seed", type=int, default=None)
    options = parser.parse_args()
    if not 1 <= options.shortest <= options.longest:
        parser.error("a run needs 1 <= shortest <= longest")
    loss = BurstLoss(options.start, options.shortest, options.longest,
                     random.Random(options.seed))
    tun = open_tun(options.device)
    counts = {"requests": 0, "lost": 0}

    def report(*_):
        print("burst responder: %d requests, %d lost in %d runs" %
              (counts["requests"], counts["lost"], loss.runs), file=sys.stderr, flush=True)
        sys.exit(0)

    signal.signal(signal.SIGTERM, report)
    signal.signal(signal.SIGINT, report)
    print("ready", flush=True)
    last = time.monotonic()
    while True:
        packet = os.read(tun, 65535)
        reply = echo_reply(packet)
        if reply is None:
            continue
        now = time.monotonic()
        if options.quiet_ms > 0 and (now - last) * 1000 > options.quiet_ms:
            loss.end_run()
        last = now
        counts["requests"] += 1
        if loss.lose():
            counts["lost"] += 1
            continue
        os.write(tun, reply)


if __name__ == "__main__":
    main()
