"""A Kestrevane board: a real one on its serial port, or a virtual one run here."""

import collections
import os
import shutil
import time
from pathlib import Path

from .answers import Answer
from .board_process import BoardProcess
from .classes import BASE_FUNCTIONS, CLASSES, CONSTRUCTOR_FUNCTIONS
from .errors import GarbledAnswer, KestrevaneError, NoAnswer, NotKestrevane
from .printable import printable
from .proxies import MAX_NAME_LENGTH, ClassProxy, ObjectProxy
from .serial_port import SerialPort, find_port
from .text import MAX_ANSWER_LENGTH, Listing, decode_text, line_bytes, split_listing
from .url_port import UrlPort, is_url

IMAGE_NAME = "Kestrevane_I2cLcd.elf"
_CLOCKS = ("real", "virtual")
# Sent after a line that was not answered in time: only Base answers it with its functions.
MARKER_LINE = b"/Base"
TRANSCRIPT_LENGTH = 20


def bin_directory():
    """Where Board.sim() and Board.emu() find the engines and the image: $KESTREVANE_BIN, else
    the build/bin of the repository this package lies in, else the directory of the
    kestrevane-sim on the PATH (an installed Kestrevane)."""
    configured = os.environ.get("KESTREVANE_BIN")
    if configured:
        return Path(configured)
    repository = Path(__file__).resolve().parents[2] / "build" / "bin"
    installed = shutil.which("kestrevane-sim")
    return Path(installed).parent if installed and not repository.is_dir() else repository


def default_image():
    """The image beside the engines (build/bin), or where make install puts it: PREFIX/bin's
    engines, PREFIX/share/kestrevane's image."""
    beside = bin_directory() / IMAGE_NAME
    installed = bin_directory().parent / "share" / "kestrevane" / IMAGE_NAME
    return installed if not beside.exists() and installed.exists() else beside


