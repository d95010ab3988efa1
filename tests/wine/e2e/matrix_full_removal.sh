#!/usr/bin/env bash
# matrix_full_removal.sh nt|98|win10 -- the scenario matrix: the uninstall
# with Shift and Ctrl held while the confirmation is answered.
#
# The product installed unattended, then removed through its registered
# command with both keys down (xdotool on the bed's display, as in
# uninstall_full.sh): the platform's S or Q file goes too; what stays is
# the uninstaller program and the C file; the driver service goes (Wine's
# dummy driver is not running, which counts as stopped).  The keys reach the whole display, so ctest
# runs this test alone (RUN_SERIAL).
set -u
platform=${1:?usage: matrix_full_removal.sh nt|98|win10}
here=$(dirname "${BASH_SOURCE[0]}")
source "$here/../testbed.sh"
source "$here/wizard_lib.sh"
source "$here/engine_lib.sh"
source "$here/uninstall_lib.sh"
source "$here/matrix_lib.sh"
command -v xdotool >/dev/null || tb_fail "xdotool is missing; run scripts/install-deps.sh"
mx_begin "matrix_full_removal_$platform" "$platform"
release_keys() { xdotool keyup shift ctrl 2>/dev/null; }
trap 'rc=$?; release_keys; (exit $rc); tb_on_exit' EXIT

exe=$(mx_package full) || tb_fail "no package"
mx_snapshot full
tb_start setup "$exe" /A
tb_wait setup
tb_expect "unattended install: exit code" 0 "$?"
mx_expect_installed "before the full removal"

caption="Remove $MX_TITLE"
mx_uninstall_start full
mx_uninstall_box "confirmation" 'Remove Matrix Product and all of its parts?' question "$UN_YESNO_NO" 7
window=$(xdotool search --name "^$caption\$" | head -1)
[ -n "$window" ] || tb_fail "xdotool does not find the confirmation"
xdotool windowfocus "$window" 2>/dev/null
xdotool keydown shift ctrl
sleep 0.5
mx_uninstall_answer "confirmation (Shift and Ctrl held)" '&Yes'
release_keys
mx_uninstall_box "finish message" 'Matrix Product has been removed.' information "$UN_OK" 1
mx_uninstall_answer "finish message" OK
un_end full 0
en_absent "full removal" "$MX_SYS\\MXVXD.VXD" "$MX_SYS\\DRIVERS\\mxdrv.sys" "$MX_TARGET"
mx_expect_snapshot "after the full removal" full '^file \./windows/Unsu\.exe ' \
    '^file \./windows/system32/MxHelp\.dll '
echo "full removal on $platform: the system file and the service went with the rest; Unsu.exe and the C file stayed"
