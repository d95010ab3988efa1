#!/usr/bin/env bash
# callgrind_explode.sh BENCH -- instructions per output byte of our explode
# over the benchmark corpus, in binary and ASCII mode, counted by callgrind
# with instrumentation switched on only around the explode calls.
set -eu
bench=${1:?usage: callgrind_explode.sh BENCH}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
for mode in binary ascii; do
    valgrind --tool=callgrind --instr-atstart=no --callgrind-out-file="$dir/cg.$mode" \
        "$bench" --callgrind $mode > "$dir/out.$mode" 2> "$dir/err.$mode" || {
        cat "$dir/out.$mode" "$dir/err.$mode" >&2; exit 1; }
    bytes=$(sed -n 's/^OUTPUT_BYTES=//p' "$dir/out.$mode")
    # The dump taken right after the explode loop holds its instructions.
    file=$(ls "$dir"/cg.$mode* | grep -v "^$dir/cg.$mode\$" | head -1)
    [ -n "$file" ] || file="$dir/cg.$mode"
    instr=$(sed -n 's/^summary: *//p' "$file" | awk '{print $1}')
    awk -v m=$mode -v i="$instr" -v b="$bytes" \
        'BEGIN { printf "explode %-6s mode: %d instructions / %d output bytes = %.2f per byte\n", m, i, b, i / b }'
done
