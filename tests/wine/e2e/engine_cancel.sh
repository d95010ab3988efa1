#!/usr/bin/env bash
# engine_cancel.sh nt|98 -- Cancel while the files are being copied.
#
# The package carries 40 MB of random bytes, so the copy takes long
# enough for the robot to press Cancel on the copy page.  The click only
# asks the running extraction to stop; its next read asks "MsgQueryCancel"
# (No the default) while the copy is unfinished.  No: the copy goes on and
# completes, Finish ends with exit 0 and every file is there.  Yes: nothing
# more is copied, the roll-back removes the files and the folder made so
# far, "MsgCancelling" is shown and the run ends with exit 7.
set -u
platform=${1:?usage: engine_cancel.sh nt|98}
source "$(dirname "${BASH_SOURCE[0]}")/../testbed.sh"
source "$(dirname "${BASH_SOURCE[0]}")/wizard_lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/engine_lib.sh"
tb_begin "engine_cancel_$platform"
target='C:\Program Files\Wizard Test'
src=$TB_LOG/packages/src
mkdir -p "$src/T"
head -c 40000000 /dev/urandom >"$src/T/big.bin"

# Start the wizard, go to the copy page and press Cancel as soon as the
# copy is under way: the robot that watches for it runs before the copy
# page shows, so that its own start is not taken from the copy's time.
cancel_while_copying() {
    tb_start setup "$exe"
    wz_wait_page "$WZ_EXPLANATION"
    wz_robot click '#12324' >/dev/null || tb_fail "cannot press Next on the welcome page"
    wz_wait_page "$WZ_FOLDER"
    wz_watch_start "$TB_LOG/cancel-watch.out" clickchanged "$WZ_PERCENT" 0% '#2'
    wz_robot click '#12324' >/dev/null || tb_fail "cannot press Next on the directory page"
    wz_watch_wait || tb_fail "cannot press Cancel on the copy page"
    wz_expect_message "cancel question during copying" "Cancel $WZ_TITLE?" question 7
    [ "$(wz_text "$WZ_PERCENT")" != 100% ] || tb_fail "the question came after the copy had ended"
    [ "$(wz_enabled $WZ_NEXT)" = 0 ] || tb_fail "Next is enabled while copying"
}

# Answered No: the installation goes on.
items=('Item01 = T|Readme.txt' 'Item02 = T|big.bin' 'Item03 = T|after.txt, src=T/Readme.txt')
tb_new_prefix "$platform"
exe=$(wz_package cancel "${items[@]}")
cancel_while_copying
wz_answer '&No'
wz_expect_enabled "copy page done: Next" $WZ_NEXT 1
tb_expect "copy page: percentage" "100%" "$(wz_text "$WZ_PERCENT")"
wz_robot click '#12324' >/dev/null || tb_fail "cannot press Next on the copy page"
wz_wait_page "$WZ_DETAILS_BUTTON"
wz_expect_enabled "finish: Finish" $WZ_FINISH 1
wz_robot click "#$WZ_FINISH" >/dev/null || tb_fail "cannot press Finish"
wz_gone
tb_wait setup
tb_expect "exit code after No" "$WZ_EXIT_DONE" "$?"
en_same_file "cancel answered No" "$target\\big.bin" "$src/T/big.bin"
en_same_file "cancel answered No" "$target\\after.txt" "$src/T/Readme.txt"

# Answered Yes: everything rolled back.
tb_new_prefix "$platform"
exe=$(wz_package cancel "${items[@]}")
cancel_while_copying
wz_answer '&Yes'
wz_expect_message "after the roll-back" "Cancelled and undone" information
wz_answer OK
wz_gone
tb_wait setup
tb_expect "exit code after Yes" "$WZ_EXIT_ROLLED_BACK" "$?"
en_absent "cancel answered Yes" "$target\\Readme.txt" "$target\\big.bin" "$target\\after.txt" "$target"
echo "cancel during copying on $platform: No goes on to the end, Yes rolls everything back"
