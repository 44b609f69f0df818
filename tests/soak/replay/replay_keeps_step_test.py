"""kestrevane-replay keeps step on its own: a line answered twice, or a stop hidden behind an
answer, is reported at its line, the boards start afresh and the rest is still replayed; a line
that leaves the boards waiting is known from the probe at once, and a fresh board is read only
once it waits for its first line. The engines are fake_board.py, one of them slow to start."""

import os
import subprocess
import sys

replay = sys.argv[1]
here = os.path.dirname(os.path.abspath(__file__))
engine = f"{sys.executable} {os.path.join(here, 'fake_board.py')}"
inputs = [os.path.join(here, name) for name in ("lost_step_input", "quiet_input")]
run = subprocess.run([replay, "--engine", engine, "--engine", engine + " --slow-start", *inputs],
                     capture_output=True, text=True, timeout=120)
report = run.stdout + run.stderr
assert run.returncode == 1, report
assert "lost step at " + inputs[0] + " line 2 twice" in run.stderr, report
assert "lost step at " + inputs[0] + " line 4 vanish" in run.stderr, report
assert "2 inputs, 7 lines (1 left both boards waiting or blinking, 0 stalled" in run.stdout, report
assert "0 differences, 2 lost steps" in run.stdout, report
print("ok")
