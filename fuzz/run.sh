#!/bin/sh
# run.sh FUZZ_TREE SECONDS [TARGET...]: runs every fuzz target of the tree (or the named ones)
# for SECONDS seconds on its corpus (the committed seeds plus what earlier runs found, kept in the tree) and prints one
# line per target: executions, coverage and corpus size. A finding fails the run; its input
# is left in FUZZ_TREE/findings/<target>/.
set -u
tree=$1
seconds=$2
shift 2
only="$*"
here=$(cd "$(dirname "$0")" && pwd)
status=0

run_target() {  # name, longest input
    name=$1
    case " ${only:-$name} " in *" $name "*) ;; *) return ;; esac
    corpus="$tree/corpus/$name"
    findings="$tree/findings/$name"
    log="$tree/fuzz_$name.log"
    mkdir -p "$corpus" "$findings"
    "$tree/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
        -max_len="$2" -print_final_stats=1 -artifact_prefix="$findings/" \
        "$corpus" "$here/corpus/$name" >"$log" 2>&1
    result=$?
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    coverage=$(grep -o 'cov: [0-9]* ft: [0-9]*' "$log" | tail -n 1)
    counts=$(grep '^kestrevane:' "$log" | tail -n 1)
    echo "fuzz_$name: ${runs:-?} executions in ${seconds} s, ${coverage:-no coverage line}, corpus $(ls "$corpus" | wc -l) ${counts:+($counts)}"
    if [ $result -ne 0 ]; then
        echo "fuzz_$name FAILED (status $result); see $log and $findings/" >&2
        grep -m1 -A12 'ERROR\|harness:\|promise' "$log" >&2
        status=1
    fi
}

run_target rpc_lines 4096
run_target codecs 255
run_target client_framing 4096
run_target gdb_packets 16384
run_target gdb_session 256
exit $status
