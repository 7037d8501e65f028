"""Checks of the test server itself: its life cycle and the file answers that
later download tests rely on.  python3 test_testserver.py <ca-dir>"""

import http.client
import os
import select
import socket
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import core  # noqa: E402  (the server's own listener class, for a server that never accepts)
SERVER = os.path.join(HERE, "testserver.py")
ACCOUNT = ["--doh-account-id", "aXhvqzR7xLXRlc3QtYWNjb3VudA==", "--doh-secret", "aXhvLuq93LXRlc3Qtc2VjcmV0",
           "--doh-access-key", "aXhvN0pXeLXRlc3QtYWNjZXNzLWtleQ=="]
CA_DIR = None


def alive(pid):
    try:
        os.kill(pid, 0)
        return True
    except ProcessLookupError:
        return False


def read_ports(state):
    ports = {}
    with open(os.path.join(state, "ports.txt")) as f:
        for line in f:
            name, address, port = line.split()
            ports[name] = (address, int(port))
    return ports


class LifeCycle(unittest.TestCase):
    def test_server_ends_with_the_process_that_started_it(self):
        with tempfile.TemporaryDirectory() as state:
            # The starting process stays for a moment and then ends, like ctest.
            starter = subprocess.run(
                [sys.executable, "-c",
                 "import subprocess, sys, time; subprocess.run(sys.argv[1:], check=True, "
                 "stdout=subprocess.DEVNULL); time.sleep(0.5)",
                 sys.executable, SERVER, "start", "--state-dir", state, "--ca-dir", CA_DIR] + ACCOUNT)
            self.assertEqual(starter.returncode, 0)
            with open(os.path.join(state, "pid")) as f:
                pid = int(f.read())
            # It looks for its test run every half second; a busy machine may
            # take a while longer to let it end.
            deadline = time.monotonic() + 60
            while alive(pid) and time.monotonic() < deadline:
                time.sleep(0.1)
            self.assertFalse(alive(pid), "the server outlived its test run by 60 s")

    def test_listens_on_loopback_only(self):
        with tempfile.TemporaryDirectory() as state:
            subprocess.run([sys.executable, SERVER, "start", "--state-dir", state, "--ca-dir", CA_DIR] + ACCOUNT,
                           check=True, stdout=subprocess.DEVNULL)
            try:
                for name, (address, port) in read_ports(state).items():
                    self.assertTrue(address.startswith("127."), name)
            finally:
                subprocess.run([sys.executable, SERVER, "stop", "--state-dir", state], check=True)
            self.assertFalse(os.path.exists(os.path.join(state, "pid")))


class Listener(unittest.TestCase):
    def test_a_burst_of_connections_waits_for_a_server_that_is_not_accepting(self):
        # A server whose accepting thread waits for the CPU stands here as one
        # that never accepts. Every connection of a burst must still complete
        # and wait in the queue: one the kernel drops stalls its client for
        # seconds.
        server = core.ThreadedServer("burst", "127.0.0.1", state=None)
        clients = []
        try:
            for _ in range(64):
                client = socket.socket()
                client.setblocking(False)
                client.connect_ex(server.server_address)
                clients.append(client)
            pending = set(clients)
            deadline = time.monotonic() + 30
            while pending and time.monotonic() < deadline:
                pending -= set(select.select([], list(pending), [], 1)[1])
            self.assertEqual(len(pending), 0, "connections of the burst were left unanswered")
            for client in clients:
                self.assertEqual(client.getsockopt(socket.SOL_SOCKET, socket.SO_ERROR), 0)
        finally:
            for client in clients:
                client.close()
            server.server_close()


