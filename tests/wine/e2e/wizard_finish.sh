#!/usr/bin/env bash
# wizard_finish.sh nt|98 -- the finish page by hand: its texts and
# buttons, the details button toggling the list and the picture, and with
# a restart due the question on Finish: Cancel stays (and a second Finish
# asks again), No ends the program without restarting.
set -u
platform=${1:?usage: wizard_finish.sh nt|98}
source "$(dirname "${BASH_SOURCE[0]}")/../testbed.sh"
source "$(dirname "${BASH_SOURCE[0]}")/wizard_lib.sh"
tb_begin "wizard_finish_$platform"
tb_new_prefix "$platform"

# The visible flag of control ID on the page in view (hidden pages keep
# controls of the same ids).
visible() {
    wz_robot dump | LC_ALL=C awk -v id="$1" '
        / class=#32770 visible=1 / { split($2, h, "="); page = h[2] }
        page != "" && index($0, " parent=" page " id=" id " ") { sub(/.* visible=/, ""); print substr($0, 1, 1); exit }'
}

exe=$(wz_package finish 'NeededRestartNT = Y' 'NeededRestart95 = Y' 'Item01 = T|Readme.txt')
tb_start_code setup "$exe"
wz_to_copy_page
wz_expect_enabled "copy page, when done: Next" $WZ_NEXT 1
wz_robot click '#12324' >/dev/null || tb_fail "cannot press Next on the copy page"
wz_wait_page "$WZ_DETAILS_BUTTON"
tb_expect "finish text" "Done." "$(wz_text "$WZ_EXPLANATION")"
tb_expect "finish status" "Status 4" "$(wz_text "$WZ_STATUS")"
tb_expect "details button" "Details >>" "$(wz_text "$WZ_DETAILS_BUTTON")"
wz_expect_enabled "finish: Back" $WZ_BACK 1
wz_expect_enabled "finish: Finish" $WZ_FINISH 1
tb_expect "details hidden at first" 0 "$(visible $WZ_DETAILS)"
tb_expect "picture shown at first" 1 "$(visible $WZ_PICTURE)"
tb_screenshot page_finish >/dev/null

# The details button, twice.
wz_robot click "#$WZ_DETAILS_BUTTON" >/dev/null || tb_fail "cannot press the details button"
tb_expect "details button, details shown" "<< Details" "$(wz_text "$WZ_DETAILS_BUTTON")"
tb_expect "details shown" 1 "$(visible $WZ_DETAILS)"
tb_expect "picture hidden" 0 "$(visible $WZ_PICTURE)"
tb_expect "explanation hidden" 0 "$(visible $WZ_EXPLANATION)"
tb_screenshot finish_details >/dev/null
wz_robot click "#$WZ_DETAILS_BUTTON" >/dev/null || tb_fail "cannot press the details button again"
tb_expect "details button, details hidden" "Details >>" "$(wz_text "$WZ_DETAILS_BUTTON")"
tb_expect "details hidden again" 0 "$(visible $WZ_DETAILS)"
tb_expect "picture back" 1 "$(visible $WZ_PICTURE)"
tb_expect "explanation back" 1 "$(visible $WZ_EXPLANATION)"

# Finish with a restart due: Cancel stays, No ends without a restart.
wz_robot click '#12325' >/dev/null || tb_fail "cannot press Finish"
wz_expect_message "restart question" "Restart now?" question 6
wz_answer Cancel
tb_expect "Cancel keeps the finish page" "Status 4" "$(wz_text "$WZ_STATUS")"
wz_robot click '#12325' >/dev/null || tb_fail "cannot press Finish again"
wz_expect_message "restart question again" "Restart now?" question 6
wz_answer '&No'
wz_gone
tb_wait_code setup
tb_expect "exit code after Finish without a restart (done, restart required)" 3010 "$TB_CODE"
echo "finish page on $platform: texts, details toggle, restart question Cancel then No"
