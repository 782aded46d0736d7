"""The gateway program against real parts: SMTP servers with a login and
TLS, a local HTTP server as SMS provider and webhook, a command as SMS sender,
and bad, oversized and too many requests."""

import email
import email.policy
import http.client
import json
import os
import shutil
import socket
import stat
import subprocess
import sys
import tempfile
import threading
import time
import unittest

import gateway_support as support

STATUS_QUERY = ("10,ops@example.com;%20boss@example.com|Router|192.168.1.1|Unknown|Failed|"
                "||||Mail|mail|Disk%20Low|OK|Caf%E9|10.0.0.9|Unknown|OK|")
TEST_MAIL_QUERY = "10,ops@example.com|Tally%20Lamp%20Test%20Message"
SEND_MAIL = os.environ.get("TALLY_SEND_MAIL", "")


def content_of(sent):
    """The message and the text of its plain-text part with plain line feeds."""
    message = email.message_from_bytes(sent["content"], policy=email.policy.default)
    return message, message.get_body(("plain",)).get_content().replace("\r\n", "\n")


def smtp_section(server, certificate, scheme="smtp", password="s3cret"):
    return (f"[smtp]\nurl = {scheme}://127.0.0.1:{server.port}\nuser = mailer\n"
            f"password = {password}\nfrom = Tally Lamp <gateway@example.com>\n"
            f"ca_file = {certificate.cert}\ntimeout = 10\n")


