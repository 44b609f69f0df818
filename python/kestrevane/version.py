"""The package's version: the one every Kestrevane tool shows."""

__version__ = "0.13.0"
