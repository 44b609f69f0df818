"""The board page's server against clients that are no page: bodies it must refuse unread,
connections that send their headers slowly or not at all, and many open event streams.
Run as: page_server_test.py --tool KESTREVANE
Every wait is on a condition, with a guard against hangs only.
"""
import argparse
import gzip
import signal
import socket
import sys
import time
import unittest

from view_process import probe_path_of, start_view

HANG_GUARD_S = 30
ARGS = None


def resident_mib(pid):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) // 1024
    return -1


class PageServer(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.view, cls.port = start_view(ARGS.tool, ["--sim"], HANG_GUARD_S)
        cls.host = "127.0.0.1:%d" % cls.port

    @classmethod
    def tearDownClass(cls):
        cls.view.send_signal(signal.SIGTERM)
        cls.view.wait(HANG_GUARD_S)
        cls.view.stdout.close()

    def connect(self):
        connection = socket.create_connection(("127.0.0.1", self.port), timeout=HANG_GUARD_S)
        self.addCleanup(connection.close)
        return connection

    def status_of(self, connection):
        """The status of the answer on `connection`; 0 when it closes without one."""
        answer = b""
        while b"\r\n" not in answer:
            chunk = connection.recv(4096)
            if not chunk:
                return 0
            answer += chunk
        return int(answer.split(b" ", 2)[1])

    def ask(self, path):
        connection = self.connect()
        connection.sendall(("GET %s HTTP/1.1\r\nHost: %s\r\nConnection: close\r\n\r\n" % (path, self.host)).encode())
        return self.status_of(connection)

    def post(self, path, body):
        connection = self.connect()
        connection.sendall(("POST %s HTTP/1.1\r\nHost: %s\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                            "Content-Length: %d\r\nConnection: close\r\n\r\n%s" % (path, self.host, len(body), body)).encode())
        return self.status_of(connection)

    def test_with_no_page_open_the_board_is_not_watched(self):
        # The watcher takes each UART's output as it looks; with no page open it must not. A
        # view of its own: the other cases' streams may not have ended yet.
        view, port = start_view(ARGS.tool, ["--sim"], HANG_GUARD_S)
        self.addCleanup(view.stdout.close)
        self.addCleanup(view.wait, HANG_GUARD_S)
        self.addCleanup(view.send_signal, signal.SIGTERM)
        self.view, self.port, self.host = view, port, "127.0.0.1:%d" % port
        self.assertEqual(self.post("/api/console", "line=%2FSerial%2Fnew+p13+p14+idle1"), 200)
        self.assertEqual(self.post("/api/console", "line=%2Fidle1%2Fputc+65"), 200)
        probe = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.addCleanup(probe.close)
        probe.settimeout(HANG_GUARD_S)
        probe.connect(probe_path_of(self.view))
        time.sleep(0.3)  # several of the watcher's intervals, were it looking
        probe.sendall(b"uart 1 sent\n")
        answer = b""
        while not answer.endswith(b"\n"):
            answer += probe.recv(4096)
        self.assertEqual(answer, b"A\n")

    def test_bodies_refused_before_a_byte_of_them_is_read(self):
        bomb = gzip.compress(bytes(8 * 1024 * 1024))  # 8 MiB of zeros in about 8 KiB
        cases = [
            ("gzip, sent whole", {"Content-Encoding": "gzip", "Content-Length": len(bomb)}, bomb, 415),
            ("brotli, its body never sent", {"Content-Encoding": "br", "Content-Length": 788}, b"", 415),
            ("chunked, only its first chunk sent", {"Transfer-Encoding": "chunked"}, b"4000\r\n" + bytes(16384), 411),
            ("longer than 16 KiB, never sent", {"Content-Length": 256 * 1024 * 1024}, b"", 413),
            ("no length", {}, b"line=x", 411),
        ]
        for name, headers, body, status in cases:
            with self.subTest(name):
                connection = self.connect()
                head = "POST /api/console HTTP/1.1\r\nHost: %s\r\nContent-Type: application/x-www-form-urlencoded\r\n" % self.host
                head += "".join("%s: %s\r\n" % item for item in headers.items()) + "\r\n"
                connection.sendall(head.encode() + body)
                self.assertEqual(self.status_of(connection), status)
        self.assertLess(resident_mib(self.view.pid), 200, "MiB: nothing was inflated")
        self.assertEqual(self.ask("/api/layout"), 200)

    def test_slow_headers_and_open_pages_leave_requests_answered(self):
        streams = []
        for _ in range(32):
            stream = self.connect()
            stream.sendall(("GET /api/events HTTP/1.1\r\nHost: %s\r\n\r\n" % self.host).encode())
            streams.append(stream)
        for stream in streams:
            self.assertEqual(self.status_of(stream), 200, "an event stream")
        slow = []
        for _ in range(32):
            connection = self.connect()
            connection.sendall(("GET / HTTP/1.1\r\nHost: %s\r\nX-Slow: " % self.host).encode())
            slow.append(connection)
        self.assertEqual(self.ask("/api/layout"), 200, "a request while all of them are open")
        # The slow ones are closed unanswered within a few seconds, however long they trickle.
        for connection in slow:
            connection.sendall(b"a")
        for connection in slow:
            self.assertEqual(connection.recv(4096), b"")
        self.assertEqual(self.ask("/api/layout"), 200)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest)
