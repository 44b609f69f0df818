"""Script files: one command a line; a # at the start or after a blank (outside a quoted
string) starts a comment; blank lines are skipped."""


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


def read_script(text):
    """The commands of a script as (line number, command) pairs."""
    commands = []
    for number, line in enumerate(text.split("\n"), start=1):
        command = _without_comment(line).strip(" \t\r")
        if command:
            commands.append((number, command))
    return commands
