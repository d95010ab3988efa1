# loading_packages.sh -- build setup packages for the loading tests, byte by
# byte, so that a test can make the faults a packaging tool never would.
# shellcheck shell=bash
#
# Sourced by the loading_*.sh tests after testbed.sh.  Streams are imploded
# with `supack implode` (SUPACK, default the native build's); the marker is
# put together here at run time, so no file of the project holds it whole.
#
#   lp_package OUT SCRIPT [FILE...]   program image, marker, script, marker,
#                                     each FILE and a marker, padding, sum;
#                                     LP_SCRIPT_END is then the offset of the
#                                     second marker, LP_FILE_START that of the
#                                     first file segment
#   lp_seal FILE                      pad FILE to a multiple of 4, append the sum
#   lp_marker                         print the 13 marker bytes
#   lp_cancel_wizard CAPTION          end the wizard of a package that loaded
#                                     (its run then ends with LP_EXIT_LOADED)

SUPACK=${SUPACK:-$TB_BUILD_DIR/native/supack}
[ -x "$SUPACK" ] || tb_fail "$SUPACK is missing; build first (make build)"

# A package that loads goes on to its wizard, which waits for a person:
# Cancel on its welcome page (no question there) ends the run, with
# EXIT_DECLINED of startup/exit_codes.h.
LP_EXIT_LOADED=5
lp_cancel_wizard() {
    tb_robot -c 0x3024 psbtn '#32770' "$1" cancel >/dev/null || tb_fail "no wizard captioned '$1' to cancel"
}

lp_marker() { printf '<%s>' "$(printf 'i%.0s' 1 2 3 4 5 6 7 8 9 10 11)"; }

# Implode IN into OUT as one stream.
lp_implode() {
    "$SUPACK" implode "$1" "$2" >/dev/null || tb_fail "supack implode $1 failed"
}

# The 32-bit little-endian sum of FILE's words, modulo 2^32 (FILE's length
# is a multiple of 4).  awk counts in doubles, exact far beyond 2^32 + 2^32.
lp_sum() {
    od -An -v -tu4 "$1" | awk '{ for (i = 1; i <= NF; i++) s = (s + $i) % 4294967296 } END { printf "%u\n", s }'
}

# Four bytes of N, little-endian.
lp_word() {
    local n=$1
    printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $((n & 255)) $(((n >> 8) & 255)) $(((n >> 16) & 255)) $(((n >> 24) & 255)))"
}

lp_seal() {
    local file=$1 size pad
    size=$(stat -c %s "$file")
    pad=$(((4 - size % 4) % 4))
    [ $pad = 0 ] || head -c $pad /dev/zero >>"$file"
    lp_word "$(lp_sum "$file")" >>"$file"
}

lp_package() {
    local out=$1 script=$2 f stream
    shift 2
    stream=$(mktemp "$TB_LOG/stream.XXXXXX")
    cp "$TESTBED_WIN32/setup.exe" "$out" || tb_fail "no $TESTBED_WIN32/setup.exe; build first"
    lp_marker >>"$out"
    lp_implode "$script" "$stream"
    cat "$stream" >>"$out"
    LP_SCRIPT_END=$(stat -c %s "$out")
    lp_marker >>"$out"
    LP_FILE_START=$(stat -c %s "$out")
    for f in "$@"; do
        lp_implode "$f" "$stream"
        cat "$stream" >>"$out"
        lp_marker >>"$out"
    done
    rm -f "$stream"
    lp_seal "$out"
}

# Write a script with CR LF line ends from its lines: lp_script FILE LINE...
lp_script() {
    local file=$1
    shift
    printf '%s\r\n' "$@" >"$file"
}
