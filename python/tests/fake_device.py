"""A serial device that is no board: a pseudo-terminal whose far end answers as told."""

import os
import select
import threading

from kestrevane.classes import CLASSES

LISTING = " ".join(CLASSES).encode() + b"\n"  # a board's full listing with no objects


class FakeDevice:
    """A pseudo-terminal whose far end answers the lines it receives with `answers` in turn
    (the last one again for every further line; None says nothing)."""

    def __init__(self, *answers, stream=None):
        # The far end keeps its own hold on the device, so that its side never sees a hang-up.
        self._master, self._slave = os.openpty()
        # Never blocks: a reader that stops reading must not keep close() waiting.
        os.set_blocking(self._master, False)
        self.device = os.ttyname(self._slave)
        self._answers = list(answers)
        self._stream = stream  # (bytes, seconds between them) sent once the answers are used up
        self._stop_read, self._stop_write = os.pipe()
        self._thread = threading.Thread(target=self._serve)
        self._thread.start()

    def _serve(self):
        while True:
            streaming = self._stream is not None and len(self._answers) == 1 and self._answers[0] is None
            ready, _, _ = select.select([self._master, self._stop_read], [], [], self._stream[1] if streaming else None)
            if self._stop_read in ready:
                return
            if not ready:
                self._write(self._stream[0])
                continue
            for _ in range(os.read(self._master, 1024).count(b"\n")):
                answer = self._answers.pop(0) if len(self._answers) > 1 else self._answers[0]
                if answer is not None:
                    self._write(answer)

    def _write(self, data):
        try:
            os.write(self._master, data)
        except BlockingIOError:
            pass  # the reader has stopped reading: the rest is dropped, as a full line would be

    def close(self):
        os.write(self._stop_write, b"x")
        self._thread.join()
        for fd in (self._master, self._slave, self._stop_read, self._stop_write):
            os.close(fd)
