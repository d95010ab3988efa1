#!/usr/bin/env bash
# supack_win32_extract.sh -- supack.exe extract on Windows refuses packages
# whose files are one file there (names that differ only in case or a
# trailing dot, a file named like the extracted script or program image)
# and writes nothing; a sound package extracts and builds back to the same
# bytes; and a package expanding to more than a 32-bit process can hold
# verifies and extracts, streamed to disk.
#
# The hostile packages are assembled by the native make_test_package, since
# no supack build writes them.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../testbed.sh"
tb_begin supack_win32_extract
tb_new_prefix nt

native=$TB_BUILD_DIR/native/supack
make_package=$TB_BUILD_DIR/native/make_test_package
for f in "$native" "$make_package"; do
    [ -x "$f" ] || tb_fail "$f is missing; build first (make build)"
done
for f in supack.exe setup.exe; do
    [ -f "$TESTBED_WIN32/$f" ] || tb_fail "$TESTBED_WIN32/$f is missing; build first (make build)"
    tb_put "$TESTBED_WIN32/$f" >/dev/null
done
pack=$(tb_unix_path 'C:\pack') || tb_fail "no path for C:\\pack"
mkdir -p "$pack"
printf 'some content\r\n' >"$TB_LOG/one.txt"
printf 'other content\r\n' >"$TB_LOG/two.txt"

run_supack() {  # run_supack NAME ARGS...: supack.exe's output in NAME.out; returns its exit code
    local name=$1
    shift
    TB_TIMEOUT=600 tb_wine 'C:\testbed\supack.exe' "$@" >"$TB_LOG/$name.out" 2>&1 </dev/null
}

# Each hostile package: two file items whose files collide on Windows.
while IFS=';' read -r name item1 item2 fragment; do
    [ -n "$name" ] || continue
    printf 'Title = Acme\r\nItem01 = %s\r\nItem02 = %s\r\n' "$item1" "$item2" >"$TB_LOG/$name.script"
    "$make_package" "$pack/$name.exe" "$TESTBED_WIN32/setup.exe" "$TB_LOG/$name.script" \
        "$TB_LOG/one.txt" "$TB_LOG/two.txt" || tb_fail "cannot make $name.exe"
    run_supack "$name" extract "C:\\pack\\$name.exe" "C:\\out\\$name"
    rc=$?
    tb_expect "supack.exe extract $name: exit code" 1 "$rc"
    grep -qF -- "$fragment" "$TB_LOG/$name.out" || tb_fail "supack.exe extract $name: $(cat "$TB_LOG/$name.out")"
    [ ! -e "$(tb_unix_path "C:\\out\\$name")" ] || tb_fail "supack.exe extract $name wrote something"
    echo "supack.exe refused $name and wrote nothing"
done <<'CASES'
item_case;T|a.txt;T|A.txt;are one file on Windows
script_case;T|a.txt, src=Setup.Script;T|b.txt;would be written over setup.script
script_dot;T|a.txt, src=setup.script.;T|b.txt;"setup.script." ends in a dot
image_case;T|a.txt;T|b.txt, src=PROGRAM-IMAGE.EXE;would be written over program-image.exe
CASES

# A sound package: T| and t| files side by side, extracted on Windows and
# built back there to the same bytes.
src=$TB_LOG/src
mkdir -p "$src/T" "$src/t_"
cp "$TB_LOG/one.txt" "$src/T/a.txt" && cp "$TB_LOG/two.txt" "$src/t_/A.txt"
printf 'Title = Acme\r\nItem01 = T|a.txt\r\nItem02 = t|A.txt\r\n' >"$src/setup.script"
"$native" build "$src/setup.script" -o "$pack/good.exe" --image "$TESTBED_WIN32/setup.exe" -q ||
    tb_fail "the native supack could not build good.exe"
run_supack good_extract extract 'C:\pack\good.exe' 'C:\out\good'
rc=$?
tb_expect "supack.exe extract good.exe: exit code" 0 "$rc"
run_supack good_build build 'C:\out\good\setup.script' --image 'C:\out\good\program-image.exe' -o 'C:\pack\again.exe' -q
rc=$?
tb_expect "supack.exe build of the extracted folder: exit code" 0 "$rc"
cmp "$pack/good.exe" "$pack/again.exe" || tb_fail "extract then build on Windows gave other bytes"
echo "supack.exe extracted good.exe and built the same bytes back"

# More than a 32-bit process can hold: 2.5 GB of zeros in one file.
big=2500000000
printf 'Title = Acme\r\nItem01 = T|zeros.bin\r\n' >"$TB_LOG/big.script"
"$make_package" "$pack/big.exe" "$TESTBED_WIN32/setup.exe" "$TB_LOG/big.script" zeros:$big ||
    tb_fail "cannot make big.exe"
run_supack big_verify verify 'C:\pack\big.exe'
rc=$?
tb_expect "supack.exe verify of a package expanding to $big bytes: exit code" 0 "$rc"
grep -q -- "-> $big bytes" "$TB_LOG/big_verify.out" || tb_fail "supack.exe verify: $(cat "$TB_LOG/big_verify.out")"
run_supack big_extract extract 'C:\pack\big.exe' 'C:\out\big'
rc=$?
tb_expect "supack.exe extract of a package expanding to $big bytes: exit code" 0 "$rc"
out=$(tb_unix_path 'C:\out\big\T\zeros.bin')
[ "$(stat -c %s "$out" 2>/dev/null)" = $big ] || tb_fail "supack.exe extract wrote $(stat -c %s "$out" 2>&1) bytes"
cmp -s -n $big "$out" /dev/zero || tb_fail "the extracted file is not all zeros"
rm -f "$out"
echo "supack.exe verified and extracted a package expanding to $big bytes"
