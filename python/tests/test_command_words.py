"""The package's one reading of the command grammar, against the table of cases shared with
the C++ tests: what the console makes of the bytes sent, piece by piece."""

import re

import pytest

from kestrevane.command_words import split_command
from conftest import REPOSITORY

TABLE = REPOSITORY / "tests" / "data" / "command_grammar.tsv"
# The console reads at most 255 characters, up to and including a line feed, as one command.
PIECE = 255


def unescaped(field):
    """The table's escapes: \\n \\r \\t \\\\ and \\*COUNT:C."""
    def one(found):
        if found.group(1):
            return found.group(3) * int(found.group(2))
        return {"n": "\n", "r": "\r", "t": "\t"}.get(found.group(4), found.group(4))
    return re.sub(r"\\(?:(\*)(\d+):(.)|(.))", one, field)


def pieces(sent):
    commands = []
    while sent:
        line_feed = sent.find("\n")
        length = min(PIECE, len(sent) if line_feed < 0 else line_feed + 1)
        commands.append(sent[:length])
        sent = sent[length:]
    return commands


def rows():
    for number, row in enumerate(TABLE.read_text().split("\n"), start=1):
        if row and not row.startswith("#"):
            yield pytest.param(*row.split("\t"), id=f"line {number}")


@pytest.mark.parametrize("sent, piece, name, method, arguments", rows())
def test_the_shared_table_of_cases(sent, piece, name, method, arguments):
    commands = pieces(unescaped(sent))
    assert tuple(split_command(commands[int(piece)])) == (unescaped(name), unescaped(method), unescaped(arguments))


def test_a_nul_ends_the_line_as_it_ends_the_firmwares_string():
    assert split_command("/led/write 1\0/other") == ("led", "write", " 1")