class Board:
    """One command line out, exactly one answer line back; the timeout (seconds, for each
    answer from the moment its line is sent) is the only clock.

    The board's classes are attributes: board.DigitalOut("LED1", name="led") makes an object
    and returns its proxy, whose methods are the ones the object lists."""

    def __init__(self, port=None, baud=115200, timeout=2.0):
        """Opens a real board on `port` (else $KESTREVANE_PORT, else the only /dev/ttyACM*) and
        checks that it answers as a Kestrevane board. The port may be a URL: rfc2217://HOST:PORT
        or socket://HOST:PORT reach a board on another machine (e.g. behind ser2net)."""
        device = find_port(port or os.environ.get("KESTREVANE_PORT"))
        self._connect((UrlPort if is_url(device) else SerialPort)(device, baud), None, timeout)

    @classmethod
    def sim(cls, engine=None, clock="real", timeout=2.0):
        """A virtual board: the firmware compiled for this machine (kestrevane-sim)."""
        return cls._start(engine or bin_directory() / "kestrevane-sim", [], clock, timeout)

    @classmethod
    def emu(cls, image=None, engine=None, clock="real", timeout=2.0):
        """A virtual board: the firmware image a user flashes, run in the CPU emulator
        (kestrevane-emu); the image is build/bin's unless given."""
        image = str(image or default_image())
        if not os.access(image, os.R_OK):
            raise KestrevaneError(f"no image {image}")
        return cls._start(engine or bin_directory() / "kestrevane-emu", [image], clock, timeout)

    @classmethod
    def _start(cls, engine, arguments, clock, timeout):
        if clock not in _CLOCKS:
            raise ValueError(f"clock is 'real' or 'virtual', not {clock!r}")
        process = BoardProcess(str(engine), ["--clock", clock, *arguments], timeout)
        try:
            probe = process.wait_until_serving(time.monotonic() + timeout, timeout)
        except BaseException:
            process.close()
            raise
        board = cls.__new__(cls)
        board._connect(process, probe, timeout)
        return board

    def _connect(self, transport, probe, timeout):
        self._transport = transport
        self._probe = probe
        self.timeout = timeout
        self._received = b""
        self._unanswered = 0  # lines sent whose answers have not been read
        self._marker_sent = False
        self._closed = False
        self._generation = 0  # moves on at every clear(): older proxies name nothing
        self._transcript = collections.deque(maxlen=TRANSCRIPT_LENGTH)
        try:
            self._classes = self._read_classes()
        except BaseException:
            self.close()
            raise

    def _read_classes(self):
        # A lone line feed is answered by the full listing: the objects, then the classes, Base
        # last. One answer holds at most 255 characters, so with many objects the listing stops
        # before its classes; then the board is known by what "/Base" lists, and each class by
        # what it lists itself.
        listing = self._ask_kestrevane("", "a lone line feed")
        if split_listing(listing)[-1:] == ["Base"]:
            # A name may hold blanks, so the objects' own listing is cut off as a whole rather
            # than counted word by word.
            objects = self.call("/Base/objects")
            if objects and listing.startswith(objects + " "):
                listing = listing[len(objects) + 1:]
            return tuple(split_listing(listing))
        if self._ask_kestrevane("/Base", '"/Base"') != BASE_FUNCTIONS:
            raise NotKestrevane(f"{self.port_name} is not a Kestrevane board: it answered {str(listing)!r} "
                                "to a lone line feed")
        return tuple(name for name in CLASSES if name == "Base" or self.call(f"/{name}") == CONSTRUCTOR_FUNCTIONS)

    def _ask_kestrevane(self, line, what):
        """The answer to `line`; NotKestrevane when there is none or it is not text."""
        try:
            return self.call(line)
        except NoAnswer:
            raise NotKestrevane(f"{self.port_name} is not a Kestrevane board: no answer to {what} "
                                f"within {self.timeout:g} s") from None
        except GarbledAnswer as error:
            raise NotKestrevane(f"{self.port_name} is not a Kestrevane board, or not at this speed: {error}") from None

    @property
    def transcript(self):
        """The last lines exchanged, oldest first: "> " a line sent, "< " an answer, "! " what
        kept a line from its answer."""
        return list(self._transcript)

    @property
    def port_name(self):
        """The device path, or the engine's name."""
        return self._transport.name

    @property
    def probe(self):
        """The probe of a virtual board; None for a real one (tests that need it are marked
        needs_probe, and skipped there)."""
        return self._probe

    def call(self, line):
        """Sends `line` (without its line feed) and returns the answer (without its line feed).

        LineRefused for a line the board cannot take as one command (nothing is sent),
        NoAnswer (a TimeoutError) when no answer comes in time, GarbledAnswer for an answer
        that is not text, BoardStopped when the board went away."""
        data = line_bytes(line)
        if self._closed:
            raise KestrevaneError(f"the board on {self.port_name} is closed")
        if self._unanswered:
            self._resynchronise()
        else:
            # In step, nothing is waiting here: whatever is, is no answer to anything sent.
            self._transport.discard_pending()
            self._received = b""
        deadline = time.monotonic() + self.timeout
        # One line at a time, each answered before the next: the board's receive FIFO holds
        # 16 bytes while it works on a command.
        self._unanswered += 1
        self._transcript.append(f"> {printable(line)}")
        try:
            if not self._transport.send(data + b"\n", deadline):
                raise self._no_answer(line)
            answer = self._read_answer(line, deadline)
        except KestrevaneError as error:
            self._transcript.append(f"! {error}")
            raise
        self._unanswered -= 1
        self._transcript.append(f"< {printable(answer)}")
        return Answer(answer, line)

    def _resynchronise(self):
        """An earlier line was not answered in time (or its wait was given up), so its answer
        may still come. A marker line goes after it, once; everything up to the marker's
        answer is dropped, so the next answer read is the next line's."""
        deadline = time.monotonic() + self.timeout
        if not self._marker_sent:
            self._marker_sent = True
            self._unanswered += 1
            self._transcript.append(f"> {MARKER_LINE.decode()}   (after a time-out: its answer marks the step)")
            if not self._transport.send(MARKER_LINE + b"\n", deadline):
                raise self._still_busy()
        while True:
            try:
                answer = self._read_answer(MARKER_LINE.decode(), deadline)
            except NoAnswer:
                raise self._still_busy() from None
            # The earlier line may have been the marker itself: only the last answer counts.
            if self._unanswered <= 1 and answer == BASE_FUNCTIONS:
                self._unanswered = 0
                self._marker_sent = False
                self._transcript.append(f"< {answer}")
                return
            self._unanswered = max(1, self._unanswered - 1)
            self._transcript.append(f"< {printable(answer)}   (a late answer, dropped)")

    def _still_busy(self):
        return NoAnswer(f"the board on {self.port_name} is still busy with an earlier line: no answer to it, "
                        f"nor to the line sent after it to find the conversation's step, within {self.timeout:g} s")

    def _read_answer(self, line, deadline):
        while True:
            answer, newline, rest = self._received.partition(b"\n")
            if newline:
                self._received = rest
                text = decode_text(answer)
                if text is None:
                    raise self._garbled()
                if len(answer) > MAX_ANSWER_LENGTH:
                    raise self._too_long()
                return text
            # A device that never stops sending holds neither the call past its deadline nor
            # more than one answer's worth of memory: no read takes more than the answer's room.
            if len(self._received) > MAX_ANSWER_LENGTH:
                raise self._garbled() if decode_text(self._received) is None else self._too_long()
            room = MAX_ANSWER_LENGTH + 1 - len(self._received)
            data = self._transport.receive(deadline, room) if time.monotonic() < deadline else b""
            if data is None:
                # What came after the last answer (a fatal stop's message), as much as one answer holds.
                sent = self._received[:MAX_ANSWER_LENGTH]
                raise self._transport.stopped(sent.decode("utf-8", errors="replace"))
            if not data:
                if decode_text(self._received) is None:
                    raise self._garbled()
                raise self._no_answer(line)
            self._received += data

    def _no_answer(self, line):
        return NoAnswer(f"no answer to {line!r} from {self.port_name} within {self.timeout:g} s "
                        "(the board may still be busy with it)")

    def _too_long(self):
        return GarbledAnswer(f"the answer from {self.port_name} is longer than the board's {MAX_ANSWER_LENGTH} "
                             "characters: not a Kestrevane board?")

    def _garbled(self):
        baud = getattr(self._transport, "baud", 115200)
        return GarbledAnswer(f"the answer from {self.port_name} is not text: most likely a baud-rate mismatch "
                             f"(this end runs at {baud} baud; after a fatal stop or a new Serial on USBTX/USBRX "
                             "the board sends at 9600)")

    def classes(self):
        """The registered classes, in the board's order (Base last)."""
        return list(self._classes)

    def objects(self):
        """The names of the objects made by command, newest first, as a Listing: as many as one
        answer holds (some twenty generated names); its `complete` is False when there may be more."""
        answer = self.call("/Base/objects")
        # The full listing goes on past the objects when their listing was whole.
        complete = len(answer) + 1 + MAX_NAME_LENGTH <= MAX_ANSWER_LENGTH or self.call("") != answer
        return Listing(answer, complete)

    def clear(self):
        """Removes every object made by command; their proxies name nothing any more."""
        self.call("/Base/clear")
        self._generation += 1

    def __getattr__(self, name):
        # Only for names that are not attributes of the board itself: the board's classes.
        if name.startswith("_") or name not in self.__dict__.get("_classes", ()):
            classes = " ".join(self.__dict__.get("_classes", ()))
            raise AttributeError(f"Board has no attribute {name!r}, and the board lists no such class (its classes: {classes})")
        return ClassProxy(self, name)

    def _proxy(self, name, class_name):
        return ObjectProxy(self, name, class_name, split_listing(self.call(f"/{name}")))

    def close(self):
        """Closes the connection; a virtual board's process ends."""
        if self._closed:
            return
        self._closed = True
        if self._probe is not None:
            self._probe.close()
        self._transport.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc_info):
        self.close()

    def __repr__(self):
        return f"<Board on {self.port_name}{' (closed)' if self._closed else ''}>"
