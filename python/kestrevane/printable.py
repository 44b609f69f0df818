"""Text from a device made safe for a terminal: no control character reaches it raw."""

import re

# C0 (tab and carriage return included: a lone CR overwrites what a line showed), DEL and C1.
_CONTROLS = re.compile("[\x00-\x1f\x7f-\x9f]")
_NAMED = {"\t": "\\t", "\r": "\\r", "\n": "\\n"}


def printable(text):
    """`text` with every control character written as an escape (\\r, \\t, \\xHH)."""
    return _CONTROLS.sub(lambda found: _NAMED.get(found.group(), f"\\x{ord(found.group()):02x}"), text)
