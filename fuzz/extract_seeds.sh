#!/bin/sh
# Seeds the fuzz corpora with the command lines the end-to-end suite types: every string
# literal of tests/e2e that starts with "/", one seed each, and all of them as one session
# (so that method lines find their objects). The codecs get each line's argument text.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
lines_dir="$here/corpus/rpc_lines"
codecs_dir="$here/corpus/codecs"
mkdir -p "$lines_dir" "$codecs_dir"

literals=$(mktemp)
trap 'rm -f "$literals"' EXIT
grep -ohE '"/([^"\\]|\\.)*"' "$root"/tests/e2e/*.cpp | sed 's/^"//; s/"$//; s/\\"/"/g' | awk '!seen[$0]++' >"$literals"

seed() {  # directory, C-escaped text
    file="$1/$(printf '%s' "$2" | sha1sum | cut -c1-16)"
    printf '%b\n' "$2" >"$file"
}

session="$lines_dir/e2e-session"
: >"$session"
while IFS= read -r text; do
    seed "$lines_dir" "$text"
    printf '%b\n' "$text" >>"$session"
    arguments=$(printf '%s' "$text" | sed -n 's|^/[^/ ]*/[^,? ]*||p')
    [ -n "$arguments" ] && seed "$codecs_dir" "$arguments"
done <"$literals"
echo "seeded $(ls "$lines_dir" | wc -l) line inputs and $(ls "$codecs_dir" | wc -l) argument texts"
