#!/bin/sh
# sanitized_run.sh COMMAND...: runs COMMAND (the soak and the engines it starts, all built with
# the sanitizers) with every sanitizer report written to a fresh directory. The engines' own
# standard error is kept by the harness only while each board runs; the files stay. Fails when COMMAND
# fails or any process left a report (a leak found at its exit, a fault, undefined behaviour).
reports=$(mktemp -d "${TMPDIR:-/tmp}/kestrevane-sanitizers-XXXXXX") || exit 1
trap 'rm -rf "$reports"' EXIT
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=1:log_path=$reports/asan" \
UBSAN_OPTIONS="${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}print_stacktrace=1:log_path=$reports/ubsan" \
    "$@"
status=$?
found=0
for report in "$reports"/*; do
    [ -e "$report" ] || continue
    found=1
    echo "sanitizer report $(basename "$report"):"
    cat "$report"
done
if [ "$status" -ne 0 ]; then
    echo "failed with status $status"
    exit 1
fi
if [ "$found" -ne 0 ]; then
    exit 1
fi
echo "no sanitizer report"
