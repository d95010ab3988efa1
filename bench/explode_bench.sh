#!/usr/bin/env bash
# explode_bench.sh -- explode as setup.exe runs it (the i686 build, under
# Wine) against the same code built for x86-64, on the same streams, side
# by side with the ratio.  Not a test: it measures.
#
#   make bench                    (after codec_bench, in the test bed)
#   tests/wine/with-testbed.sh bash bench/explode_bench.sh [--runs N] [--rounds N]
#
# codec_bench --write-streams implodes every file of its corpus (Win32
# programs, text, compressed files) in both modes; build/native/explode_bench
# and build/win32/explode_bench.exe (which links setup.exe's own explode,
# compiled as setup.exe compiles it, and its memory routines) expand them
# all, check every byte, and time each mode.  The two programs take turns,
# --runs times each (default 3; BENCH_RUNS); each run's figure is the
# median of --rounds passes over the streams (default 7; BENCH_ROUNDS), and
# the table shows the median run.
set -u

usage() {
    sed -n '2,15s/^# \{0,1\}//p' "$0"
    echo "options: --runs N   runs of each program (default 3)"
    echo "         --rounds N passes over the streams per run (default 7)"
}
RUNS=${BENCH_RUNS:-3}
ROUNDS=${BENCH_ROUNDS:-7}
while [ $# -gt 0 ]; do
    case $1 in
    --runs) RUNS=${2:?--runs needs a number}; shift 2 ;;
    --rounds) ROUNDS=${2:?--rounds needs a number}; shift 2 ;;
    -h | --help) usage; exit 0 ;;
    *) echo "explode_bench: unknown argument '$1'" >&2; usage >&2; exit 2 ;;
    esac
done
for n in "$RUNS" "$ROUNDS"; do
    [[ $n =~ ^[1-9][0-9]*$ ]] || { echo "explode_bench: --runs and --rounds want a positive number, not '$n'" >&2; exit 2; }
done
if [ -z "${TESTBED_LIB:-}" ]; then
    echo "explode_bench: run it inside the test bed: make bench" >&2
    echo "  (or tests/wine/with-testbed.sh bash bench/explode_bench.sh)" >&2
    exit 2
fi
# shellcheck source=tests/wine/testbed.sh
source "$TESTBED_LIB"

NATIVE=$TB_BUILD_DIR/native
WORK=$TB_BUILD_DIR/bench
for f in "$NATIVE/codec_bench" "$NATIVE/explode_bench" "$TESTBED_WIN32/explode_bench.exe"; do
    [ -f "$f" ] || { echo "explode_bench: $f is missing: make build" >&2; exit 2; }
done
mkdir -p "$WORK" || exit 1
"$NATIVE/codec_bench" --write-streams "$WORK/streams.bin" >/dev/null || exit 1

tb_begin explode-bench
tb_new_prefix nt
exe=$(tb_put "$TESTBED_WIN32/explode_bench.exe" 'C:\bench')
streams=$(tb_put "$WORK/streams.bin" 'C:\bench')

# "explode MODE MB/s" lines of one run, appended to the samples as
# "build mode MB/s".
: >"$WORK/explode-samples.txt"
sample() {
    local build=$1 out
    shift
    out=$("$@" | tr -d '\r') || tb_fail "$build explode_bench failed: $out"
    awk -v b="$build" '$1 == "explode" { print b, $2, $3 }' <<<"$out" >>"$WORK/explode-samples.txt"
}
for ((run = 1; run <= RUNS; run++)); do
    sample x86-64 "$NATIVE/explode_bench" "$WORK/streams.bin" "$ROUNDS"
    TB_TIMEOUT=600 sample i686 tb_wine "$exe" "$streams" "$ROUNDS"
done

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
echo "explode, MB/s of output: the i686 build (setup.exe's, under Wine) against x86-64,"
echo "each the median of $RUNS runs of $ROUNDS passes; goal for i686 / x86-64: at least 0.80"
printf '%-8s %10s %10s %14s\n' mode x86-64 i686 'i686 / x86-64'
for mode in binary ascii; do
    wide=$(awk -v m=$mode '$1 == "x86-64" && $2 == m { print $3 }' "$WORK/explode-samples.txt" | median)
    narrow=$(awk -v m=$mode '$1 == "i686" && $2 == m { print $3 }' "$WORK/explode-samples.txt" | median)
    awk -v m=$mode -v w="$wide" -v n="$narrow" 'BEGIN { printf "%-8s %10.1f %10.1f %14.2f\n", m, w, n, n / w }'
done
echo "(samples in $WORK/explode-samples.txt; load average $(cut -d' ' -f1-3 /proc/loadavg))"
