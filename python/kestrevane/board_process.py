"""A virtual board run as a child process: kestrevane-sim, or kestrevane-emu with an image."""

import os
import shutil
import signal
import subprocess
import tempfile
import time

from .errors import BoardStopped, KestrevaneError
from .fdio import read_now, wait_readable, write_all
from .probe import Probe

_CONSOLE_BAUD = 115200
_DIAGNOSTICS_KEPT = 4096
# Between two looks at a board that is still starting (it says nothing when it is ready).
_STARTING_LOOK_PAUSE = 0.005


def _is_console_rate(answer):
    # The console's divisors give a rate close to 115200, not exactly it.
    try:
        rate = float(answer)
    except (TypeError, ValueError):
        return False
    return _CONSOLE_BAUD * 0.995 < rate < _CONSOLE_BAUD * 1.005


def _last_line(text):
    lines = text.rstrip("\r\n").split("\n")
    return lines[-1]


class BoardProcess:
    """The engine's console is its standard input and output; its standard error (the
    engine's own complaints) is kept for the report when it ends. It always gets a probe
    socket in a directory of its own (mode 0700), removed when it is closed."""

    def __init__(self, engine, arguments, shutdown_wait):
        self.name = os.path.basename(engine)
        self._shutdown_wait = shutdown_wait
        self._directory = tempfile.mkdtemp(prefix="kestrevane-")
        self.probe_path = os.path.join(self._directory, "probe.sock")
        try:
            # Own process group: a Ctrl-C meant for the user's program leaves the board alone.
            self._process = subprocess.Popen([engine, "--probe", self.probe_path, *arguments],
                                             stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                             bufsize=0, process_group=0)
        except OSError as error:
            shutil.rmtree(self._directory, ignore_errors=True)
            missing = " (make build builds the engines; KESTREVANE_BIN names where they are)" \
                if isinstance(error, FileNotFoundError) else ""
            raise KestrevaneError(f"cannot start {engine}: {error.strerror or error}{missing}") from None
        for stream in (self._process.stdin, self._process.stdout, self._process.stderr):
            os.set_blocking(stream.fileno(), False)
        # Readable once the process has ended: its end can be awaited with a deadline.
        self._pidfd = os.pidfd_open(self._process.pid)
        self._to_console = self._process.stdin.fileno()
        self._from_console = self._process.stdout.fileno()
        self._from_stderr = self._process.stderr.fileno()
        self._stderr_open = True
        self._diagnostics = ""
        self._ended = None  # once ended: True when it ended by itself
        self._closed = False

    def wait_until_serving(self, deadline, timeout):
        """The probe, once the firmware serves commands: the console has left the 9600 baud of
        the start-up (a line sent earlier would come back garbled)."""
        probe = None
        while True:
            if probe is None:
                probe = Probe.try_connect(self.probe_path, timeout)
            if probe is not None:
                baud = probe.exchange("uart 0 baud", deadline)
                if _is_console_rate(baud):
                    return probe
                if baud is None:
                    probe.close()
                    probe = None
            # The pause doubles as a look at the process: one that has ended says why.
            watched = [self._pidfd, self._from_stderr if self._stderr_open else None]
            ready = wait_readable(watched, min(deadline, time.monotonic() + _STARTING_LOOK_PAUSE))
            if ready == 0:
                if probe is not None:
                    probe.close()
                raise self.stopped("")
            if ready == 1:
                self._read_stderr()
            if time.monotonic() >= deadline:
                if probe is not None:
                    probe.close()
                raise KestrevaneError(f"{self.name} did not get ready to take commands in time")

    def send(self, data, deadline):
        try:
            return write_all(self._to_console, data, deadline)
        except BrokenPipeError:
            raise self.stopped("") from None

    def receive(self, deadline, limit):
        """At most `limit` console bytes that arrived before `deadline` (empty when none did), or
        None at the console's end."""
        while True:
            watched = [self._from_console, self._from_stderr if self._stderr_open else None]
            ready = wait_readable(watched, deadline)
            if ready < 0:
                return b""
            if ready == 0:
                data = read_now(self._from_console, limit)
                if data != b"":
                    return data
            else:
                self._read_stderr()

    def discard_pending(self):
        while read_now(self._from_console):
            pass

    def stopped(self, sent):
        """The error for a board whose console ended; `sent` is what came after its last answer."""
        # A board that stops answering but goes on running is ended here: nothing can reach it.
        ended_by_itself = self._await_end(time.monotonic() + self._shutdown_wait)
        status = self._process.returncode
        how = f"status {status}" if status >= 0 else f"killed by {signal.strsignal(-status)}"
        what = f"{self.name} {'stopped' if ended_by_itself else 'closed its console'} ({how})"
        # After a fatal stop the console carries the message; an engine that gives up says why
        # on its standard error.
        reason = sent or _last_line(self._diagnostics)
        return BoardStopped(what + (f": {reason}" if reason else ""), sent)

    def close(self):
        """Ends the console input (the board halts once it waits for more), waits up to the
        shutdown wait for the process to end, and kills it when it has not."""
        if self._closed:
            return
        self._closed = True
        self._process.stdin.close()
        self._await_end(time.monotonic() + self._shutdown_wait)
        os.close(self._pidfd)
        self._process.stdout.close()
        self._process.stderr.close()
        shutil.rmtree(self._directory, ignore_errors=True)

    def _read_stderr(self):
        """Keeps what standard error holds now; False when it held nothing."""
        data = read_now(self._from_stderr)
        if data is None:
            self._stderr_open = False
            return False
        self._diagnostics = (self._diagnostics + data.decode("utf-8", errors="replace"))[-_DIAGNOSTICS_KEPT:]
        return bool(data)

    def _await_end(self, deadline):
        """Waits for the process to end, reading its output meanwhile, until `deadline`; kills
        it then. True when it ended by itself."""
        if self._ended is not None:
            return self._ended
        watched = [self._pidfd, self._from_console, self._from_stderr if self._stderr_open else None]
        while (ready := wait_readable(watched, deadline)) > 0:
            if ready == 1:
                if read_now(self._from_console) is None:
                    watched[1] = None  # closed; the process may still be on its way out
            else:
                self._read_stderr()
                if not self._stderr_open:
                    watched[2] = None
        self._ended = ready == 0
        if not self._ended:
            os.killpg(self._process.pid, signal.SIGKILL)
        self._process.wait()
        # What it wrote to standard error just before it ended.
        while self._stderr_open and self._read_stderr():
            pass
        return self._ended