@unittest.skipUnless(os.path.isfile(support.GATEWAY), "TALLY_PROGRAM_DIR must name the built program folder")
@unittest.skipUnless(shutil.which("openssl"), "needs openssl")
class GatewayTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="tally-gateway-test-")
        cls.certificate = support.Certificate(cls.folder)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder, ignore_errors=True)

    def setUp(self):
        self.closers = []

    def tearDown(self):
        for close in reversed(self.closers):
            close()

    def keep(self, part):
        self.closers.append(part.close)
        return part

    def gateway(self, text):
        return self.keep(support.Gateway("[server]\nport = 0\n" + text))

    def smtp(self, **options):
        return self.keep(support.SmtpServer(self.certificate, **options))

    def http(self):
        return self.keep(support.RecordingHttpServer())

    def assertAlive(self, gateway):
        self.assertEqual(gateway.ask("42,330"), (200, "failed"))
        self.assertIsNone(gateway.process.poll())

    # E-mail

    def test_status_email_over_starttls_with_login(self):
        server = self.smtp()
        hook = self.http()
        gateway = self.gateway(smtp_section(server, self.certificate) +
                               f"[webhook]\nurl = {hook.url}/hook\n")
        self.assertEqual(gateway.ask(STATUS_QUERY), (200, "Success\n"))
        self.assertEqual(len(server.messages), 1)
        sent = server.messages[0]
        self.assertTrue(sent["tls"])
        self.assertEqual(sent["login"], True)
        self.assertEqual(sent["from"], "gateway@example.com")
        self.assertEqual(sent["to"], ["ops@example.com", "boss@example.com"])
        message, content = content_of(sent)
        self.assertEqual(message["Subject"], "Tally Lamp: Router failed; Mail low on disk space")
        self.assertEqual(message["From"], "Tally Lamp <gateway@example.com>")
        self.assertEqual(message["To"], "ops@example.com, boss@example.com")
        self.assertEqual(content,
                         "Device  Address      Disk      Ping\n"
                         "Router  192.168.1.1  Unknown   Failed\n"
                         "\n"
                         "Mail    mail         Disk Low  OK\n"
                         "Café    10.0.0.9     Unknown   OK\n")
        # The webhook got the same news as JSON, byte for byte.
        self.assertTrue(support.wait_for(lambda: hook.requests, 10))
        post = hook.requests[0]
        self.assertEqual((post["method"], post["path"]), ("POST", "/hook"))
        self.assertEqual(post["headers"]["Content-Type"], "application/json")
        self.assertEqual(json.loads(post["body"]), {
            "text": "Tally Lamp: Router failed; Mail low on disk space\n\n" + content})
        self.assertTrue(support.wait_for(lambda: gateway.logged("delivered"), 5))

    def test_a_delivered_email_is_answered_before_a_slow_webhook_and_stop_waits_for_it(self):
        server = self.smtp()
        hook = self.http()
        hook.hold.clear()
        gateway = self.gateway(smtp_section(server, self.certificate) +
                               f"[webhook]\nurl = {hook.url}/hook\ntimeout = 60\n")
        self.closers.append(hook.hold.set)  # before the gateway is stopped
        answers = []
        threading.Thread(target=lambda: answers.append(gateway.ask(STATUS_QUERY)),
                         daemon=True).start()
        self.assertTrue(support.wait_for(lambda: hook.waiting, 20))
        # The webhook still holds its post, and the e-mail is answered.
        self.assertTrue(support.wait_for(lambda: answers, 20), gateway.log)
        self.assertEqual(answers, [(200, "Success\n")])
        self.assertEqual(len(server.messages), 1)
        self.assertEqual((hook.waiting, hook.requests), (1, []))
        # A stop waits for the post under way, then ends cleanly.
        gateway.process.terminate()
        self.assertTrue(support.wait_for(lambda: gateway.logged("stopping after 1"), 5), gateway.log)
        hook.hold.set()
        self.assertEqual(gateway.process.wait(timeout=30), 0)
        self.assertEqual(len(hook.requests), 1)
        self.assertTrue(gateway.logged(f"webhook 1 ({hook.url}) delivered"), gateway.log)

    @unittest.skipUnless(os.path.isfile(SEND_MAIL), "TALLY_SEND_MAIL must name gateway_send_mail")
    def test_a_recipient_reads_back_each_subject_and_body_as_written(self):
        server = self.smtp(plain=True)
        url = f"smtp://127.0.0.1:{server.port}"
        cases = [
            ("umlauts", "Tally Lamp: Grüße aus Köln, " + "Düsseldorf " * 8,
             "Grüße aus Köln\nÄÖÜ äöü ß €\n"),
            ("long lines and equals signs", "Tally Lamp: a=b, =?UTF-8?Q?x?=",
             "x=y " * 40 + "end\n" + "é" * 100 + "\n=\n==3D\n"),
            ("trailing blanks", "Tally Lamp: trailing ", "spaces   \ntab\t\n \n\nlast line "),
            ("dots alone", "Tally Lamp: .", ".\n..\n.x\nend\n.\n"),
            ("subject past a line's limit", "Tally Lamp: " + "Router failed; " * 80, "x\n"),
        ]
        for name, subject, body in cases:
            with self.subTest(case=name):
                before = len(server.messages)
                sent = subprocess.run([SEND_MAIL, url, "ops@example.com", subject, body],
                                      capture_output=True, text=True, timeout=60)
                self.assertEqual(sent.returncode, 0, sent.stderr)
                self.assertEqual(len(server.messages), before + 1)
                message = email.message_from_bytes(server.messages[-1]["content"],
                                                   policy=email.policy.default)
                self.assertEqual(message["Subject"], subject)
                # Line ends as the standard has them in text, CRLF.
                part = message.get_body(("plain",))
                self.assertEqual(part.get_content(), body.replace("\n", "\r\n"))
                # One inline text part in UTF-8, its encoded lines short
                # enough for any relay.
                self.assertEqual(message["Mime-Version"], "1.0")
                self.assertEqual(len(list(message.iter_parts())), 1)
                self.assertEqual(part.get_content_charset(), "utf-8")
                self.assertIsNone(part.get_content_disposition())
                self.assertEqual(part["Content-Transfer-Encoding"], "quoted-printable")
                encoded = part.get_payload(decode=False).split("\r\n")
                self.assertLessEqual(max(len(line) for line in encoded), 76)

    def test_webhooks_without_smtp_take_the_status_and_decide_the_answer(self):
        hook = self.http()
        gateway = self.gateway(f"[webhook]\nurl = {hook.url}/a\nurl = {hook.url}/b\n")
        self.assertEqual(gateway.ask(STATUS_QUERY), (200, "Success\n"))
        self.assertEqual(sorted(r["path"] for r in hook.requests), ["/a", "/b"])
        self.assertEqual(json.loads(hook.requests[0]["body"])["text"].split("\n")[0],
                         "Tally Lamp: Router failed; Mail low on disk space")
        # The test button reaches a chat-only site too.
        self.assertEqual(gateway.ask(TEST_MAIL_QUERY), (200, "Success\n"))
        self.assertEqual(len(hook.requests), 4)
        hook.status = 500
        self.assertEqual(gateway.ask(STATUS_QUERY), (502, "Failed: no webhook took the message\n"))
        self.assertEqual(self.gateway("").ask(TEST_MAIL_QUERY),
                         (503, "Failed: e-mail is not configured\n"))

    def test_optional_starttls_never_sends_the_login_in_clear(self):
        plain = self.smtp(plain=True)
        section = smtp_section(plain, self.certificate) + "starttls = optional\n"
        gateway = self.gateway(section)
        self.assertEqual(gateway.ask(TEST_MAIL_QUERY), (200, "Success\n"))
        self.assertEqual(len(plain.messages), 1)
        self.assertEqual((plain.messages[0]["tls"], plain.messages[0]["login"]), (False, False))
        self.assertEqual(plain.logins, [])
        # A server that offers STARTTLS gets the login over TLS.
        secure = self.smtp()
        gateway = self.gateway(smtp_section(secure, self.certificate) + "starttls = optional\n")
        self.assertEqual(gateway.ask(TEST_MAIL_QUERY), (200, "Success\n"))
        self.assertEqual((secure.messages[0]["tls"], secure.messages[0]["login"]), (True, True))
        self.assertEqual([login["tls"] for login in secure.logins], [True])

    def test_test_email_over_implicit_tls_has_its_own_subject(self):
        server = self.smtp(implicit_tls=True)
        gateway = self.gateway(smtp_section(server, self.certificate, scheme="smtps"))
        self.assertEqual(gateway.ask(TEST_MAIL_QUERY), (200, "Success\n"))
        message, content = content_of(server.messages[0])
        self.assertEqual(message["Subject"], "Tally Lamp: test message")
        self.assertTrue(content.startswith("Tally Lamp Test Message\n"), content)

    def test_smtp_faults_answer_failed_and_send_nothing(self):
        server = self.smtp()
        down_port = support.free_port()
        cases = [
            ("wrong login", smtp_section(server, self.certificate, password="wrong"), "Login denied"),
            ("server down", f"[smtp]\nurl = smtp://127.0.0.1:{down_port}\nfrom = g@example.com\n",
             "connect"),
            ("untrusted certificate", smtp_section(server, self.certificate).replace(
                f"ca_file = {self.certificate.cert}\n", "ca_file = /etc/ssl/certs/ca-certificates.crt\n"), "certificate"),
        ]
        for name, section, reason in cases:
            with self.subTest(name):
                gateway = self.gateway(section)
                status, body = gateway.ask(TEST_MAIL_QUERY)
                self.assertEqual(status, 502)
                self.assertTrue(body.startswith("Failed: SMTP server: "), body)
                self.assertIn(reason, body)
                self.assertEqual(server.messages, [])
                self.assertTrue(support.wait_for(lambda: gateway.logged("failed"), 5))
                self.assertAlive(gateway)

    def test_a_stalled_smtp_server_holds_up_no_other_request(self):
        stalled = self.keep(support.StalledServer())
        gateway = self.gateway(f"[smtp]\nurl = smtp://127.0.0.1:{stalled.port}\n"
                               "from = g@example.com\ntimeout = 5\n")
        answers = []
        waiting = threading.Thread(target=lambda: answers.append(gateway.ask(TEST_MAIL_QUERY)))
        waiting.start()
        self.assertTrue(support.wait_for(lambda: stalled.connections, 5))
        self.assertEqual(gateway.ask("42,330"), (200, "failed"))
        self.assertTrue(waiting.is_alive())  # the e-mail is still waiting on the server
        waiting.join(30)
        self.assertEqual(len(answers), 1)
        self.assertEqual(answers[0][0], 502)
        self.assertTrue(answers[0][1].startswith("Failed: SMTP server: "))
        # A client that gives up before the answer leaves the gateway running.
        with socket.create_connection(("127.0.0.1", gateway.port)) as connection:
            connection.sendall(b"GET /cgi-bin/userc.pl?" + TEST_MAIL_QUERY.encode() +
                               b" HTTP/1.1\r\nHost: x\r\n\r\n")
        support.wait_for(lambda: len([l for l in gateway.log if "failed" in l]) >= 2, 10)
        self.assertAlive(gateway)

    def test_sigterm_answers_deliveries_under_way_then_ends(self):
        stalled = self.keep(support.StalledServer())
        gateway = self.gateway(f"[smtp]\nurl = smtp://127.0.0.1:{stalled.port}\n"
                               "from = g@example.com\ntimeout = 3\n")
        answers = []
        waiting = threading.Thread(target=lambda: answers.append(gateway.ask(TEST_MAIL_QUERY)))
        waiting.start()
        self.assertTrue(support.wait_for(lambda: stalled.connections, 5))
        gateway.process.terminate()
        self.assertTrue(support.wait_for(lambda: gateway.logged("stopping after 1 delivery"), 5),
                        gateway.log)
        with self.assertRaises(OSError):
            gateway.ask("42,330", timeout=5)  # no longer listening
        waiting.join(30)
        self.assertEqual(len(answers), 1)
        self.assertTrue(answers[0][1].startswith("Failed: SMTP server: "), answers)
        self.assertEqual(gateway.process.wait(timeout=10), 0)

    def test_after_sigterm_a_kept_connection_is_answered_503_and_nothing_is_sent(self):
        stalled = self.keep(support.StalledServer())
        gateway = self.gateway(f"[smtp]\nurl = smtp://127.0.0.1:{stalled.port}\n"
                               "from = g@example.com\ntimeout = 5\n")
        kept = http.client.HTTPConnection("127.0.0.1", gateway.port, timeout=30)
        self.closers.append(kept.close)

        def ask_kept(query):
            kept.request("GET", "/cgi-bin/userc.pl?" + query)
            response = kept.getresponse()
            return response.status, response.read().decode()

        self.assertEqual(ask_kept("42,330"), (200, "failed"))
        threading.Thread(target=lambda: gateway.ask(TEST_MAIL_QUERY), daemon=True).start()
        self.assertTrue(support.wait_for(lambda: stalled.connections, 5))
        gateway.process.terminate()
        self.assertTrue(support.wait_for(lambda: gateway.logged("stopping after 1"), 5), gateway.log)
        self.assertEqual(ask_kept(TEST_MAIL_QUERY), (503, "Failed: the gateway is stopping\n"))
        self.assertEqual(stalled.connections, 1)
        self.assertEqual(gateway.process.wait(timeout=30), 0)
        self.assertEqual(stalled.connections, 1)

    # SMS

    def test_sms_through_provider_requests_byte_for_byte(self):
        provider = self.http()
        cases = [
            ("GET", "provider_url = {url}/send?to={{number}}&msg={{text}}\nheader = X-Api-Key: k-123\n",
             lambda r: (self.assertEqual(r["path"], "/send?to=%2B44%207700%20900123&msg="
                                                    "Router%20%28Failed%29%0AMail%20%28Disk%20Low%29"),
                        self.assertEqual(r["headers"]["X-Api-Key"], "k-123"))),
            ("POST form", "provider_url = {url}/form\nmethod = POST\nbody = form\n"
                          "body_template = to={{number}}&msg={{text}}\n",
             lambda r: (self.assertEqual(r["body"], b"to=%2B44%207700%20900123&msg=Router%20%28Failed"
                                                    b"%29%0AMail%20%28Disk%20Low%29"),
                        self.assertEqual(r["headers"]["Content-Type"],
                                         "application/x-www-form-urlencoded"))),
            ("POST json", "provider_url = {url}/json\nmethod = POST\nbody = json\n"
                          'body_template = {{"to": "{{number}}", "text": "{{text}}"}}\n'
                          "auth_user = acct\nauth_password = p@ss\n",
             lambda r: (self.assertEqual(r["body"], b'{"to": "+44 7700 900123", "text": '
                                                    b'"Router (Failed)\\nMail (Disk Low)"}'),
                        self.assertEqual(r["headers"]["Authorization"], "Basic YWNjdDpwQHNz"))),
        ]
        for name, section, check in cases:
            with self.subTest(name):
                provider.requests.clear()
                gateway = self.gateway("[sms]\naccount = user:pa,ss\n" +
                                       section.format(url=provider.url))
                answer = gateway.ask("11,user,pa,ss,+44%207700%20900123,"
                                     "Router%20(Failed)%0AMail%20(Disk%20Low)%0A")
                self.assertEqual(answer, (200, "Success\n"))
                self.assertEqual(len(provider.requests), 1)
                self.assertEqual(provider.requests[0]["method"], name.split()[0])
                check(provider.requests[0])

    def test_sms_refusals_and_provider_errors_send_nothing_more(self):
        provider = self.http()
        gateway = self.gateway(f"[sms]\naccount = user:secret\nprovider_url = {provider.url}/send?"
                               "to={number}&msg={text}\n")
        self.assertEqual(gateway.ask("11,user,wrong,555,Hello"), (403, "Failed: access denied\n"))
        self.assertEqual(gateway.ask("11,nobody,secret,555,Hello"), (403, "Failed: access denied\n"))
        self.assertEqual(provider.requests, [])
        provider.status = 500
        self.assertEqual(gateway.ask("11,user,secret,555,Hello"),
                         (502, "Failed: SMS provider answered 500\n"))
        self.assertEqual(len(provider.requests), 1)
        provider.close()
        status, body = gateway.ask("11,user,secret,555,Hello")
        self.assertEqual(status, 502)
        self.assertTrue(body.startswith("Failed: SMS provider: "), body)
        self.assertAlive(gateway)

    def test_sms_through_a_command_gets_separate_arguments_without_a_shell(self):
        folder = tempfile.mkdtemp(dir=self.folder)
        record = os.path.join(folder, "arguments.json")
        script = os.path.join(folder, "send-text")
        with open(script, "w") as program:
            program.write(f"#!{sys.executable}\nimport json, sys\n"
                          f"json.dump(sys.argv[1:], open({record!r}, 'w'))\n"
                          "import time\n"
                          "time.sleep(30 if sys.argv[1] == '888' else 0)\n"
                          "sys.exit(3 if sys.argv[1] == '999' else 0)\n")
        os.chmod(script, 0o755)
        marker = os.path.join(folder, "marker")
        gateway = self.gateway(f'[sms]\naccount = user:secret\ncommand = {script} {{number}} "{{text}}"\n'
                               "timeout = 2\n")
        text = f"A%20(Failed)%0A$(touch%20{marker});%20touch%20{marker}"
        self.assertEqual(gateway.ask(f"11,user,secret,555,{text}"), (200, "Success\n"))
        with open(record) as arguments:
            self.assertEqual(json.load(arguments),
                             ["555", f"A (Failed)\n$(touch {marker}); touch {marker}"])
        self.assertFalse(os.path.exists(marker))
        self.assertEqual(gateway.ask("11,user,secret,999,Hello"),
                         (502, f"Failed: SMS command: {script} exited with 3\n"))
        self.assertEqual(gateway.ask("11,user,secret,888,Hello"),
                         (502, f"Failed: SMS command: {script} took longer than 2 s\n"))
        self.assertAlive(gateway)

    def test_no_field_reaches_the_sms_command_as_an_option(self):
        folder = tempfile.mkdtemp(dir=self.folder)
        record = os.path.join(folder, "arguments.json")
        script = os.path.join(folder, "send-text")
        with open(script, "w") as program:
            program.write(f"#!{sys.executable}\nimport json, sys\n"
                          f"json.dump(sys.argv[1:], open({record!r}, 'w'))\n")
        os.chmod(script, 0o755)
        bare = self.gateway(f"[sms]\naccount = user:secret\ncommand = {script} {{number}} {{text}}\n")
        for number in ("-555", "--help", "555-1234", "+44+1", "(0)555"):
            with self.subTest(number=number):
                self.assertEqual(bare.ask(f"11,user,secret,{number},Hello"),
                                 (400, "Failed: bad request\n"))
        status, body = bare.ask("11,user,secret,555,--output=/etc/x%20(Failed)")
        self.assertEqual(status, 502)
        self.assertIn("read as an option", body)
        self.assertFalse(os.path.exists(record))
        self.assertTrue(bare.logged("could be read as an option"), bare.log)
        guarded = self.gateway(f"[sms]\naccount = user:secret\n"
                               f"command = {script} -- {{number}} {{text}}\n")
        self.assertFalse(guarded.logged("could be read as an option"), guarded.log)
        self.assertEqual(guarded.ask("11,user,secret,+44%20555,--output=/etc/x%20(Failed)"),
                         (200, "Success\n"))
        with open(record) as arguments:
            self.assertEqual(json.load(arguments), ["--", "+44 555", "--output=/etc/x (Failed)"])

    # Guard rails

    def test_bad_and_oversized_requests(self):
        server = self.smtp()
        gateway = self.gateway(smtp_section(server, self.certificate) + "[server]\nmax_request_bytes = 1024\n")
        bad = [
            b"", b"10", b"99,x", b"10,ops@example.com", b"10,|Tally%20Lamp%20Test%20Message",
            b"10,ops@example.com%0D%0ABcc:%20x@example.com|Tally%20Lamp%20Test%20Message",
            b"10,ops@example.com|Router|1.2.3.4|Unknown|", b"11,user,pass,555", b"1x,abc",
            b"10,ops@example.com|Router|1.2.3.4|Broken|OK|",
        ]
        for query in bad:
            with self.subTest(query=query):
                self.assertEqual(gateway.ask(query), (400, "Failed: bad request\n"))
        self.assertEqual(gateway.ask("10,ops@example.com|" + "x" * 2000),
                         (414, "Failed: request too large\n"))
        # Far past the limit the request is refused before it is read whole.
        self.assertEqual(gateway.ask(b"10,ops@example.com|" + b"x" * 4_000_000, timeout=20),
                         (414, "Failed: request too large\n"))
        self.assertTrue(support.wait_for(lambda: gateway.logged("cut connection"), 5))
        self.assertEqual(server.messages, [])
        # Raw bytes that are not UTF-8 are replaced on reading the request
        # line; percent-encoded ones are read as Latin-1.
        for query in (b"10,ops@example.com|Caf\xe9|h|Unknown|Failed|",
                      b"10,ops@example.com|Caf%E9|h|Unknown|Failed|"):
            self.assertEqual(gateway.ask(query), (200, "Success\n"))
        subjects = [email.message_from_bytes(sent["content"], policy=email.policy.default)["Subject"]
                    for sent in server.messages]
        self.assertEqual(subjects, ["Tally Lamp: Caf\ufffd failed", "Tally Lamp: Café failed"])
        self.assertAlive(gateway)

    def test_every_request_up_to_the_limit_is_judged_at_once(self):
        gateway = self.gateway("[server]\nmax_request_bytes = 1048576\n")
        cases = [(70_000, 400, "Failed: bad request\n"),
                 (1_048_000, 400, "Failed: bad request\n"),
                 (1_048_577, 414, "Failed: request too large\n"),
                 (1_200_000, 414, "Failed: request too large\n")]
        for size, status, body in cases:
            with self.subTest(size=size):
                query = b"10,ops@example.com|" + b"x" * (size - 19)
                started = time.monotonic()
                self.assertEqual(gateway.ask(query, timeout=20), (status, body))
                self.assertLess(time.monotonic() - started, 10)
        self.assertAlive(gateway)

    def test_floods_of_connections_leave_the_gateway_serving(self):
        # Allowed 64 descriptors, as under prlimit --nofile=64.
        provider = self.http()
        gateway = self.keep(support.Gateway(
            f"[server]\nport = 0\n[sms]\naccount = u:p\nprovider_url = {provider.url}/send?to={{number}}\n",
            file_limit=64))
        for flood in range(3):
            with self.subTest(flood=flood):
                # A client asks during the flood: the quietest held connection
                # makes room for it, and its delivery needs a thread and a
                # socket of the gateway's own.
                held = gateway.hold_connections(120)
                time.sleep(2)
                self.assertEqual(gateway.ask(f"11,u,p,{556000 + flood},During", timeout=20),
                                 (200, "Success\n"), gateway.log)
                self.assertIsNone(gateway.process.poll(), gateway.log)
                for client in held:
                    client.close()
                answer = support.wait_for(lambda: self.try_ask(gateway, f"11,u,p,{555000 + flood},Flood"), 15)
                self.assertEqual(answer, (200, "Success\n"), gateway.log)
        self.assertEqual(len(provider.requests), 6)
        # One address holds at most 16: the flood's own connections made room.
        self.assertTrue(gateway.logged("dropping the connections quiet the longest for new ones: "
                                       "16 connections open from 127.0.0.1"), gateway.log)

    @staticmethod
    def try_ask(gateway, query):
        """The answer, or None when the connection failed or timed out."""
        try:
            return gateway.ask(query, timeout=5)
        except OSError:
            return None

    def test_a_flood_beyond_the_cap_is_refused(self):
        provider = self.http()
        gateway = self.gateway(f"[server]\nmessages_per_minute = 3\n[sms]\naccount = u:p\n"
                               f"provider_url = {provider.url}/send?to={{number}}\n")
        answers = [gateway.ask(f"11,u,p,{555000 + i},Flood") for i in range(8)]
        self.assertEqual(answers[:3], [(200, "Success\n")] * 3)
        self.assertEqual(answers[3:], [(429, "Failed: too many messages, try later\n")] * 5)
        self.assertEqual(len(provider.requests), 3)

    def test_email_cannot_spend_the_sms_budget_and_each_recipient_counts(self):
        server = self.smtp()
        provider = self.http()
        gateway = self.gateway(smtp_section(server, self.certificate) +
                               f"[server]\nmessages_per_minute = 3\n[sms]\naccount = u:p\n"
                               f"provider_url = {provider.url}/send?to={{number}}\n")
        three = "10,a@example.com;b@example.com;c@example.com|Tally%20Lamp%20Test%20Message"
        self.assertEqual(gateway.ask(three), (200, "Success\n"))
        self.assertEqual(gateway.ask(TEST_MAIL_QUERY),
                         (429, "Failed: too many messages, try later\n"))
        answers = [gateway.ask(f"11,u,p,{555000 + i},Hello") for i in range(4)]
        self.assertEqual(answers, [(200, "Success\n")] * 3 +
                         [(429, "Failed: too many messages, try later\n")])
        eleven = ";".join(f"r{i}@example.com" for i in range(11))
        self.assertEqual(gateway.ask(f"10,{eleven}|Tally%20Lamp%20Test%20Message"),
                         (400, "Failed: bad request\n"))
        self.assertEqual([len(m["to"]) for m in server.messages], [3])
        self.assertEqual(len(provider.requests), 3)

    def test_the_log_holds_no_webhook_token_and_a_bounded_product_code(self):
        server = self.smtp()
        hook = self.http()
        gateway = self.gateway(smtp_section(server, self.certificate) +
                               f"[webhook]\nurl = {hook.url}/hooks/T0KEN-abc123\n")
        self.assertEqual(gateway.ask(STATUS_QUERY), (200, "Success\n"))
        self.assertEqual(gateway.ask("42," + "7" * 200), (200, "failed"))
        self.assertTrue(support.wait_for(lambda: gateway.logged("7" * 64), 5), gateway.log)
        self.assertTrue(support.wait_for(lambda: gateway.logged("webhook 1 "), 10), gateway.log)
        self.assertTrue(gateway.logged(f"webhook 1 ({hook.url}) delivered"), gateway.log)
        self.assertFalse(gateway.logged("T0KEN"), gateway.log)
        self.assertFalse(gateway.logged("7" * 65), gateway.log)

    def test_addresses_outside_the_allow_list_are_refused(self):
        gateway = self.gateway("allow = 192.0.2.0/24, ::2\n")
        with self.assertRaises((ConnectionError, OSError, Exception)):
            gateway.ask("42,330", timeout=5)
        self.assertTrue(support.wait_for(lambda: gateway.logged("refused connection from 127.0.0.1"), 5))
        # Listening on every address, IPv4 clients are matched by their IPv4 address.
        everywhere = self.gateway("listen = ::\nallow = 127.0.0.0/8\n")
        self.assertEqual(everywhere.ask("42,330"), (200, "failed"))
        with self.assertRaises((ConnectionError, OSError, Exception)):
            everywhere.ask("42,330", timeout=5, host="::1")
        self.assertTrue(support.wait_for(lambda: everywhere.logged("refused connection from ::1"), 5))

    def test_release_query_answers_the_text_alone(self):
        # The monitor compares the whole body with the release it knows.
        gateway = self.gateway("[release]\ntext = Tally Lamp v2.23\n")
        self.assertEqual(gateway.ask("42,330"), (200, "Tally Lamp v2.23"))

    def test_other_paths_are_not_found(self):
        gateway = self.gateway("")
        for path in (b"/cgi-bin/usercXpl", b"/cgi-bin/userc.pl/x", b"/"):
            with self.subTest(path=path):
                self.assertEqual(gateway.ask("42,330", path=path), (404, "Failed: not found\n"))

    def test_check_validates_and_warns_about_readable_passwords(self):
        folder = tempfile.mkdtemp(dir=self.folder)
        config = os.path.join(folder, "gateway.conf")

        def check(text, mode=0o600):
            with open(config, "w") as file:
                file.write(text)
            os.chmod(config, mode)
            return subprocess.run([support.GATEWAY, "--config", config, "--check"],
                                  capture_output=True, text=True, timeout=10)

        good = check("[smtp]\nurl = smtp://127.0.0.1:1\nfrom = g@example.com\npassword = x\n")
        self.assertEqual(good.returncode, 0, good.stderr)
        self.assertIn("configuration OK", good.stdout)
        self.assertNotIn("warning", good.stderr)
        readable = check("[smtp]\nurl = smtp://127.0.0.1:1\nfrom = g@example.com\npassword = x\n", 0o644)
        self.assertEqual(readable.returncode, 0)
        self.assertIn("holds secrets and others can read it (mode 0644)", readable.stderr)
        hook_only = check("[webhook]\nurl = https://chat.example.com/hooks/t0ken\n", 0o640)
        self.assertIn("holds secrets and others can read it (mode 0640)", hook_only.stderr)
        self.assertNotIn("t0ken", hook_only.stderr + hook_only.stdout)
        for text, error in [("[server]\n\nport = many\n", "line 3: expected a number"),
                            ("[server]\nallow = 127.0.0.1, nowhere\n", "line 2: allow: not an address"),
                            ("[sms]\ncommand = /nonexistent/send {number}\n", "line 2: no program"),
                            ("[smtp]\nurl = smtp://x\n", "line 2: [smtp] needs a sender")]:
            with self.subTest(text=text):
                bad = check(text)
                self.assertEqual(bad.returncode, 1)
                self.assertIn(error, bad.stderr)


if __name__ == "__main__":
    unittest.main()
