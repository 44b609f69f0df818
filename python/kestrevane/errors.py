"""What keeps a command from getting its answer, as Python exceptions."""

from .printable import printable


class KestrevaneError(Exception):
    """Anything that keeps a command from getting its answer; str() is one line for the user,
    with whatever a device sent in it escaped (it goes to a terminal)."""

    def __init__(self, message=""):
        super().__init__(printable(str(message)))


class LineRefused(KestrevaneError, ValueError):
    """A line the board cannot take as one command; nothing was sent."""


class NoAnswer(KestrevaneError, TimeoutError):
    """No answer within the timeout; the message names the line."""


class GarbledAnswer(KestrevaneError):
    """An answer that is not text: mostly a baud-rate mismatch."""


class NotKestrevane(KestrevaneError):
    """The device on the port does not answer as a Kestrevane board."""


class BoardStopped(KestrevaneError):
    """The board went away in the middle of an answer: a fatal stop ended the virtual board,
    or the serial device was unplugged. `message` is what the board sent after its last
    answer (a fatal stop's own message)."""

    def __init__(self, what, message=""):
        super().__init__(what)
        self.message = message


class ProbeError(KestrevaneError):
    """The probe refused a request (its answer began with "error:") or could not be reached."""


# Shown as kestrevane.NAME in tracebacks: that is where users import them from.
for _error in (KestrevaneError, LineRefused, NoAnswer, GarbledAnswer, NotKestrevane, BoardStopped, ProbeError):
    _error.__module__ = "kestrevane"
