"""Requests per second the notification gateway answers: status e-mails
delivered to a local SMTP server (STARTTLS and login, as a real site has it)
and release queries that deliver nothing. Bounded in count; loopback only."""

import os
import shutil
import statistics
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "gateway"))
import gateway_support as support  # noqa: E402

CLIENTS = 8
EMAILS = 240
QUERIES = 2000
STATUS = ("10,ops@example.com|Router|192.168.1.1|Unknown|Failed|||||Mail|mail|Disk%20Low|OK|"
          + "Host%20{i}|10.0.0.{i}|Unknown|OK|")


def fire(gateway, queries):
    latencies = []
    failures = []
    lock = threading.Lock()
    pending = list(enumerate(queries))

    def client():
        while True:
            with lock:
                if not pending:
                    return
                index, query = pending.pop()
            started = time.perf_counter()
            status, body = gateway.ask(query)
            elapsed = time.perf_counter() - started
            with lock:
                latencies.append(elapsed)
                if not body.startswith(("Success", "failed")):
                    failures.append(body)

    started = time.perf_counter()
    threads = [threading.Thread(target=client) for _ in range(CLIENTS)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    return time.perf_counter() - started, latencies, failures


def report(name, count, elapsed, latencies, failures):
    latencies.sort()
    print(f"{name:<36} {count:>5} requests  {count / elapsed:8.1f} requests/s  "
          f"median {statistics.median(latencies) * 1000:6.1f} ms  "
          f"p95 {latencies[int(len(latencies) * 0.95) - 1] * 1000:6.1f} ms  "
          f"failed {len(failures)}")


def main():
    folder = tempfile.mkdtemp(prefix="tally-gateway-bench-")
    certificate = support.Certificate(folder)
    smtp = support.SmtpServer(certificate)
    gateway = support.Gateway(
        "[server]\nport = 0\nmessages_per_minute = 100000\n"
        f"[smtp]\nurl = smtp://127.0.0.1:{smtp.port}\nuser = mailer\npassword = s3cret\n"
        f"from = gateway@example.com\nca_file = {certificate.cert}\n", folder=folder)
    try:
        print(f"tallylamp-gateway, {CLIENTS} clients in parallel, loopback:")
        elapsed, latencies, failures = fire(gateway, [STATUS.format(i=i % 250) for i in range(EMAILS)])
        report("status e-mail, delivered over SMTP", EMAILS, elapsed, latencies, failures)
        print(f"{'':<36} {len(smtp.messages):>5} messages received by the SMTP server")
        elapsed, latencies, failures = fire(gateway, ["42,330"] * QUERIES)
        report("release query (no delivery)", QUERIES, elapsed, latencies, failures)
    finally:
        gateway.close()
        smtp.close()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
