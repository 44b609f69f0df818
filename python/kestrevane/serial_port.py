"""A real board on its serial port, through pyserial."""

import os

from .errors import BoardStopped, KestrevaneError
from .fdio import wait_readable, write_all


def _pyserial():
    # Only a real board needs pyserial: virtual boards run without it.
    try:
        import serial
    except ImportError:
        raise KestrevaneError("a serial port needs pyserial: install it with 'sudo apt-get install python3-serial' "
                              "(or 'pip install pyserial')") from None
    return serial


class SerialPort:
    """The board's serial device, raw 8N1 at `baud`, no flow control."""

    def __init__(self, device, baud):
        self.name = device
        self.baud = baud
        serial = self._serial = _pyserial()
        try:
            self._port = self._open(device, baud)
        except (serial.SerialException, ValueError) as error:
            reason = os.strerror(error.errno) if getattr(error, "errno", None) else str(error)
            raise KestrevaneError(f"cannot open {device}: {reason}") from None

    def _open(self, device, baud):
        serial = self._serial
        return serial.Serial(device, baud, bytesize=serial.EIGHTBITS, parity=serial.PARITY_NONE,
                             stopbits=serial.STOPBITS_ONE, timeout=0, xonxoff=False, rtscts=False, dsrdtr=False,
                             exclusive=True)

    # Reads and writes wait on the descriptor itself: pyserial re-applies every setting when
    # its timeouts change, and the deadline is the only clock here.
    def send(self, data, deadline):
        try:
            return write_all(self._port.fileno(), data, deadline)
        except OSError as error:
            raise KestrevaneError(f"cannot write to {self.name}: {error.strerror}") from None

    def receive(self, deadline, limit):
        """At most `limit` bytes that arrived before `deadline` (empty when none did), or None
        when the device has gone."""
        try:
            if wait_readable([self._port.fileno()], deadline) < 0:
                return b""
            return self._port.read(max(1, min(limit, self._port.in_waiting)))
        except (self._serial.SerialException, OSError):
            return None

    def discard_pending(self):
        self._port.reset_input_buffer()

    def stopped(self, sent):
        what = f"{self.name} has gone (board unplugged or reset?)"
        return BoardStopped(what + (f": {sent}" if sent else ""), sent)

    def close(self):
        self._port.close()


def find_port(configured=None, device_directory="/dev"):
    """The serial device to use: `configured` (the port given, or $KESTREVANE_PORT) when it is
    set and not empty, else the only ttyACM* device in `device_directory`."""
    if configured:
        return configured
    try:
        names = os.listdir(device_directory)
    except OSError:
        names = []
    found = sorted(os.path.join(device_directory, n) for n in names if n.startswith("ttyACM"))
    if len(found) == 1:
        return found[0]
    if not found:
        raise KestrevaneError(
            f"no board found (no {device_directory}/ttyACM*): name its port with port= (--port) or KESTREVANE_PORT")
    raise KestrevaneError(
        f"several boards found ({' '.join(found)}): choose one with port= (--port) or KESTREVANE_PORT")
