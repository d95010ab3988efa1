#!/usr/bin/env bash
# cli_build_jobs.sh -- supack build compresses the file segments side by
# side, and the package is the same bytes whatever the number of threads.
. "$(dirname "$0")/cli_common.sh"
mkdir -p "$WORK/src/T"
make_image "$WORK/setup.exe"
# Files of different sizes and kinds, so that threads finish out of key order.
head -c 700000 /dev/urandom >"$WORK/src/T/random.bin"
seq 1 90000 >"$WORK/src/T/numbers.txt"
head -c 3000 /dev/urandom >"$WORK/src/T/small.bin"
cat "$WORK/src/T/numbers.txt" "$WORK/src/T/random.bin" >"$WORK/src/T/mixed.bin"
printf 'x' >"$WORK/src/T/one.txt"
{
    printf 'Title = Acme\r\n'
    n=0
    for f in small.bin numbers.txt random.bin one.txt mixed.bin; do
        n=$((n + 1))
        printf 'Item%02d = T|%s\r\n' $n $f
    done
} >"$WORK/src/setup.script"

for jobs in 1 3 64; do
    expect_rc 0 "$SUPACK" build "$WORK/src/setup.script" -o "$WORK/pkg-$jobs.exe" --image "$WORK/setup.exe" --jobs $jobs -q
done
expect_rc 0 "$SUPACK" build "$WORK/src/setup.script" -o "$WORK/pkg-all.exe" --image "$WORK/setup.exe" --progress
contains "$WORK/err" "[5/5]"
for jobs in 3 64 all; do
    cmp -s "$WORK/pkg-1.exe" "$WORK/pkg-$jobs.exe" || fail "--jobs $jobs gives other bytes than --jobs 1"
done
expect_rc 0 "$SUPACK" verify "$WORK/pkg-all.exe"

for bad in 0 -2 x 1025 ''; do
    expect_rc 2 "$SUPACK" build "$WORK/src/setup.script" -o "$WORK/bad.exe" --image "$WORK/setup.exe" --jobs "$bad"
    contains "$WORK/err" "--jobs wants a number of threads from 1 to 1024"
done
[ ! -e "$WORK/bad.exe" ] || fail "a refused --jobs wrote a package"
finish
