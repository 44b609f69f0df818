"""python3 -m kestrevane: command lines or a script to a board, each answer on its own line."""

import argparse
import os
import sys
import time

from . import __version__
from .board import Board
from .errors import KestrevaneError
from .notes import Listings, Notes
from .printable import printable
from .script import COMMAND, PROBE, WAIT, ScriptLine, read_script
from .text import line_bytes

_DESCRIPTION = """\
Sends each LINE to a Kestrevane board and prints each answer on its own line; with "run FILE",
the lines of a script (# starts a comment; .wait MS pauses, .REQUEST asks a virtual board's
probe). Every line is checked before the board is touched.
What the board leaves silent (a name that is no object or class, a method it lacks, a pin word
it reads as NC, a listing cut at 255 characters) gets a note on standard error, as with the
C++ tool.
"""

_EPILOG = """\
The board: --port DEV, else $KESTREVANE_PORT, else the only /dev/ttyACM*; or a virtual board
with --sim or --emu[=IMAGE], whose engines are taken from $KESTREVANE_BIN, else the repository's
build/bin. Exit status: 0 when every line was answered, 1 when the board failed (or, with
--strict, a line got a note), 2 for bad usage.
"""


def _looks_like_image(line):
    return " " not in line and len(line) > len(".elf") and line.endswith((".elf", ".bin"))


def _positive_number(text):
    try:
        value = float(text)
    except ValueError:
        value = 0.0
    if not value > 0:
        raise argparse.ArgumentTypeError(f"wants a positive number, not {text!r}")
    return value


def _positive_int(text):
    try:
        value = int(text)
    except ValueError:
        value = 0
    if value <= 0:
        raise argparse.ArgumentTypeError(f"wants a positive whole number, not {text!r}")
    return value


def _program_name():
    # python3 -m kestrevane runs __main__.py; the installed command is kestrevane-py.
    name = os.path.basename(sys.argv[0])
    return "python3 -m kestrevane" if name in ("__main__.py", "") else name


def _parser():
    parser = argparse.ArgumentParser(prog=_program_name(), description=_DESCRIPTION, epilog=_EPILOG,
                                     formatter_class=argparse.RawDescriptionHelpFormatter,
                                     usage="%(prog)s [options] LINE...\n       %(prog)s [options] run FILE [--strict]")
    parser.add_argument("--port", metavar="DEV", help="the board's serial device")
    parser.add_argument("--baud", type=_positive_int, default=115200, metavar="N", help="the port's speed (default 115200)")
    parser.add_argument("--timeout", type=_positive_number, default=2.0, metavar="S",
                        help="seconds to wait for each answer (default 2)")
    board = parser.add_mutually_exclusive_group()
    board.add_argument("--sim", action="store_true", help="a virtual board: kestrevane-sim")
    board.add_argument("--emu", nargs="?", const="", metavar="IMAGE",
                       help="a virtual board: the firmware image in kestrevane-emu, build/bin's or --emu=IMAGE "
                            "(.elf or .bin)")
    parser.add_argument("--force", action="store_true",
                        help="send a line even when it names a pin the board would stop at (after its note)")
    parser.add_argument("--strict", action="store_true", help="run: the first note ends the run with status 1 (for CI)")
    parser.add_argument("--version", action="version", version=f"%(prog)s {__version__}")
    parser.add_argument("lines", nargs="*", metavar="LINE", help="a command line, such as /DigitalOut/new LED1 led")
    return parser


def _arguments(argv):
    # As with the C++ tool, an image is given only as --emu=IMAGE: a bare --emu never takes the
    # next argument, which is a line (`--emu /Base/objects`).
    return ["--emu=" if argument == "--emu" else argument for argument in argv]


def _commands(parser, options):
    """(where, ScriptLine) pairs; `where` prefixes what is said about a script's lines."""
    if options.lines[:1] == ["run"]:
        if len(options.lines) != 2:
            parser.error("run takes one FILE")
        path = options.lines[1]
        try:
            with open(path, encoding="utf-8") as script:
                text = script.read()
        except (OSError, UnicodeDecodeError) as error:
            raise KestrevaneError(f"cannot read {path}: {getattr(error, 'strerror', None) or error}") from None
        return [(f"{path}:{line.number}: ", line) for line in read_script(text)]
    if options.strict:
        parser.error("--strict goes with run FILE")
    if not options.lines:
        parser.error("nothing to send")
    return [("", ScriptLine(0, line)) for line in options.lines]


def _check(line):
    """Refuses, before the board is touched, what it could not take."""
    if line.kind == WAIT and line.wait_ms < 0:
        raise KestrevaneError(f".wait wants a whole number of milliseconds (at most a day): \"{line.text}\"")
    if line.kind == COMMAND:
        line_bytes(line.text)


def _say(board, listings, notes, where, line, image_word, force):
    """Sends `line` and prints its answer, then what the board left silent about it; True when
    something was."""
    # Asked before the line is sent: the listings must describe the board the line meets.
    stop = notes.stopping(line)
    if stop and not force:
        raise KestrevaneError(f"{stop}; not sent (--force sends it)")
    if stop:
        print(f"kestrevane: {where}note: {printable(stop)}", file=sys.stderr, flush=True)
    said = [stop, notes.on(line)]
    listings.sent(line)
    print(printable(board.call(line)), flush=True)
    said.append(notes.on_answer(line))
    if image_word and _looks_like_image(line):
        said.append(f'"{line}" looks like a firmware image but is sent as a command line; an image is given '
                    f"as --emu={line}")
    for note in filter(None, said[1:]):
        print(f"kestrevane: {where}note: {printable(note)}", file=sys.stderr, flush=True)
    return any(said)


def _ask_probe(board, request):
    if board.probe is None:
        raise KestrevaneError(f"{board.port_name} has no probe: only a virtual board (--sim, --emu) has one")
    print(printable(board.probe.answer(request)), flush=True)


def _run(board, commands, strict, force):
    """The exit status once every line has had its turn (or, with `strict`, the first note)."""
    listings = Listings(board)
    notes = Notes(listings)
    for where, line in commands:
        if line.kind == WAIT:
            time.sleep(line.wait_ms / 1000)
        elif line.kind == PROBE:
            _named(where, _ask_probe, board, line.text)
        elif _named(where, _say, board, listings, notes, where, line.text, image_word=not where, force=force) and strict:
            return 1
    return 0


def _named(where, action, *arguments, **options):
    """`action`'s result; its error names the script line it is about."""
    try:
        return action(*arguments, **options)
    except KestrevaneError as error:
        raise KestrevaneError(f"{where}{error}") from None


def _connect(options):
    if options.sim:
        return Board.sim(timeout=options.timeout)
    if options.emu is not None:
        return Board.emu(options.emu or None, timeout=options.timeout)
    return Board(options.port, options.baud, options.timeout)


def main(argv=None):
    parser = _parser()
    options = parser.parse_args(_arguments(sys.argv[1:] if argv is None else argv))
    if options.port and (options.sim or options.emu is not None):
        parser.error("--port and a virtual board (--sim, --emu) exclude each other")
    try:
        commands = _commands(parser, options)
        # Everything that can be refused is refused before the board is touched.
        for where, line in commands:
            _named(where, _check, line)
        with _connect(options) as board:
            return _run(board, commands, options.strict, options.force)
    except KestrevaneError as error:
        print(f"kestrevane: {error}", file=sys.stderr)
        return 1
    except KeyboardInterrupt:
        return 130
