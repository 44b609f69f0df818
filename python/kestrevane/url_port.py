"""A board on another machine, through pyserial's URL handlers: rfc2217://HOST:PORT (a
network serial port, e.g. ser2net's telnet(rfc2217) accepter) and socket://HOST:PORT (raw
TCP)."""

import time

from .errors import BoardStopped, KestrevaneError
from .serial_port import SerialPort

# How long one read waits before the deadline is looked at again. pyserial's rfc2217 port
# has no descriptor to wait on, and changing its timeout renegotiates the port each time.
_READ_SLICE = 0.02


def is_url(port):
    return "://" in port


class UrlPort(SerialPort):
    """The same conversation as on a local port, through a network connection."""

    def _open(self, url, baud):
        serial = self._serial
        return serial.serial_for_url(url, baud, bytesize=serial.EIGHTBITS, parity=serial.PARITY_NONE,
                                     stopbits=serial.STOPBITS_ONE, timeout=_READ_SLICE, write_timeout=None,
                                     xonxoff=False, rtscts=False, dsrdtr=False)

    def send(self, data, deadline):
        try:
            self._port.write(data)
        except self._serial.SerialException as error:
            raise KestrevaneError(f"cannot write to {self.name}: {error}") from None
        return True

    def receive(self, deadline, limit):
        try:
            while time.monotonic() < deadline:
                data = self._port.read(max(1, min(limit, self._port.in_waiting)))
                if data:
                    return data
            return b""
        except (self._serial.SerialException, OSError):
            return None

    def discard_pending(self):
        # What has arrived here; telling the far end to purge would cost a round trip a line.
        try:
            while self._port.in_waiting:
                self._port.read(self._port.in_waiting)
        except (self._serial.SerialException, OSError):
            pass  # the next read says the connection has gone

    def stopped(self, sent):
        what = f"the connection to {self.name} has gone (its server ended, or the board was unplugged or reset?)"
        return BoardStopped(what + (f": {sent}" if sent else ""), sent)