class Answers(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.state = tempfile.TemporaryDirectory()
        subprocess.run([sys.executable, SERVER, "start", "--state-dir", cls.state.name, "--ca-dir", CA_DIR]
                       + ACCOUNT, check=True, stdout=subprocess.DEVNULL)
        cls.address = read_ports(cls.state.name)["http"]

    @classmethod
    def tearDownClass(cls):
        subprocess.run([sys.executable, SERVER, "stop", "--state-dir", cls.state.name], check=True)
        cls.state.cleanup()

    def request(self, method, path, headers=None):
        connection = http.client.HTTPConnection(*self.address, timeout=10)
        connection.request(method, path, headers=headers or {})
        response = connection.getresponse()
        body = response.read()
        connection.close()
        return response.status, dict(response.getheaders()), body

    def test_ranges(self):
        data = bytes(i % 251 for i in range(1000))
        cases = [
            # range header, status, Content-Range, body
            (None, 200, None, data),
            ("bytes=0-9", 206, "bytes 0-9/1000", data[0:10]),
            ("bytes=990-", 206, "bytes 990-999/1000", data[990:]),
            ("bytes=990-5000", 206, "bytes 990-999/1000", data[990:]),
            ("bytes=999-999", 206, "bytes 999-999/1000", data[999:]),
            ("bytes=1000-", 416, "bytes */1000", b""),
            ("bytes=5-4", 416, "bytes */1000", b""),
            ("items=0-1", 416, "bytes */1000", b""),
        ]
        for wanted, status, content_range, body in cases:
            headers = {"Range": wanted} if wanted else {}
            got_status, got_headers, got_body = self.request("GET", "/bytes/1000", headers)
            self.assertEqual((got_status, got_headers.get("Content-Range"), got_body),
                             (status, content_range, body), wanted)
            self.assertEqual(int(got_headers["Content-Length"]), len(body), wanted)

    def test_every_answer_holds_the_pattern_whatever_was_asked_before(self):
        # One pattern, made in steps of whole periods and grown when a larger
        # size is asked, serves every answer: each byte is its file offset
        # modulo 251, across the steps, before and after a growth, chunked too.
        step = 251 * 4096
        size = 3 * step + 7
        cases = [
            # path, first, last
            ("/bytes/1000", 0, 999),
            ("/bytes/%d" % size, step - 3, step + 3),
            ("/bytes/%d" % size, size - 10, size - 1),
            ("/bytes/1000", 990, 999),
            ("/x/chunked/bytes/%d" % (step + 5), step - 2, step + 4),
        ]
        for path, first, last in cases:
            status, _, body = self.request("GET", path, {"Range": "bytes=%d-%d" % (first, last)})
            self.assertEqual((status, body), (206, bytes(i % 251 for i in range(first, last + 1))), path)

    def test_faults_that_later_tests_lean_on(self):
        status, headers, body = self.request("GET", "/x/norange/bytes/100", {"Range": "bytes=10-19"})
        self.assertEqual((status, len(body)), (200, 100))
        status, headers, body = self.request("HEAD", "/files/medium.bin")
        self.assertEqual((status, headers["Content-Length"], body), (200, str(3 * 1024 * 1024 + 17), b""))
        status, headers, body = self.request("GET", "/x/status=200,chunked,bodylen=2500/bytes/100",
                                             {"Range": "bytes=0-9"})
        self.assertEqual((status, headers.get("Transfer-Encoding"), "Content-Length" in headers, len(body)),
                         (200, "chunked", False, 2500))
        self.assertTrue(body.startswith(b"<html>"))
        statuses = [self.request("GET", "/x/id=ff,failfirst=2/bytes/3")[0] for _ in range(4)]
        self.assertEqual(statuses, [500, 500, 200, 200])

    def test_a_paused_body_stops_before_the_offset_until_the_pause_moves(self):
        data = bytes(i % 251 for i in range(1000))
        self.assertEqual(self.request("GET", "/_ctl/pause?name=selftest-pause&at=600")[0], 200)
        with socket.create_connection(self.address, timeout=60) as sock:
            # A range from 100: it may go up to offset 600, 500 bytes of it.
            sock.sendall(b"GET /x/pause=selftest-pause/bytes/1000 HTTP/1.1\r\nHost: localhost\r\n"
                         b"Range: bytes=100-\r\nConnection: close\r\n\r\n")
            received = b""
            while b"\r\n\r\n" not in received or len(received.partition(b"\r\n\r\n")[2]) < 500:
                chunk = sock.recv(65536)
                self.assertTrue(chunk, "the connection closed before offset 600")
                received += chunk
            body = received.partition(b"\r\n\r\n")[2]
            self.assertEqual(body, data[100:600])
            self.assertEqual(select.select([sock], [], [], 1)[0], [], "bytes past the pause came")
            self.assertEqual(self.request("GET", "/_ctl/pause?name=selftest-pause&at=700")[0], 200)
            while len(body) < 600:
                chunk = sock.recv(65536)
                self.assertTrue(chunk, "the connection closed before offset 700")
                body += chunk
            self.assertEqual(body, data[100:700])
            self.assertEqual(select.select([sock], [], [], 1)[0], [], "bytes past the moved pause came")
            self.assertEqual(self.request("GET", "/_ctl/pause?name=selftest-pause")[0], 200)
            while True:
                chunk = sock.recv(65536)
                if not chunk:
                    break
                body += chunk
            self.assertEqual(body, data[100:])
        # Lifted: nothing stops; a pause set for another name stops nothing here.
        self.assertEqual(self.request("GET", "/_ctl/pause?name=elsewhere&at=0")[0], 200)
        self.assertEqual(self.request("GET", "/x/pause=selftest-pause/bytes/1000")[2], data)
        self.assertEqual(self.request("GET", "/_ctl/pause?name=selftest-pause&at=x")[0], 400)

    def test_generated_files_match_the_manifest(self):
        import hashlib
        with open(os.path.join(self.state.name, "files.txt")) as f:
            manifest = [line.split() for line in f]
        self.assertEqual(len(manifest), 3)
        for name, size, md5 in manifest:
            status, _, body = self.request("GET", "/files/" + name)
            self.assertEqual((status, len(body), hashlib.md5(body).hexdigest()), (200, int(size), md5), name)


if __name__ == "__main__":
    CA_DIR = sys.argv.pop(1)
    unittest.main()
