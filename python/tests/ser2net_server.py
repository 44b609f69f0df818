"""Debian's ser2net, run in the foreground for a test, on loopback ports."""

import socket
import subprocess
import time

from conftest import HANG_GUARD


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
    """ser2net with `configuration` (its YAML), serving on the loopback `ports`."""

    def __init__(self, configuration, ports, directory):
        path = directory / "ser2net.yaml"
        path.write_text(configuration)
        # -n: in the foreground; -u: no UUCP lock files; -P: its pid file here, not in /run.
        self.process = subprocess.Popen(["ser2net", "-n", "-u", "-c", str(path), "-P", str(directory / "pid")],
                                        stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                        text=True)
        deadline = time.monotonic() + HANG_GUARD
        while not all(listening(port) for port in ports):
            if self.process.poll() is not None or time.monotonic() > deadline:
                self.close()
                raise AssertionError(f"ser2net did not serve: {self.process.stdout.read()}")
            time.sleep(0.01)  # between two looks at a server that is still starting

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
        self.process.wait(timeout=HANG_GUARD)
        self.process.stdout.close()
