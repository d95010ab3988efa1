#!/usr/bin/env bash
# cli_verify_list_extract.sh -- a built package verifies, lists and extracts;
# extract then build gives the same files; a changed byte fails verify.
. "$(dirname "$0")/cli_common.sh"
make_image "$WORK/image.exe"
mkdir -p "$WORK/src/W" "$WORK/src/t_/Docs" "$WORK/src/C" "$WORK/lib"
cp "$FIXTURES/files/W/notes.txt" "$WORK/src/W/notes.txt"
head -c 3000 /dev/urandom > "$WORK/src/t_/Docs/data.bin"
printf 'version-compared file\r\n' > "$WORK/src/C/acmehelp.dll"
printf 'from the library folder\r\n' > "$WORK/lib/tool.exe"
printf 'Title = Acme\r\nItem01 = W|notes.txt\r\nItem02 = t|Docs\\data.bin\r\nItem03 = P|Acme\\Notes.lnk, W|notes.txt\r\nItem04 = C|acmehelp.dll\r\nItem05 = Q|tool.exe, src=tool.exe\r\n' > "$WORK/src/setup.script"
expect_rc 0 "$SUPACK" build "$WORK/src/setup.script" -o "$WORK/pkg.exe" --image "$WORK/image.exe" --source "$WORK/src" --source "$WORK/lib"
contains "$WORK/out" "5 item lines (4 files)"

expect_rc 0 "$SUPACK" verify "$WORK/pkg.exe"
cat "$WORK/out"
contains "$WORK/out" "sum ok"
contains "$WORK/out" "Item03  P|Acme\\Notes.lnk"
contains "$WORK/out" "verified: loads and installs its files"
[ "$(grep -c '  ok$' "$WORK/out")" = 5 ] || fail "not one ok line per item"

expect_rc 0 "$SUPACK" list "$WORK/pkg.exe"
cat "$WORK/out"
contains "$WORK/out" "Item02  t  target folder"
grep -q -- "->  *3000 bytes" "$WORK/out" || fail "list shows no 3000-byte file"
contains "$WORK/out" "/4096"
contains "$WORK/out" "Title            Acme"

expect_rc 0 "$SUPACK" extract "$WORK/pkg.exe" "$WORK/ex"
cmp "$WORK/ex/setup.script" "$WORK/src/setup.script" || fail "script not byte for byte"
cmp "$WORK/ex/t_/Docs/data.bin" "$WORK/src/t_/Docs/data.bin" || fail "data.bin differs"
cmp "$WORK/ex/tool.exe" "$WORK/lib/tool.exe" || fail "src= file not placed at its path"
expect_rc 0 "$SUPACK" build "$WORK/ex/setup.script" --image "$WORK/ex/program-image.exe" -o "$WORK/again.exe"
expect_rc 0 "$SUPACK" verify "$WORK/again.exe"
cmp "$WORK/pkg.exe" "$WORK/again.exe" || fail "extract then build gave other bytes"
expect_rc 1 "$SUPACK" extract "$WORK/pkg.exe" "$WORK/ex"
contains "$WORK/err" "is not an empty folder"

# One changed byte anywhere fails the sum.
cp "$WORK/pkg.exe" "$WORK/bad.exe"
printf '\x55' | dd of="$WORK/bad.exe" bs=1 seek=100 conv=notrunc status=none
expect_rc 1 "$SUPACK" verify "$WORK/bad.exe"
contains "$WORK/out" "FAULT: the package sum does not match"
expect_rc 1 "$SUPACK" extract "$WORK/bad.exe" "$WORK/ex2"
[ ! -e "$WORK/ex2" ] || fail "extract of a bad package wrote something"

# A marker damaged after the build: setup loading passes over it, so the
# items behind it would take the next file's segment.  verify and list name
# the damage and show no sizes for them.
cp "$WORK/pkg.exe" "$WORK/shifted.exe"
at=$(grep -abo "$(marker)" "$WORK/shifted.exe" | sed -n 3p | cut -d: -f1)   # behind notes.txt's segment
printf 'x' | dd of="$WORK/shifted.exe" bs=1 seek=$((at + 6)) conv=notrunc status=none
expect_rc 1 "$SUPACK" verify "$WORK/shifted.exe"
contains "$WORK/out" "its segment holds a damaged segment marker at offset $at"
contains "$WORK/out" "Item02  t|Docs\data.bin"
grep "^Item02 " "$WORK/out" | grep -q "NOT CHECKED" || fail "verify shows sizes behind the damaged marker: $(cat "$WORK/out")"
expect_rc 0 "$SUPACK" list "$WORK/shifted.exe"
grep "Item02 " "$WORK/out" | grep -q "behind a damaged marker" || fail "list shows sizes behind the damaged marker: $(cat "$WORK/out")"

# A package that is not there cannot be read (3), unlike one that fails (1).
for command in verify list; do
    expect_rc 3 "$SUPACK" $command "$WORK/no-such.exe"
    contains "$WORK/err" "cannot open $WORK/no-such.exe"
done
expect_rc 3 "$SUPACK" extract "$WORK/no-such.exe" "$WORK/ex3"

# A bare program image is no package.
expect_rc 1 "$SUPACK" verify "$WORK/image.exe"
contains "$WORK/out" "no segment marker"
expect_rc 1 "$SUPACK" list "$WORK/image.exe"
finish
