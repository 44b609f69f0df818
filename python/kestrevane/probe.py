"""The probe port of a virtual board: looks at pins, the display, UARTs and SPI devices, and
acts on the board from outside, without the firmware noticing."""

import collections
import operator
import socket
import time

from .errors import LineRefused, NoAnswer, ProbeError

SpiFrame = collections.namedtuple("SpiFrame", "bits mode hz mosi miso")
PwmChannel = collections.namedtuple("PwmChannel", "period_us duty")

# The firmware runs the PWM counter at a quarter of the 96 MHz core clock.
_PWM_TICKS_PER_US = 24

_ESCAPES = {"\n": "\\n", "\r": "\\r", "\t": "\\t", "\\": "\\\\"}
_UNESCAPES = {"n": 10, "r": 13, "t": 9, "a": 7, "b": 8, "f": 12, "v": 11, "\\": 92, '"': 34, "'": 39, "?": 63}


def c_escape(data):
    """Bytes as the probe's TEXT: printable ASCII stays, everything else is escaped."""
    out = []
    for byte in data:
        c = chr(byte)
        if c in _ESCAPES:
            out.append(_ESCAPES[c])
        elif 0x20 <= byte < 0x7F:
            out.append(c)
        else:
            out.append(f"\\x{byte:02x}")
    return "".join(out)


def c_unescape(text):
    """The bytes of the probe's C-escaped text."""
    out = bytearray()
    i = 0
    while i < len(text):
        c = text[i]
        i += 1
        if c != "\\":
            out += c.encode("utf-8")
            continue
        e = text[i] if i < len(text) else ""
        i += 1
        if e in _UNESCAPES:
            out.append(_UNESCAPES[e])
        elif e == "x":
            digits = text[i:i + 2]
            i += 2
            out.append(int(digits, 16))
        elif e in "01234567" and e:
            digits = e
            while len(digits) < 3 and i < len(text) and text[i] in "01234567":
                digits += text[i]
                i += 1
            out.append(int(digits, 8) & 0xFF)
        else:
            raise ProbeError(f"the probe sent a malformed escape in {text!r}")
    return bytes(out)


