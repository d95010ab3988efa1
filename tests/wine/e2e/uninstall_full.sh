#!/usr/bin/env bash
# uninstall_full.sh nt|98 -- Shift and Ctrl held while the confirmation is
# answered select full removal.
#
# xdotool holds Shift and Ctrl on the bed's display while the robot presses
# Yes; Wine gives the key events to the focused message box, so the
# uninstaller's thread sees both keys down.  Under full removal the S or Q
# record of the platform is checked, asked about when missing and removed
# like an F record; C files stay; the service of a driver that is not
# running (Wine's dummy driver) counts as stopped and is deleted.  The keys
# are sent to the whole display, so ctest runs this test alone (RUN_SERIAL).
set -u
platform=${1:?usage: uninstall_full.sh nt|98}
source "$(dirname "${BASH_SOURCE[0]}")/../testbed.sh"
source "$(dirname "${BASH_SOURCE[0]}")/uninstall_lib.sh"
command -v xdotool >/dev/null || tb_fail "xdotool is missing; run scripts/install-deps.sh"
tb_begin "uninstall_full_$platform"
tb_new_prefix "$platform"
sys='C:\windows\system32'
if [ "$platform" = nt ]; then letter=Q; else letter=S; fi
un_install_uninstaller 'C:\P\Unsu.su'
un_put 'C:\P\a.txt' "$sys\\full.sys" "$sys\\kept.dll"
un_make_log 'C:\P\Unsu.su' 'F=C:\P\a.txt' "$letter=$sys\\full.sys" "$letter=$sys\\gone.sys" \
    "C=$sys\\kept.dll" 'N=fulldrv'
tb_wine sc create fulldrv type= kernel start= demand binpath= "$sys\\full.sys" >/dev/null 2>&1 ||
    tb_fail "cannot create the driver service"

release_keys() { xdotool keyup shift ctrl 2>/dev/null; }
trap 'rc=$?; release_keys; (exit $rc); tb_on_exit' EXIT

un_start full 'C:\P\Unsu.su'
un_box "confirmation" 'Remove Test Product and all of its parts?' question "$UN_YESNO_NO" 7
window=$(xdotool search --name "^$UN_CAPTION\$" | head -1)
[ -n "$window" ] || tb_fail "xdotool does not find the confirmation"
xdotool windowfocus "$window" 2>/dev/null
xdotool keydown shift ctrl
sleep 0.5
un_answer "confirmation (Shift and Ctrl held)" '&Yes'
release_keys
# Under full removal the missing system file is asked about as well.
un_box "missing files (full removal)" "1 files are missing:\\r\\n$sys\\gone.sys\\r\\n\\r\\nRemove the rest?" \
    question "$UN_YESNO_YES" 6
un_answer "missing files" '&Yes'
un_finish
un_end full 0
un_expect_absent "full removal" 'C:\P\a.txt' "$sys\\full.sys"
un_expect_present "full removal keeps C files" "$sys\\kept.dll"
tb_wine sc query fulldrv >/dev/null 2>&1 && tb_fail "full removal kept the service of a driver that is not running"
echo "full removal on $platform: the $letter file and the stopped driver's service went, the C file stayed"
