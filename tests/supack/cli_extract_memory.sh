#!/usr/bin/env bash
# cli_extract_memory.sh -- supack under an address-space limit far below
# what a package expands to: verify and extract stream every file to disk
# and succeed, and build, which needs memory in proportion to one file,
# fails with a message and exit 4 instead of dying, leaving nothing behind.
. "$(dirname "$0")/cli_common.sh"
MAKE_PACKAGE=${3:?usage: cli_extract_memory.sh SUPACK TESTDIR MAKE_PACKAGE}
LIMIT=$((256 * 1024 * 1024))
BIG=3000000000   # past 2^31 and 2^32 counts too, so the sizes cannot wrap
limited() { prlimit --as=$LIMIT -- "$@"; }
make_image "$WORK/image.exe"
printf 'Title = Big\r\nItem01 = T|zeros.bin\r\n' > "$WORK/big.script"
"$MAKE_PACKAGE" "$WORK/big.exe" "$WORK/image.exe" "$WORK/big.script" zeros:$BIG || fail "cannot make the package"
echo "package of $(stat -c %s "$WORK/big.exe") bytes expanding to $BIG, memory limited to $LIMIT"

expect_rc 0 limited "$SUPACK" verify "$WORK/big.exe"
contains "$WORK/out" "-> $BIG bytes"
expect_rc 0 limited "$SUPACK" list "$WORK/big.exe"
grep -q -- "->  *$BIG bytes" "$WORK/out" || fail "list shows no $BIG-byte file"
expect_rc 0 limited "$SUPACK" extract "$WORK/big.exe" "$WORK/ex"
[ "$(stat -c %s "$WORK/ex/T/zeros.bin" 2>/dev/null)" = $BIG ] || fail "extract wrote a file of the wrong size"
cmp -s -n $BIG "$WORK/ex/T/zeros.bin" /dev/zero || fail "the extracted file is not all zeros"
rm -rf "$WORK/ex"

# A file the optimal parse cannot hold under the limit: exit 4, a message,
# no package and no temporary file.
mkdir -p "$WORK/src/T"
head -c $((40 * 1024 * 1024)) /dev/urandom > "$WORK/src/T/random.bin"
printf 'Title = Big\r\nItem01 = T|random.bin\r\n' > "$WORK/src/setup.script"
expect_rc 4 limited "$SUPACK" build "$WORK/src/setup.script" -o "$WORK/out.exe" --image "$WORK/image.exe" -q
contains "$WORK/err" "not enough memory to compress"
[ ! -e "$WORK/out.exe" ] && [ ! -e "$WORK/out.exe.supack-tmp" ] || fail "the failed build left a file"

# The same on four threads, the large file between small ones: the
# thread's failure is reported once by the writing thread, the build ends
# with exit 4 and an existing output stays as it was.
seq 1 1000 > "$WORK/src/T/small1.txt"
seq 1 2000 > "$WORK/src/T/small2.txt"
printf 'Title = Big\r\nItem01 = T|small1.txt\r\nItem02 = T|random.bin\r\nItem03 = T|small2.txt\r\n' \
    > "$WORK/src/setup.script"
printf 'old' > "$WORK/out.exe"
expect_rc 4 limited "$SUPACK" build "$WORK/src/setup.script" -o "$WORK/out.exe" --image "$WORK/image.exe" -q --jobs 4
contains "$WORK/err" "build with fewer --jobs"
[ "$(grep -c 'not enough memory' "$WORK/err")" = 1 ] || fail "memory reported other than once: $(cat "$WORK/err")"
[ "$(cat "$WORK/out.exe")" = old ] || fail "the failed build changed the existing output"
[ ! -e "$WORK/out.exe.supack-tmp" ] || fail "the failed build left its temporary file"
finish
