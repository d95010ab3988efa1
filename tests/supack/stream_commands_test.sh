#!/usr/bin/env bash
# stream_commands_test.sh SUPACK -- supack implode/explode round trips, their
# options and exit codes, and that a failure leaves no output file behind.
set -u
supack=${1:?usage: stream_commands_test.sh SUPACK}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail=0
check() { # description, then a command that must succeed
    local what=$1; shift
    if ! "$@"; then echo "FAILED: $what" >&2; fail=1; fi
}

head -c 30000 /dev/urandom > "$dir/random"
for i in $(seq 1 400); do echo "line $i of a text that repeats itself quite a lot"; done > "$dir/text"
: > "$dir/empty"

for input in random text; do
    for opts in "" "--binary" "--ascii" "--dict 1024" "--dict 2048 --ascii" "--fast" "--fast --ascii --dict 1024"; do
        rm -f "$dir/z" "$dir/back"
        # shellcheck disable=SC2086
        check "implode $opts $input" "$supack" implode $opts "$dir/$input" "$dir/z" >/dev/null
        check "explode after implode $opts $input" "$supack" explode "$dir/z" "$dir/back" >/dev/null
        check "round trip $opts $input" cmp -s "$dir/$input" "$dir/back"
    done
done

# Mode and dictionary reach the header.
"$supack" implode --ascii --dict 2048 "$dir/text" "$dir/z" >/dev/null
check "ASCII, 2048 header" test "$(head -c 2 "$dir/z" | od -An -tu1 | tr -s ' ')" = " 1 5"
"$supack" implode "$dir/text" "$dir/z" >/dev/null
check "text picks ASCII by default" test "$(head -c 1 "$dir/z" | od -An -tu1 | tr -d ' ')" = "1"
"$supack" implode "$dir/random" "$dir/z" >/dev/null
check "random bytes pick binary by default" test "$(head -c 2 "$dir/z" | od -An -tu1 | tr -s ' ')" = " 0 6"

# The empty file would give the 4-byte stream, which no explode accepts:
# implode refuses it and writes nothing.
"$supack" implode "$dir/empty" "$dir/e.z" >/dev/null 2>"$dir/err"; rc=$?
check "implode of an empty file fails" test $rc = 1
check "the refusal says why" grep -q "is empty; its stream would be 4 bytes" "$dir/err"
check "no stream written for an empty file" test ! -e "$dir/e.z"
printf '\000\006\001\377' > "$dir/e.z"   # header and end code: what an empty input gives

# A damaged stream: non-zero exit, the result code in the message, no output
# file, an older output left as it was, no temporary file left.
"$supack" implode "$dir/text" "$dir/z" >/dev/null
head -c 100 "$dir/z" > "$dir/cut.z"
echo "old contents" > "$dir/old"
"$supack" explode "$dir/cut.z" "$dir/new" 2> "$dir/err"; rc=$?
check "explode of a cut stream fails" test $rc = 1
check "message names result 4" grep -q "result 4" "$dir/err"
check "no output after failure" test ! -e "$dir/new"
"$supack" explode "$dir/cut.z" "$dir/old" 2>/dev/null
check "older output kept" test "$(cat "$dir/old")" = "old contents"
"$supack" explode "$dir/e.z" "$dir/new" 2> "$dir/err"; rc=$?
check "explode of the 4-byte stream fails with result 3" test $rc = 1
check "message names result 3" grep -q "result 3" "$dir/err"
printf '\002\006abcdefgh' > "$dir/badmode.z"
"$supack" explode "$dir/badmode.z" "$dir/new" 2> "$dir/err"
check "bad mode: result 2" grep -q "result 2" "$dir/err"
printf '\000\007abcdefgh' > "$dir/baddict.z"
"$supack" explode "$dir/baddict.z" "$dir/new" 2> "$dir/err"
check "bad dictionary: result 1" grep -q "result 1" "$dir/err"
check "no temporary files left" test -z "$(find "$dir" -name '*.supack-part')"
check "no output after any failure" test ! -e "$dir/new"

# Missing input, bad options, help, unknown commands.
"$supack" explode "$dir/nonexistent" "$dir/new" 2>/dev/null; check "missing input fails" test $? = 1
"$supack" implode --dict 3000 "$dir/text" "$dir/z" 2>/dev/null; check "bad --dict is a usage error" test $? = 2
"$supack" implode --binary --ascii "$dir/text" "$dir/z" 2>/dev/null; check "two modes is a usage error" test $? = 2
"$supack" implode "$dir/text" 2>/dev/null; check "missing OUTPUT is a usage error" test $? = 2
check "implode --help" sh -c "'$supack' implode --help | grep -q 'usage: supack implode'"
check "explode --help" sh -c "'$supack' explode --help | grep -q 'usage: supack explode'"
check "supack --help lists implode" sh -c "'$supack' --help | grep -q implode"
"$supack" frobnicate 2> "$dir/err"; rc=$?
check "unknown command exits 2" test $rc = 2
check "unknown command is named" grep -q "unknown command 'frobnicate'" "$dir/err"

exit $fail
