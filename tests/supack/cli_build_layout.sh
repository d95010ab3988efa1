#!/usr/bin/env bash
# cli_build_layout.sh -- supack build finds setup.exe beside or above
# itself, replaces an existing output only when done, shows progress for a
# large package and closes with a summary.
. "$(dirname "$0")/cli_common.sh"
mkdir -p "$WORK/build/native" "$WORK/build/win32" "$WORK/src/T"
cp "$SUPACK" "$WORK/build/native/supack"
make_image "$WORK/build/win32/setup.exe"
head -c 1500000 /dev/urandom > "$WORK/src/T/big.bin"
printf 'Title = Acme\r\nItem01 = T|big.bin\r\n' > "$WORK/src/setup.script"
printf 'old' > "$WORK/pkg.exe"
expect_rc 0 "$WORK/build/native/supack" build "$WORK/src/setup.script" -o "$WORK/pkg.exe"
contains "$WORK/err" "[1/1] Item01 T|big.bin (1500000 bytes)"
contains "$WORK/out" "supack: wrote $WORK/pkg.exe: 1 item lines (1 files), 1500034 bytes packed into"
cmp -n 27 "$WORK/pkg.exe" "$WORK/build/win32/setup.exe" || fail "the package does not start with ../win32/setup.exe"
[ ! -e "$WORK/pkg.exe.supack-tmp" ] || fail "temporary file left"

# build/win32/supack.exe takes setup.exe from its own folder.
cp "$SUPACK" "$WORK/build/win32/supack"
expect_rc 0 "$WORK/build/win32/supack" build "$WORK/src/setup.script" -o "$WORK/pkg2.exe" -q
[ ! -s "$WORK/out" ] || fail "--quiet printed: $(cat "$WORK/out")"
cmp "$WORK/pkg.exe" "$WORK/pkg2.exe" || fail "same inputs, other bytes"

for cmd in build verify lint list extract; do
    expect_rc 0 "$SUPACK" "$cmd" --help
    contains "$WORK/out" "usage: supack $cmd"
done
expect_rc 0 "$SUPACK" --help
contains "$WORK/out" "Exit codes"
finish
