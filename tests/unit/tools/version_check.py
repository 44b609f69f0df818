"""tools/version.h is the one source of the version; the Python package (which pip installs
without CMake, so it keeps its own copy) must show the same."""

import re
import sys

header, module = (open(path, encoding="utf-8").read() for path in sys.argv[1:3])
version = re.search(r'kVersion = "([^"]+)"', header).group(1)
if f'__version__ = "{version}"' not in module:
    sys.exit(f"python/kestrevane/version.py is not at tools/version.h's {version}: change both together")
