"""A `kestrevane view` started for a test, and the probe of the board it runs."""
import os
import re
import select
import subprocess


def start_view(tool, board, hang_guard_s):
    """Starts `kestrevane BOARD... view`; its standard error is the test's, so what it complains
    about shows in the test's output. Returns the process and the page's port."""
    process = subprocess.Popen([tool, *board, "--timeout", "30", "view"], stdout=subprocess.PIPE, text=True)
    ready, _, _ = select.select([process.stdout], [], [], hang_guard_s)
    line = process.stdout.readline() if ready else ""
    found = re.search(r"http://127\.0\.0\.1:(\d+)/", line)
    if not found:
        process.kill()
        raise RuntimeError("kestrevane view printed no address: %r" % line)
    return process, int(found.group(1))


def probe_path_of(process):
    """The probe socket of the board the view started: on its engine's command line."""
    for task in os.listdir("/proc/%d/task" % process.pid):
        with open("/proc/%d/task/%s/children" % (process.pid, task)) as children:
            for child in children.read().split():
                with open("/proc/%s/cmdline" % child, "rb") as cmdline:
                    words = cmdline.read().decode().split("\0")
                if "--probe" in words:
                    return words[words.index("--probe") + 1]
    raise RuntimeError("no board process with a probe")
