"""A command line split as the firmware splits it, with its pattern "/%[^/ \\n\\r]/%[^,? \\n\\r]%n".

The line starts with '/'; the name runs to the first '/', blank, CR or LF; the method, after a
'/' right behind the name, runs to the first ',', '?', blank, CR or LF ('/' does not end it);
the arguments are the rest of the line from the character that ended the method. A NUL ends
the text, as it ends the firmware's C string."""

import collections
import re

NAME_STOPS = "/ \n\r"
METHOD_STOPS = ",? \n\r"

_NAME = re.compile(f"[^{re.escape(NAME_STOPS)}]+")
_METHOD = re.compile(f"[^{re.escape(METHOD_STOPS)}]+")

# name empty: the line asks for the full listing; method empty: for the listing of NAME;
# arguments empty unless both name and method were read.
CommandWords = collections.namedtuple("CommandWords", "name method arguments")


def split_command(line):
    """The CommandWords of `line` (a str)."""
    line = line.partition("\0")[0]
    if not line.startswith("/"):
        return CommandWords("", "", "")
    name = _NAME.match(line, 1)
    if name is None:
        return CommandWords("", "", "")
    slash = name.end()
    if not line.startswith("/", slash):
        return CommandWords(name.group(), "", "")
    method = _METHOD.match(line, slash + 1)
    if method is None:
        return CommandWords(name.group(), "", "")
    return CommandWords(name.group(), method.group(), line[method.end():])
