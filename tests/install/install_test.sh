#!/bin/sh
# make install's rules: everything under a fresh prefix, and the installed tool starts the
# installed engine on the installed image with no build tree in reach.
set -eu
build=$1
prefix=$(mktemp -d /tmp/kv-installXXXXXX)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
for file in bin/kestrevane bin/kestrevane-sim bin/kestrevane-emu bin/kv-image \
            share/kestrevane/Kestrevane_I2cLcd.elf share/kestrevane/Kestrevane_I2cLcd.bin \
            share/doc/kestrevane/README.md share/doc/kestrevane/protocol.md; do
    [ -e "$prefix/$file" ] || { echo "not installed: $file" >&2; exit 1; }
done
answer=$(cd / && "$prefix/bin/kestrevane" --emu --timeout 30 /Base)
[ "$answer" = "clear objects" ] || { echo "the installed tool on the installed image answered: $answer" >&2; exit 1; }
