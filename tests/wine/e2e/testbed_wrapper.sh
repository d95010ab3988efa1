#!/usr/bin/env bash
# testbed_wrapper.sh -- with-testbed.sh passes its command's exit status on,
# gives the command a display and the templates, stops its X server, and
# fails when the command leaves something running: a process of the run,
# or a Wine process of a test that was killed before it could tear down.
# A test started outside the bed says how to run it.
#
# Each case runs a bed of its own inside this one (sharing the templates,
# which are fresh by now), so it must itself run inside the bed.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../testbed.sh"
tb_begin testbed_wrapper
wrapper=$TB_SOURCE_DIR/tests/wine/with-testbed.sh
scratch=$TB_LOG/scratch
mkdir -p "$scratch"

# Run the wrapper on a bash command line; its stderr goes to NAME.err.
nested() {
    local name=$1
    shift
    TB_LEFTOVER_WAIT=1 bash "$wrapper" bash -c "$1" 2>"$TB_LOG/$name.err" </dev/null
}

gone() { ! tb_alive "$1"; }

# The command's exit status is the wrapper's.
nested status 'exit 7'
tb_expect "exit status passed on" 7 "$?"

# The command sees the display and both templates, and the X server is stopped after.
nested env 'echo $TESTBED_XVFB_PID >'"$scratch/xvfb.pid"'
    [ -n "$DISPLAY" ] && [ -f "$TESTBED_TEMPLATE_NT/.testbed-key" ] && [ -f "$TESTBED_TEMPLATE_98/.testbed-key" ] &&
    [ -d "$TESTBED_WIN32" ] && [ "$WINEDEBUG" = -all ]'
tb_expect "command saw the bed" 0 "$?"
xvfb=$(cat "$scratch/xvfb.pid")
[ -n "$xvfb" ] && gone "$xvfb" || tb_fail "the nested bed's Xvfb ($xvfb) is still running"

# A process of the run left behind: killed, named, and the run fails.
nested stray 'sleep 300 & echo $! >'"$scratch/stray.pid"
tb_expect "exit status with a process left" 1 "$?"
grep -q "LEFT RUNNING" "$TB_LOG/stray.err" || tb_fail "the leftover was not reported"
gone "$(cat "$scratch/stray.pid")" || tb_fail "the leftover process was not killed"

# The same for a process known only by its WINEPREFIX under the run's area.
nested prefix 'env -u TESTBED_RUN WINEPREFIX=$TESTBED_AREA/lost sleep 300 & echo $! >'"$scratch/prefix.pid"
tb_expect "exit status with a process of a test prefix left" 1 "$?"
gone "$(cat "$scratch/prefix.pid")" || tb_fail "the process with a test WINEPREFIX was not killed"

# A test killed (as a ctest timeout would) while its program shows a window:
# the bed kills the program and the prefix's wineserver, and fails.
nested killed 'source "$TESTBED_LIB"
    tb_begin nested_killed
    tb_new_prefix nt
    tb_start box "$(tb_put "$TESTBED_WIN32/msgbox_fixture.exe")" Orphan "Never answered" ok
    tb_robot wait "#32770" Orphan >/dev/null || exit 3
    echo "$WINEPREFIX" >'"$scratch/killed.prefix"'
    kill -9 $$'
tb_expect "exit status after a test was killed (the command's own, 128+9)" 137 "$?"
grep -q "LEFT RUNNING" "$TB_LOG/killed.err" || tb_fail "the orphaned Wine processes were not reported"
orphan=$(cat "$scratch/killed.prefix")
[ -n "$orphan" ] || tb_fail "the killed test did not get as far as its message box"
[ -z "$(tb_pids_with_env "WINEPREFIX=$orphan")" ] || tb_fail "Wine processes of $orphan are still running"
[ ! -e "$orphan" ] || tb_fail "the killed test's prefix $orphan was not removed"

# Outside the bed a test fails at once and says what to do.
env -u TESTBED_RUN -u DISPLAY bash "$TB_SOURCE_DIR/tests/wine/e2e/platform.sh" nt >"$TB_LOG/outside.out" 2>&1
tb_expect "exit status of a test run outside the bed" 1 "$?"
grep -q "make test" "$TB_LOG/outside.out" || tb_fail "the message outside the bed does not say to use make test"
echo "test bed wrapper: status passed on, X stopped, 3 kinds of leftover caught, outside run refused"
