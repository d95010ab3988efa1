#!/usr/bin/env bash
# matrix_cancel.sh nt|98|win10 -- the scenario matrix: Cancel at each page
# and at several points of the copy sequence.  After each the system is
# compared with a snapshot taken before the run: exactly as before (a
# roll-back undoes every change of the run, the version-compared system
# file, the uninstaller program and the driver service included).
#
#   welcome        no question before the directory page was seen; exit 5
#   directory      the question: No stays on the page, Yes ends; exit 5
#   copy_start     pressed as the copy page shows: the first read asks;
#                  Yes rolls back (the target folder too), "MsgCancelling",
#                  exit 7
#   copy_middle    pressed while the large file is half copied: Yes rolls
#                  back, its part-written file included; exit 7
#   finish         the question in the middle answered No: the copy goes on
#                  to the end; then Cancel on the finish page, Yes: the whole
#                  installation rolled back, its log file included; exit 7
set -u
platform=${1:?usage: matrix_cancel.sh nt|98|win10}
here=$(dirname "${BASH_SOURCE[0]}")
source "$here/../testbed.sh"
source "$here/wizard_lib.sh"
source "$here/engine_lib.sh"
source "$here/uninstall_lib.sh"
source "$here/matrix_lib.sh"
mx_begin "matrix_cancel_$platform" "$platform"
# Large enough that the copy of this one file takes some 0.2 s or more.
mx_big_file 48000000
exe=$(mx_package cancel) || tb_fail "no package"

# A roll-back never removes a version-compared system file (C): it may have
# replaced an older copy that other programs use, and that copy is gone.

cancel_question() {
    wz_expect_message "$1: cancel question" "Cancel $MX_TITLE?" question 7
}
rolled_back() {
    wz_expect_message "$1: after the roll-back" "Cancelled and undone" information
    wz_answer OK
    wz_gone
    tb_wait setup
    tb_expect "$1: exit code" "$WZ_EXIT_ROLLED_BACK" "$?"
}
to_copy_page() {
    tb_start setup "$exe"
    wz_wait_page "$WZ_EXPLANATION"
    mx_next "$1: welcome page"
    wz_wait_page "$WZ_FOLDER"
    [ "${2:-}" = watch ] && wz_watch_start "$TB_LOG/$1-watch.out" clickchanged "$WZ_PERCENT" 0% "#$WZ_CANCEL"
    mx_next "$1: directory page"
    wz_wait_page "$WZ_PERCENT"
}
# Press Cancel as soon as the percentage leaves 0%: the copy is under way
# but not done (the large file is the bulk of it).  One robot run watches
# and clicks, started before the copy page (to_copy_page NAME watch): the
# copy of the large file takes only some 0.2 s, less than a robot's start
# on a busy machine.
cancel_in_the_middle() {
    local out percent
    wz_watch_wait || tb_fail "$1: cannot press Cancel while copying"
    out=$(cat "$TB_LOG/$1-watch.out")
    percent=$(printf '%s\n' "$out" | tb_value text)
    [ "$percent" != 100% ] || tb_fail "$1: the copy ended before Cancel could be pressed"
    cancel_question "$1"
    percent=$(wz_text "$WZ_PERCENT")
    [ "$percent" != 100% ] || tb_fail "$1: the question came after the copy had ended"
    echo "$1: asked at $percent"
}

welcome() {
    mx_snapshot welcome
    tb_start setup "$exe"
    wz_wait_page "$WZ_EXPLANATION"
    wz_expect_enabled "welcome: Cancel" "$WZ_CANCEL" 1
    wz_robot click "#$WZ_CANCEL" >/dev/null || tb_fail "welcome: cannot press Cancel"
    wz_gone
    tb_wait setup
    tb_expect "welcome: exit code" "$WZ_EXIT_DECLINED" "$?"
    mx_expect_snapshot "cancel on the welcome page" welcome
}

directory() {
    mx_snapshot directory
    tb_start setup "$exe"
    wz_wait_page "$WZ_EXPLANATION"
    mx_next "directory: welcome page"
    wz_wait_page "$WZ_FOLDER"
    wz_robot click "#$WZ_CANCEL" >/dev/null || tb_fail "directory: cannot press Cancel"
    cancel_question directory
    wz_answer '&No'
    tb_expect "directory: No keeps the page" "$MX_TARGET" "$(wz_text "$WZ_FOLDER")"
    wz_robot click "#$WZ_CANCEL" >/dev/null || tb_fail "directory: cannot press Cancel again"
    cancel_question directory
    wz_answer '&Yes'
    wz_gone
    tb_wait setup
    tb_expect "directory: exit code" "$WZ_EXIT_DECLINED" "$?"
    mx_expect_snapshot "cancel on the directory page" directory
}

copy_start() {
    mx_snapshot copy_start
    to_copy_page copy_start
    wz_robot click "#$WZ_CANCEL" >/dev/null || tb_fail "copy_start: cannot press Cancel"
    cancel_question copy_start
    echo "copy_start: asked at $(wz_text "$WZ_PERCENT")"
    wz_answer '&Yes'
    rolled_back copy_start
    # On a busy machine the click may reach the page after the first items.
    mx_expect_snapshot "cancel as the copy starts" copy_start
}

copy_middle() {
    mx_snapshot copy_middle
    to_copy_page copy_middle watch
    cancel_in_the_middle copy_middle
    wz_answer '&Yes'
    rolled_back copy_middle
    mx_expect_snapshot "cancel in the middle of the large file" copy_middle
}

finish() {
    mx_snapshot finish
    to_copy_page finish watch
    cancel_in_the_middle finish
    wz_answer '&No'
    mx_next "finish: copy page (when done)"
    wz_wait_page "$WZ_DETAILS_BUTTON"
    mx_expect_installed "finish: before its Cancel"
    wz_robot click "#$WZ_CANCEL" >/dev/null || tb_fail "finish: cannot press Cancel"
    cancel_question finish
    wz_answer '&Yes'
    rolled_back finish
    en_absent "finish: the log file" "$MX_TARGET\\Unsu.su"
    mx_expect_snapshot "cancel on the finish page" finish
}

welcome
directory
copy_start
copy_middle
finish
rm -rf "$TB_LOG/packages"   # 100 MB of package and source
echo "matrix cancel on $platform: welcome, directory, copy start and middle, finish"