class Probe:
    """One connection to a virtual board's probe socket: one request line, one answer line."""

    def __init__(self, path, timeout=2.0):
        self.timeout = timeout
        self._path = path
        self._socket = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        try:
            self._socket.connect(path)
        except OSError as error:
            self._socket.close()
            raise ProbeError(f"cannot reach the probe at {path}: {error.strerror or error}") from None
        self._received = b""

    @classmethod
    def try_connect(cls, path, timeout):
        """A probe on `path`, or None when nothing serves there (yet)."""
        try:
            return cls(path, timeout)
        except ProbeError:
            return None

    def close(self):
        self._socket.close()

    def exchange(self, line, deadline):
        """The answer to `line`, or None when the connection failed or the deadline passed."""
        try:
            self._socket.settimeout(max(0.0, deadline - time.monotonic()))
            self._socket.sendall(line.encode("utf-8") + b"\n")
            while b"\n" not in self._received:
                left = deadline - time.monotonic()
                if left <= 0:
                    return None
                self._socket.settimeout(left)
                data = self._socket.recv(4096)
                if not data:
                    return None
                self._received += data
        except OSError:  # timeouts included
            return None
        answer, _, self._received = self._received.partition(b"\n")
        return answer.decode("utf-8", errors="replace")

    def answer(self, line):
        """The answer to one request as the probe gives it, a refusal ("error: ...") included."""
        if "\n" in line:
            raise LineRefused("a probe request cannot hold a line feed")
        answer = self.exchange(line, time.monotonic() + self.timeout)
        if answer is None:
            raise NoAnswer(f"no answer to probe request {line!r} from {self._path} within {self.timeout:g} s")
        return answer

    def request(self, line):
        """The answer to one request; ProbeError when the probe refuses it."""
        answer = self.answer(line)
        if answer.startswith("error:"):
            raise ProbeError(f"probe request {line!r}: {answer[len('error:'):].strip()}")
        return answer

    def level(self, pin):
        """1 or 0, or None when the pin floats."""
        answer = self.request(f"level {pin}")
        return None if answer == "z" else int(answer)

    def drive(self, pin, value):
        """Drives the pin from outside: 1, 0, or None to let it go."""
        words = {None: "off", "off": "off", 0: "0", 1: "1"}
        if value not in words:
            raise ValueError(f"drive takes 1, 0 or None (off), not {value!r}")
        self.request(f"drive {pin} {words[value]}")

    def voltage(self, pin, volts):
        """Puts `volts` (0 to 3.3) on an analog input pin."""
        self.request(f"voltage {pin} {float(volts)!r}")

    def function(self, pin):
        """What the pin is set up as: "gpio-out", "uart0-tx", "adc0.5", ..."""
        return self.request(f"function {pin}")

    def dac(self):
        """The DAC's value, 0 to 1023."""
        return int(self.request("dac"))

    def pwm(self):
        """(PERIOD, MR1, ..., MR6) in counter ticks."""
        return tuple(int(word) for word in self.request("pwm").split())

    def pwm_channel(self, pin):
        """What a PWM output pin puts out, as PwmChannel(period_us, duty): the shared period in
        microseconds, and the pin's channel's pulse width as a fraction of it (0 to 1)."""
        function = self.function(pin)
        if not function.startswith("pwm1."):
            raise ProbeError(f"{pin} is no PWM output (it is {function})")
        ticks = self.pwm()
        period, width = ticks[0], ticks[int(function[len("pwm1."):])]
        return PwmChannel(period / _PWM_TICKS_PER_US, min(width / period, 1.0) if period else 0.0)

    def lcd(self):
        """The display's two visible lines, as shown (16 positions each)."""
        first, _, second = self.request("lcd").partition("|")
        return first, second

    def time(self):
        """The board's microsecond count."""
        return int(self.request("time"))

    def time_advance(self, microseconds):
        """Moves the board's microsecond count on at once."""
        self.request(f"time advance {operator.index(microseconds)}")

    def state(self):
        """"running", "waiting uart N" (the firmware waits for input on UART N), "blinking"
        (its fatal stop without a debugger), or "halted STATUS"."""
        return self.request("state")

    def uart(self, number):
        return UartProbe(self, operator.index(number))

    def spi(self, number):
        return SpiProbe(self, operator.index(number))


class UartProbe:
    """The far end of one UART."""

    def __init__(self, probe, number):
        self._probe = probe
        self._number = number

    def send(self, data):
        """`data` (bytes, or a str sent as UTF-8) arrives on the UART's receive pin."""
        if isinstance(data, str):
            data = data.encode("utf-8")
        self._probe.request(f"uart {self._number} send {c_escape(data)}")

    def sent(self):
        """The bytes the UART has sent since the last sent()."""
        return c_unescape(self._probe.request(f"uart {self._number} sent"))

    def baud(self):
        """The UART's baud rate, as its divisors give it."""
        return int(self._probe.request(f"uart {self._number} baud"))


class SpiProbe:
    """The device on one SSP port (a loopback until it is given replies)."""

    def __init__(self, probe, number):
        self._probe = probe
        self._number = number

    def reply(self, frames):
        """The frames (0 to 0xFFFF each) the device answers next, in order."""
        frames = [operator.index(frame) for frame in frames]
        if not frames or any(not 0 <= frame <= 0xFFFF for frame in frames):
            raise ValueError(f"reply wants one or more frames of 0 to 0xFFFF, not {frames!r}")
        self._probe.request(f"spi {self._number} reply " + " ".join(f"{frame:X}" for frame in frames))

    def log(self):
        """The frames since the last log(), oldest first, as SpiFrame(bits, mode, hz, mosi, miso)."""
        answer = self._probe.request(f"spi {self._number} log")
        return [SpiFrame(*(int(word) for word in frame.split())) for frame in answer.split("; ") if frame]
