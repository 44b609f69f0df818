#!/bin/sh
# 200 pytest tests, each with a fresh virtual board, on two cores (two xdist workers): the
# wall time a test suite pays for a board per test, on each engine.
# Usage: bench/python/fresh_boards.sh BIN_DIR
set -eu
here=$(cd "$(dirname "$0")" && pwd)
bin=$(cd "$1" && pwd)
for engine in sim emu; do
    start=$(date +%s%N)
    (cd "$here" && PYTHONPATH="$here/../../python" KESTREVANE_BIN="$bin" taskset -c 0,1 \
        /usr/bin/python3 -m pytest -q -p no:cacheprovider -p kestrevane.pytest_plugin --kestrevane="$engine" -n 2 \
        test_fresh_boards.py >/dev/null)
    end=$(date +%s%N)
    ms=$(( (end - start) / 1000000 ))
    printf 'python: 200 tests, a fresh %s board each, two cores: %d.%02d s\n' "$engine" $((ms / 1000)) $((ms % 1000 / 10))
done
