"""A board on another machine, as a lab keeps it: Debian's ser2net (its YAML configuration,
loopback only) in front of an engine's pseudo-terminal, reached through rfc2217:// and
socket:// as a local port is."""

import shutil
import socket
import subprocess
import time

import pytest

from kestrevane import Board, KestrevaneError, NoAnswer
from conftest import HANG_GUARD

pytestmark = pytest.mark.skipif(shutil.which("ser2net") is None, reason="needs Debian's ser2net")

CONFIGURATION = """%YAML 1.1
---
connection: &rfc2217
    accepter: telnet(rfc2217),tcp,127.0.0.1,{rfc2217}
    connector: serialdev,{device},115200n81,local
connection: &raw
    accepter: tcp,127.0.0.1,{raw}
    connector: serialdev,{device},115200n81,local
"""


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def listening(port):
    """Whether something listens on the loopback port, seen without connecting (a connection
    would open the device, and ser2net takes a while to let it go again)."""
    with open("/proc/net/tcp") as table:
        rows = [line.split() for line in table.readlines()[1:]]
    return any(local == f"0100007F:{port:04X}" and state == "0A" for _, local, _, state, *_ in rows)


class Ser2net:
    """ser2net serving one device on two free loopback ports, in the foreground."""

    def __init__(self, device, directory):
        self.rfc2217, self.raw = free_port(), free_port()
        configuration = directory / "ser2net.yaml"
        configuration.write_text(CONFIGURATION.format(device=device, rfc2217=self.rfc2217, raw=self.raw))
        # -n: in the foreground; -u: no UUCP lock files; -P: its pid file here, not in /run.
        self.process = subprocess.Popen(["ser2net", "-n", "-u", "-c", str(configuration), "-P", str(directory / "pid")],
                                        stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                        text=True)
        deadline = time.monotonic() + HANG_GUARD
        while not (listening(self.rfc2217) and listening(self.raw)):
            if self.process.poll() is not None or time.monotonic() > deadline:
                self.close()
                raise AssertionError(f"ser2net did not serve: {self.process.stdout.read()}")
            time.sleep(0.01)  # between two looks at a server that is still starting

    def url(self, scheme):
        # A pseudo-terminal has no modem lines, so ser2net leaves DTR and RTS changes unanswered.
        if scheme == "rfc2217":
            return f"rfc2217://127.0.0.1:{self.rfc2217}?ign_set_control"
        return f"socket://127.0.0.1:{self.raw}"

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
        self.process.wait(timeout=HANG_GUARD)
        self.process.stdout.close()


@pytest.fixture
def ser2net(pty_board, tmp_path):
    server = Ser2net(pty_board.device, tmp_path)
    yield server
    server.close()


@pytest.mark.parametrize("scheme", ["rfc2217", "socket"])
def test_a_board_behind_ser2net_is_driven_through_its_url(ser2net, pty_board, scheme):
    with Board(ser2net.url(scheme), timeout=HANG_GUARD) as board:
        assert board.port_name == ser2net.url(scheme)
        assert board.classes()[-1] == "Base"
        led = board.DigitalOut("LED1", name="led")
        led.write(1)
        assert pty_board.probe.level("LED1") == 1
        assert led.read() == 1
        assert board.probe is None


@pytest.mark.parametrize("scheme", ["rfc2217", "socket"])
def test_a_time_out_through_a_url_is_kept_and_the_late_answer_dropped(ser2net, pty_board, scheme):
    with Board(ser2net.url(scheme), timeout=HANG_GUARD) as board:
        serial = board.Serial("p9", "p10", name="ser")
        board.timeout = 0.3
        with pytest.raises(NoAnswer, match=f"no answer to '/ser/getc' from {scheme}://.* within 0.3 s"):
            serial.getc()
        pty_board.probe.uart(3).send("x")
        board.timeout = HANG_GUARD
        assert board.objects() == ["ser"]


@pytest.mark.parametrize("scheme", ["rfc2217", "socket"])
def test_a_url_nothing_serves_says_so_in_one_line(scheme):
    url = f"{scheme}://127.0.0.1:{free_port()}"
    with pytest.raises(KestrevaneError, match=f"cannot open {url}: .*[Cc]onnection refused") as refusal:
        Board(url, timeout=HANG_GUARD)
    assert "\n" not in str(refusal.value)


def test_the_cpp_tool_drives_a_board_behind_ser2net_through_socket(ser2net, pty_board, bin_dir):
    tool = bin_dir / "kestrevane"
    usage = subprocess.run([str(tool), "--help"], capture_output=True, text=True, timeout=HANG_GUARD).stdout
    if "socket://" not in usage:
        pytest.skip("this build's kestrevane takes no socket:// port yet")
    run = subprocess.run([str(tool), "--port", ser2net.url("socket"), "--timeout", str(HANG_GUARD),
                          "/DigitalOut/new LED2 led", "/led/write 1", "/led/read"],
                         capture_output=True, text=True, timeout=HANG_GUARD)
    assert (run.returncode, run.stdout) == (0, "led\n\n1\n"), run.stderr
    assert pty_board.probe.level("LED2") == 1
