"""Script files: one command a line; a # at the start or after a blank (outside a quoted
string) starts a comment; blank lines are skipped. A line that starts with '.' is the tool's,
as with the C++ tool: ".wait MS" pauses, any other is a request to the virtual board's probe."""

import collections
import re

COMMAND, PROBE, WAIT = "command", "probe", "wait"
# `text`: the command, the probe request without its '.', or the .wait line; `wait_ms`: -1
# when MS is no whole number of milliseconds (at most a day).
ScriptLine = collections.namedtuple("ScriptLine", "number text kind wait_ms", defaults=(COMMAND, 0))
_WAIT = re.compile(r"\.wait(?:[ \t\r](.*))?$", re.S)
_LONGEST_WAIT_MS = 24 * 60 * 60 * 1000


def _without_comment(line):
    quoted = False
    i = 0
    while i < len(line):
        c = line[i]
        if quoted and c == "\\":
            i += 1
        elif c == '"':
            quoted = not quoted
        elif not quoted and c == "#" and (i == 0 or line[i - 1] in " \t\r"):
            return line[:i]
        i += 1
    return line


def _classified(number, command):
    if not command.startswith("."):
        return ScriptLine(number, command)
    wait = _WAIT.match(command)
    if wait is None:
        return ScriptLine(number, command[1:], PROBE)
    ms = (wait.group(1) or "").strip(" \t\r")
    value = int(ms) if ms.isascii() and ms.isdigit() and len(ms) <= 9 else -1
    return ScriptLine(number, command, WAIT, value if value <= _LONGEST_WAIT_MS else -1)


def read_script(text):
    """The lines of a script as ScriptLines."""
    commands = []
    for number, line in enumerate(text.split("\n"), start=1):
        command = _without_comment(line).strip(" \t\r")
        if command:
            commands.append(_classified(number, command))
    return commands
