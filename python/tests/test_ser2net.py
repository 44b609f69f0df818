"""A board on another machine, as a lab keeps it: Debian's ser2net (its YAML configuration,
loopback only) in front of an engine's pseudo-terminal, reached through rfc2217:// and
socket:// as a local port is."""

import shutil
import subprocess

import pytest

from kestrevane import Board, KestrevaneError, NoAnswer
from conftest import HANG_GUARD
from ser2net_server import Ser2net, free_port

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


class Urls:
    """The two URLs of a board behind ser2net."""

    def __init__(self, rfc2217, raw):
        self.rfc2217, self.raw = rfc2217, raw

    def url(self, scheme):
        # A pseudo-terminal has no modem lines, so ser2net leaves the DTR request unanswered.
        if scheme == "rfc2217":
            return f"rfc2217://127.0.0.1:{self.rfc2217}?ign_set_control"
        return f"socket://127.0.0.1:{self.raw}"


@pytest.fixture
def ser2net(pty_board, tmp_path):
    urls = Urls(free_port(), free_port())
    server = Ser2net(CONFIGURATION.format(device=pty_board.device, rfc2217=urls.rfc2217, raw=urls.raw),
                     [urls.rfc2217, urls.raw], tmp_path)
    yield urls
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
