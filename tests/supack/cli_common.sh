# cli_common.sh -- shared by the supack CLI tests: sourced with the supack
# binary in $1 and the test folder in $2.  Each test works in a fresh
# temporary folder that is removed at exit.
set -u
SUPACK=${1:?usage: test.sh SUPACK TESTDIR}
TESTDIR=${2:?usage: test.sh SUPACK TESTDIR}
FIXTURES=$TESTDIR/fixtures
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
FAILED=0

fail() { echo "FAIL: $*" >&2; FAILED=1; }
# expect_rc WANT CMD...: run CMD, keep its output in $WORK/out and $WORK/err.
expect_rc() {
    local want=$1; shift
    "$@" >"$WORK/out" 2>"$WORK/err"
    local rc=$?
    [ "$rc" = "$want" ] || fail "exit $rc (want $want): $* -- $(cat "$WORK/err")"
}
contains() { grep -qF -- "$2" "$1" || fail "$1 lacks \"$2\": $(cat "$1")"; }
# A small program image: MZ and some bytes, never the marker.
make_image() { printf 'MZ fake program image\0\0\0\1\2\3' > "$1"; }
marker() { printf '<'; printf 'i%.0s' 1 2 3 4 5 6 7 8 9 10 11; printf '>'; }
finish() { [ $FAILED = 0 ] && echo "all passed"; exit $FAILED; }
