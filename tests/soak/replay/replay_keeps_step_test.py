"""kestrevane-replay keeps step on its own: a line answered twice, or a stop hidden behind an
answer, is reported at its line, the boards start afresh and the rest is still replayed; a line
that leaves the boards waiting is known from the probe at once, and a fresh board is read only
once it waits for its first line. The engines are fake_board.py, one of them slow to start."""

import os
import shutil
import subprocess
import sys
import tempfile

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

# Several pairs of engines at once report exactly what one pair does, in the inputs' order:
# inputs that lose step (reported) between quick ones that do not, each under its own name.
with tempfile.TemporaryDirectory() as scratch:
    many = []
    for i in range(6):
        many.append(os.path.join(scratch, f"{i}-{'lost' if i % 2 == 0 else 'quiet'}"))
        shutil.copy(inputs[i % 2], many[-1])
    one_pair, three_pairs = (
        subprocess.run([replay, "--jobs", jobs, "--engine", engine, "--engine", engine, *many],
                       capture_output=True, text=True, timeout=120)
        for jobs in ("1", "3"))
assert "6 inputs, 21 lines" in one_pair.stdout, one_pair.stdout + one_pair.stderr
assert one_pair.stderr.count("lost step at ") == 6, one_pair.stderr
assert (three_pairs.stdout, three_pairs.stderr) == (one_pair.stdout, one_pair.stderr), \
    three_pairs.stdout + three_pairs.stderr
print("ok")
