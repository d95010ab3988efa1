#!/usr/bin/env bash
# cli_lint.sh -- supack lint on a script with one fault per line: each is
# reported with its line and key; the example product's script is clean.
. "$(dirname "$0")/cli_common.sh"
script=$FIXTURES/lint_faults.script
expect_rc 1 "$SUPACK" lint "$script"
cat "$WORK/out"
contains "$WORK/out" "$script:2: Registry: the lookup of Registry finds this line"     # shadowed by RegistryX
contains "$WORK/out" "$script:4: MsgInit: MsgInit is shown as it stands, with no arguments, but holds placeholders"
contains "$WORK/out" "$script:5: MsgExpl1: the \";\" cuts the value of MsgExpl1"
contains "$WORK/out" "$script:6: BackColor: BackColor is 9 characters long"
contains "$WORK/out" "$script:7: Item01: Item01 holds \"\\b\" or \"\\n\""
contains "$WORK/out" "$script:8: FileDateTime: FileDateTime \"2001/13/1 10:00:00\" is not DEFAULT"
contains "$WORK/out" "$script:9: Item10: the lookup of Item10 finds this line"         # Item100 above Item10
contains "$WORK/out" "$script:11: UnistalErr1: UnistalErr1 takes the arguments \"ds\""
contains "$WORK/out" "$script:12: Item02: \"T:app.exe\": setup loading would reject this line"
contains "$WORK/out" "$script: missing keys: "     # one finding for every missing key
[ "$(grep -c "missing" "$WORK/out")" = 1 ] || fail "missing keys reported on more than one line: $(cat "$WORK/out")"
grep "$script: missing keys: " "$WORK/out" | grep -q "MsgQueryCancel.*DirTarget\|DirTarget.*MsgQueryCancel" ||
    fail "the missing-keys finding lacks MsgQueryCancel or DirTarget"
contains "$WORK/err" "6 error(s), 5 warning(s), 0 note(s)"

expect_rc 0 "$SUPACK" lint "$TESTDIR/../../example/acme.script"
[ ! -s "$WORK/out" ] || fail "lint is not silent on the example: $(cat "$WORK/out")"
expect_rc 0 "$SUPACK" lint --help
contains "$WORK/out" "usage: supack lint SCRIPT"
expect_rc 3 "$SUPACK" lint "$WORK/no-such.script"
finish
