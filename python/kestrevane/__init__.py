"""Scripting a Kestrevane board from Python: a real board on its serial port, or a virtual
one (Board.sim(), Board.emu()) with its probe."""

from .arguments import Pin
from .board import Board
from .errors import (BoardStopped, GarbledAnswer, KestrevaneError, LineRefused, NoAnswer, NotKestrevane,
                     ProbeError)
from .probe import Probe, PwmChannel, SpiFrame
from .answers import Answer, FloatAnswer, IntAnswer
from .serial_port import find_port
from .text import MAX_LINE_LENGTH
from .version import __version__


__all__ = ["Answer", "Board", "BoardStopped", "FloatAnswer", "GarbledAnswer", "IntAnswer", "KestrevaneError",
           "LineRefused", "MAX_LINE_LENGTH", "NoAnswer", "NotKestrevane", "Pin", "Probe", "ProbeError", "PwmChannel",
           "SpiFrame", "find_port"]
