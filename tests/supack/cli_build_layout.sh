#!/usr/bin/env bash
# cli_build_layout.sh -- supack build finds setup.exe beside or above
# itself, replaces an existing output only when done, shows progress on a
# terminal or when asked, and closes with a summary.
. "$(dirname "$0")/cli_common.sh"
mkdir -p "$WORK/build/native" "$WORK/build/win32" "$WORK/src/T"
cp "$SUPACK" "$WORK/build/native/supack"
make_image "$WORK/build/win32/setup.exe"
head -c 1500000 /dev/urandom > "$WORK/src/T/big.bin"
printf 'Title = Acme\r\nItem01 = T|big.bin\r\n' > "$WORK/src/setup.script"
printf 'old' > "$WORK/pkg.exe"
expect_rc 0 "$WORK/build/native/supack" build "$WORK/src/setup.script" -o "$WORK/pkg.exe"
grep -q '\[1/1\]' "$WORK/err" && fail "progress shown into a file without --progress: $(cat "$WORK/err")"
contains "$WORK/out" "supack: wrote $WORK/pkg.exe: 1 item lines (1 files), 1500034 bytes packed into"
cmp -n 27 "$WORK/pkg.exe" "$WORK/build/win32/setup.exe" || fail "the package does not start with ../win32/setup.exe"
[ ! -e "$WORK/pkg.exe.supack-tmp" ] || fail "temporary file left"

# Progress: asked for, one line per step into a file; on a terminal (a
# pty made by script) one line redrawn with CR, cleared before the summary.
expect_rc 0 "$WORK/build/native/supack" build "$WORK/src/setup.script" -o "$WORK/pkg.exe" --progress
contains "$WORK/err" "supack: [script]   0%  the script (34 bytes)"
contains "$WORK/err" "supack: [1/1]   0%  Item01 T|big.bin (1500000 bytes)"
contains "$WORK/err" "supack: [check] 100%  reading the package back"
script -qec "'$WORK/build/native/supack' build '$WORK/src/setup.script' -o '$WORK/pkg.exe'" /dev/null \
    >"$WORK/tty" </dev/null || fail "build on a terminal failed: $(cat "$WORK/tty")"
tr '\r' '\n' <"$WORK/tty" | grep -q '^supack: \[1/1\]   0%  Item01 T|big.bin' ||
    fail "no in-place progress on a terminal: $(od -c "$WORK/tty" | head)"
grep -q "[[:space:]]*"$'\r'"supack: wrote" "$WORK/tty" || fail "the summary does not start on a cleared line"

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
