"""How lines go to the board and how its answers are read."""

from .errors import LineRefused

# The board reads at most 255 characters a line, so a line of 255 leaves its line feed to be
# answered a second time.
MAX_LINE_LENGTH = 254
# An answer holds at most 255 characters; a listing stops at the last whole name that fits.
MAX_ANSWER_LENGTH = 255


def line_bytes(line):
    """The bytes of `line` as one command, without its line feed; LineRefused when the board
    would not take it as one."""
    if not isinstance(line, str):
        raise TypeError(f"a command line is a str, not {type(line).__name__}")
    if "\n" in line:
        raise LineRefused("a command line cannot hold a line feed")
    data = line.encode("utf-8")
    if len(data) > MAX_LINE_LENGTH:
        raise LineRefused(
            f"the line has {len(data)} characters; the board takes at most {MAX_LINE_LENGTH} in one command"
        )
    return data


def decode_text(data):
    """The answer as str, or None when it is not text: printable ASCII, tab, carriage return
    or well-formed UTF-8 (a quoted object name may hold any of these)."""
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError:
        return None
    if any((ord(c) < 0x20 and c not in "\t\r") or c == "\x7f" for c in text):
        return None
    return text


def split_listing(listing):
    """A listing's names: separated by single blanks, none when the listing is empty."""
    return listing.split(" ") if listing else []


class Listing(list):
    """The names of a listing; `text` is the answer as the board sent it, and `complete` is
    False when the answer may have stopped before the last name (it holds 255 characters)."""

    def __init__(self, text, complete=True):
        super().__init__(split_listing(text))
        self.text = text
        self.complete = complete
