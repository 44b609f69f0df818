#!/bin/sh
# 200 pytest tests, each with a fresh virtual board, on two cores (two xdist workers): the
# wall time a test suite pays for a board per test, on each engine. Three runs each; the
# median is judged against the goal.
# Usage: bench/python/fresh_boards.sh BIN_DIR
set -eu
here=$(cd "$(dirname "$0")" && pwd)
bin=$(cd "$1" && pwd)
goal_ms=20000
runs=3
for engine in sim emu; do
    times=""
    for run in $(seq $runs); do
        start=$(date +%s%N)
        (cd "$here" && PYTHONPATH="$here/../../python" KESTREVANE_BIN="$bin" taskset -c 0,1 \
            /usr/bin/python3 -m pytest -q -p no:cacheprovider -p kestrevane.pytest_plugin --kestrevane="$engine" -n 2 \
            test_fresh_boards.py >/dev/null)
        end=$(date +%s%N)
        times="$times $(( (end - start) / 1000000 ))"
    done
    median=$(printf '%s\n' $times | sort -n | sed -n "$(( (runs + 1) / 2 ))p")
    shown=$(printf '%s\n' $times | awk '{ printf "%s%.2f", (NR > 1 ? ", " : ""), $1 / 1000 }')
    verdict=MISSED
    [ "$median" -le "$goal_ms" ] && verdict=MET
    printf 'python: 200 tests, a fresh %s board each, two cores: %d.%02d s (median of %s: %s s), goal <= %d s: %s\n' \
        "$engine" $((median / 1000)) $((median % 1000 / 10)) "$runs" "$shown" $((goal_ms / 1000)) "$verdict"
done
