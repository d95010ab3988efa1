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
#   lp_expect_welcome CAPTION         the loaded package's wizard (its "Banner"
#                                     is CAPTION) shows its welcome page
#   lp_cancel_welcome CAPTION         cancel that wizard on its welcome page, as
#                                     a user would, and wait until it and its
#                                     banner window have gone

SUPACK=${SUPACK:-$TB_BUILD_DIR/native/supack}
[ -x "$SUPACK" ] || tb_fail "$SUPACK is missing; build first (make build)"
source "$(dirname "${BASH_SOURCE[0]}")/wizard_lib.sh"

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

# A package that loads goes on to its wizard, which waits for a person.
# The wizard_lib steps, on a wizard captioned with the test's own "Banner".
lp_expect_welcome() {
    local WZ_CAPTION=$1
    wz_wait_page "$WZ_EXPLANATION"
}

# Cancel on the welcome page, before the directory page was ever shown,
# asks nothing: the wizard goes, and then the banner window (class "ZQSu",
# titled like the wizard) that the next installer would wait for.
lp_cancel_welcome() {
    local WZ_CAPTION=$1
    lp_expect_welcome "$1"
    wz_robot click "#$WZ_CANCEL" >/dev/null || tb_fail "cannot press Cancel in the wizard '$1'"
    wz_gone
    tb_robot gone ZQSu "$1" >/dev/null || tb_fail "the banner window '$1' stayed after the cancel"
}
