"""Real parts around the gateway under test: SMTP servers (aiosmtpd, with a
login and TLS on a certificate made here), an HTTP server standing in for the
SMS provider and webhooks, and the gateway program itself."""

import http.client
import logging
import http.server
import os
import socket
import ssl
import subprocess
import tempfile
import threading
import time

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword

# The SMTP server reports expected faults (refused certificates) at length.
logging.getLogger("mail.log").setLevel(logging.CRITICAL)

PROGRAM_DIR = os.environ.get("TALLY_PROGRAM_DIR", "")
GATEWAY = os.path.join(PROGRAM_DIR, "tallylamp-gateway")


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def wait_for(condition, timeout, interval=0.05):
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value or time.monotonic() > deadline:
            return value
        time.sleep(interval)


class Certificate:
    """A self-signed certificate for 127.0.0.1 and localhost."""

    def __init__(self, folder):
        self.cert = os.path.join(folder, "cert.pem")
        self.key = os.path.join(folder, "key.pem")
        subprocess.run(
            ["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
             "-subj", "/CN=localhost", "-addext", "subjectAltName=DNS:localhost,IP:127.0.0.1",
             "-keyout", self.key, "-out", self.cert],
            check=True, capture_output=True)

    def server_context(self):
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(self.cert, self.key)
        return context


class SmtpServer:
    """aiosmtpd on 127.0.0.1 that wants STARTTLS and a login (or, with
    implicit_tls, TLS from the first byte; with plain, no TLS at all and a
    login allowed in clear) and keeps what it receives and each login tried."""

    def __init__(self, certificate, user="mailer", password="s3cret", implicit_tls=False,
                 plain=False):
        self.messages = []
        self.logins = []
        owner = self

        class Handler:
            async def handle_DATA(self, server, session, envelope):
                owner.messages.append({
                    "from": envelope.mail_from,
                    "to": list(envelope.rcpt_tos),
                    "content": envelope.original_content or envelope.content,
                    "tls": session.ssl is not None,
                    "login": bool(session.authenticated),
                })
                return "250 OK"

        def authenticate(server, session, envelope, mechanism, data):
            owner.logins.append({"mechanism": mechanism, "tls": session.ssl is not None})
            good = (isinstance(data, LoginPassword) and data.login == user.encode()
                    and data.password == password.encode())
            return AuthResult(success=good, handled=False)  # False: the server says 535

        self.port = free_port()
        options = dict(hostname="127.0.0.1", port=self.port, authenticator=authenticate,
                       auth_require_tls=not plain)
        if plain:
            pass
        elif implicit_tls:
            options["ssl_context"] = certificate.server_context()
        else:
            options["tls_context"] = certificate.server_context()
            options["require_starttls"] = True
        self.controller = Controller(Handler(), **options)
        self.controller.start()

    def close(self):
        self.controller.stop()


class StalledServer:
    """Accepts TCP connections, counts them and never says a word."""

    def __init__(self):
        self.socket = socket.socket()
        self.socket.bind(("127.0.0.1", 0))
        self.socket.listen(16)
        self.port = self.socket.getsockname()[1]
        self.held = []
        threading.Thread(target=self._accept, daemon=True).start()

    @property
    def connections(self):
        return len(self.held)

    def _accept(self):
        try:
            while True:
                self.held.append(self.socket.accept()[0])
        except OSError:
            pass

    def close(self):
        self.socket.close()
        for connection in self.held:
            connection.close()


class RecordingHttpServer:
    """Keeps each request (method, path, headers, body) as it arrived and
    answers with the status it is told; while hold is cleared, requests wait
    (counted in waiting) before they are kept and answered."""

    def __init__(self):
        self.requests = []
        self.status = 200
        self.hold = threading.Event()
        self.hold.set()
        self.waiting = 0
        owner = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def record(self):
                length = int(self.headers.get("Content-Length", "0"))
                body = self.rfile.read(length)
                owner.waiting += 1
                owner.hold.wait(60)
                owner.waiting -= 1
                owner.requests.append({
                    "method": self.command,
                    "path": self.path,
                    "headers": dict(self.headers.items()),
                    "body": body,
                })
                body = b"{}"
                self.send_response(owner.status)
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            do_GET = record
            do_POST = record

            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.port = self.server.server_address[1]
        self.url = f"http://127.0.0.1:{self.port}"
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def close(self):
        self.hold.set()
        self.server.shutdown()
        self.server.server_close()


class Gateway:
    """The gateway program on a free port with a configuration written here;
    its standard error is collected line by line."""

    def __init__(self, config_text, folder=None):
        self.folder = folder or tempfile.mkdtemp(prefix="tally-gateway-")
        self.config = os.path.join(self.folder, "gateway.conf")
        with open(self.config, "w") as config:
            config.write(config_text)
        os.chmod(self.config, 0o600)
        self.log = []
        self.process = subprocess.Popen([GATEWAY, "--config", self.config],
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.PIPE, text=True, errors="replace")
        threading.Thread(target=self._read_log, daemon=True).start()
        listening = wait_for(lambda: [l for l in self.log if l.startswith("listening on ")], 10)
        if not listening:
            self.close()
            raise RuntimeError("the gateway did not start: " + "\n".join(self.log))
        self.port = int(listening[0].rsplit(":", 1)[1])
        self.url = f"http://127.0.0.1:{self.port}"

    def _read_log(self):
        for line in self.process.stderr:
            self.log.append(line.rstrip("\n"))

    def ask(self, query, timeout=60, path=b"/cgi-bin/userc.pl", host="127.0.0.1"):
        """GET /cgi-bin/userc.pl?query with the query sent as given (bytes or
        text); returns (status, body text)."""
        raw = query if isinstance(query, bytes) else query.encode("latin-1")
        with socket.create_connection((host, self.port), timeout=timeout) as connection:
            connection.sendall(b"GET " + path + b"?" + raw + b" HTTP/1.1\r\n"
                               b"Host: 127.0.0.1\r\nConnection: close\r\n\r\n")
            response = http.client.HTTPResponse(connection)
            response.begin()
            return response.status, response.read().decode("utf-8", "replace")

    def logged(self, fragment):
        return any(fragment in line for line in self.log)

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(timeout=10)
