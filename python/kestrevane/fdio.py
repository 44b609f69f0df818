"""Waiting on file descriptors with a deadline (time.monotonic() seconds)."""

import math
import os
import select
import time


def wait_for(fds, events, deadline):
    """The index of the first of `fds` (None entries are skipped) that is ready for `events`
    (or has hung up) before `deadline`, or -1 when the deadline passes first."""
    poller = select.poll()
    index = {}
    for i, fd in enumerate(fds):
        if fd is not None:
            poller.register(fd, events)
            index[fd] = i
    # The deadline is looked at before every wait: a descriptor that is always ready (a device
    # that never stops sending) must not keep its reader past it.
    while (left := deadline - time.monotonic()) > 0:
        ready = poller.poll(math.ceil(left * 1000))
        if ready:
            return min(index[fd] for fd, _ in ready)
    return -1


def wait_readable(fds, deadline):
    return wait_for(fds, select.POLLIN, deadline)


def read_now(fd, limit=4096):
    """What `fd` holds now, at most `limit` bytes: bytes (empty when nothing is there), or None
    at its end."""
    try:
        data = os.read(fd, limit)
    except BlockingIOError:
        return b""
    except OSError:
        return None
    return data or None


def write_all(fd, data, deadline):
    """True once all of `data` is written, False when the deadline passes first. A reader
    that has gone raises BrokenPipeError."""
    view = memoryview(data)
    while view:
        try:
            view = view[os.write(fd, view):]
        except BlockingIOError:
            if wait_for([fd], select.POLLOUT, deadline) < 0:
                return False
    return True
