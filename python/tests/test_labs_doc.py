"""docs/labs.md as a lab would use it, on loopback: its ser2net configuration in front of an
engine's pseudo-terminal, its Python example, and its labgrid test file run by labgrid's pytest
plugin with both of its environments (RawSerialPort, NetworkSerialPort)."""

import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

import pytest

from conftest import HANG_GUARD, REPOSITORY
from ser2net_server import Ser2net, free_port

PAGE = REPOSITORY / "docs" / "labs.md"
BLOCK = re.compile(r"^```(yaml|python)\n(.*?)^```$", re.M | re.S)
PYTHON_DIR = Path(__file__).resolve().parents[1]

pytestmark = pytest.mark.skipif(shutil.which("ser2net") is None, reason="needs Debian's ser2net")


def page_blocks(device, rfc2217, raw):
    """The page's yaml and python blocks, with its lab (lab-pi, /dev/ttyACM0, ports 3000 and
    3001) replaced by this machine's loopback and the engine's pseudo-terminal."""
    # The example's board gets the hang guard for its default time-out of 2 s.
    places = [('Board("rfc2217://lab-pi:3000")', f'Board("rfc2217://127.0.0.1:{rfc2217}?ign_set_control", timeout={HANG_GUARD})'),
              ("tcp,3000", f"tcp,127.0.0.1,{rfc2217}"), ("tcp,3001", f"tcp,127.0.0.1,{raw}"),
              ("port: 3000", f"port: {rfc2217}"), ("lab-pi", "127.0.0.1"), ("/dev/ttyACM0", device)]
    blocks = []
    for found in BLOCK.finditer(PAGE.read_text()):
        text = found.group(2)
        for lab, here in places:
            text = text.replace(lab, here)
        blocks.append((found.group(1), text))
    return blocks


def test_the_page_runs_on_a_board_behind_ser2net(pty_board, tmp_path):
    rfc2217, raw = free_port(), free_port()
    yamls, pythons = ([text for kind, text in page_blocks(pty_board.device, rfc2217, raw) if kind == wanted]
                      for wanted in ("yaml", "python"))
    ser2net_configuration, local_environment, network_environment = yamls
    example, test_file = pythons
    server = Ser2net(ser2net_configuration, [rfc2217, raw], tmp_path)
    try:
        environment = dict(os.environ, PYTHONPATH=str(PYTHON_DIR))
        run = subprocess.run([sys.executable, "-c", example], env=environment, capture_output=True, text=True,
                             timeout=HANG_GUARD)
        assert run.returncode == 0, run.stderr
        assert pty_board.probe.level("LED1") == 1
        (tmp_path / "test_lab.py").write_text(test_file)
        for name, text in (("lab-local.yaml", local_environment), ("lab-network.yaml", network_environment)):
            (tmp_path / name).write_text(text)
            run = subprocess.run([sys.executable, "-m", "pytest", "-q", "-p", "no:cacheprovider", "--lg-env", name,
                                  "test_lab.py"], cwd=tmp_path, env=environment, capture_output=True, text=True,
                                 timeout=HANG_GUARD * 2)
            assert run.returncode == 0 and "2 passed" in run.stdout, f"{name}: {run.stdout}{run.stderr}"
    finally:
        server.close()
