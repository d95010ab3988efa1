#!/usr/bin/env bash
# wizard_auto.sh nt|98 -- "/A": no wizard button is ever enabled and the
# wizard's Cancel is disabled; the pages move by their timers; a page that
# refuses Next shows its message, which closes by itself, and the run ends
# with EXIT_REFUSED having changed nothing (a precondition on the welcome
# page, a folder that cannot be made on the directory page); a restart
# that is due is neither asked about nor made.
set -u
platform=${1:?usage: wizard_auto.sh nt|98}
source "$(dirname "${BASH_SOURCE[0]}")/../testbed.sh"
source "$(dirname "${BASH_SOURCE[0]}")/wizard_lib.sh"
tb_begin "wizard_auto_$platform"
tb_new_prefix "$platform"
system=$(tb_unix_path 'C:\windows\system32')

no_buttons() {
    local button
    for button in $WZ_BACK $WZ_NEXT $WZ_CANCEL; do
        tb_expect "$1: button $button" 0 "$(wz_enabled $button)"
    done
}
# The refusal TEXT comes up and goes by itself after about 5 s; the run ends
# with EXIT_REFUSED.  How long it stays is timed by a robot started before
# setup (refusal_watch), which sees it come and go, so that no robot's own
# start is taken from the time measured.
refusal_watch() {
    TB_ROBOT_WAIT_MS=60000 wz_box_watch_start "$TB_LOG/refusal-$1.out" lifetime
}
refused_by_itself() {
    local text=$1 shown_ms rc
    wz_expect_message "unattended refusal" "$text" information 1
    wz_watch_wait || tb_fail "the refusal '$text' did not close by itself"
    shown_ms=$(tb_value shown_ms <"$TB_LOG/refusal-$2.out")
    [ "${shown_ms:-0}" -ge 2000 ] || tb_fail "the refusal was shown for ${shown_ms:-?} ms, too short to read"
    tb_wait setup
    rc=$?
    tb_expect "exit code of an unattended refusal" "$WZ_EXIT_REFUSED" "$rc"
    [ ! -e "$(tb_unix_path 'C:\Program Files\Wizard Test')" ] || tb_fail "the refused run made its folder"
    echo "'$text' was shown for $shown_ms ms and closed by itself; exit code $rc"
}

# 1. A precondition refuses on the welcome page.
if [ "$platform" = nt ]; then
    refusal="Not on NT"
else
    mkdir -p "$system/IoSubSys" && echo udf >"$system/ZrUDF.vxd" && echo io >"$system/IoSubSys/ZrLumo.vxd"
    refusal="No product over the reader edition"
fi
exe=$(wz_package auto_edition 'InstallLumo = Y' 'Item01 = T|Readme.txt')
refusal_watch edition
tb_start setup "$exe" /A
wz_wait_page "$WZ_EXPLANATION"
no_buttons "welcome page"
refused_by_itself "$refusal" edition

# 2. The folder test refuses on the directory page, reached by the timer.
exe=$(wz_package auto_folder 'DirTarget = Bad?Name' 'Item01 = T|Readme.txt')
refusal_watch folder
tb_start setup "$exe" /A
wz_wait_page "$WZ_FOLDER"
tb_expect "unattended folder field" 'C:\Program Files\Bad?Name' "$(wz_text "$WZ_FOLDER")"
tb_expect "unattended folder field enabled" 0 "$(wz_enabled "$WZ_FOLDER")"
tb_expect "unattended browse button enabled" 0 "$(wz_enabled "$WZ_BROWSE")"
no_buttons "directory page"
refused_by_itself "Bad folder" folder

# 3. A restart due: the unattended run installs, asks nothing, restarts
#    nothing and ends by itself after the finish page's timer.
exe=$(wz_package auto_restart 'NeededRestartNT = Y' 'NeededRestart95 = Y' 'Item01 = T|Readme.txt')
tb_start_code setup "$exe /A"
wz_wait_page "$WZ_DETAILS_BUTTON"   # left 1,555 ms later: too soon to read every control on a busy machine
TB_ROBOT_WAIT_MS=10000 wz_gone
TB_ROBOT_DIAG=0 TB_ROBOT_WAIT_MS=500 tb_robot msgbox "$WZ_CAPTION" >/dev/null 2>&1 && tb_fail "a question was shown"
tb_wait_code setup
tb_expect "exit code of an unattended install with a restart due" 3010 "$TB_CODE"
[ -f "$(tb_unix_path 'C:\Program Files\Wizard Test\Readme.txt')" ] || tb_fail "the unattended run installed nothing"
echo "unattended install with a restart due: no question, no restart, exit 3010"
