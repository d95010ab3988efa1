#!/usr/bin/env bash
# guide_pictures.sh nt|98 -- the starter project that supack new writes,
# built as it stands, shows the banner and the wizard's pages with its own
# texts; the screenshots are kept as guide-NAME.png in the log folder, where
# scripts/update-guide-images.sh takes the packager's guide's pictures from.
# The run goes on with Next through the copy page and the finish page, shows
# the details list and finishes; then the installation is checked (the
# starter's files, shortcut, Registry value, registration and log) with the
# exit code 0.  The pictures are of the shared display, so ctest runs this
# test alone, and each page is taken once its buttons are enabled.
set -u
platform=${1:?usage: guide_pictures.sh nt|98}
source "$(dirname "${BASH_SOURCE[0]}")/../testbed.sh"
source "$(dirname "${BASH_SOURCE[0]}")/wizard_lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/registration_lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/roundtrip_lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/starter_lib.sh"
tb_begin "guide_pictures_$platform"
tb_new_prefix "$platform"
WZ_CAPTION='My Product Setup'   # the starter's Banner, "\b Setup"

st_package "$TB_LOG"
exe=$(rg_put_package 'C:\Install')

# Take a picture of the wizard (PAGE) or the whole screen (banner) once its
# texts have been posted and painted.
picture() {
    local name=$1 rect=${2:-} png
    sleep 0.5
    png=$(tb_screenshot "guide-$name" "$rect")
    [ -s "$png" ] || tb_fail "no screenshot $png"
}

tb_start setup "$exe"
wizard=$(wz_robot wait) || tb_fail "the starter shows no wizard"
rect=$(tb_value rect <<<"$wizard")
wz_wait_page "$WZ_EXPLANATION"
wz_expect_enabled "welcome page: Next" $WZ_NEXT 1
tb_expect "welcome page status" "Click Next to go on, or Cancel to leave Setup." "$(wz_text "$WZ_STATUS")"
picture banner
picture welcome "$rect"

wz_robot psbtn next >/dev/null || tb_fail "cannot press Next on the welcome page"
wz_wait_page "$WZ_FOLDER"
wz_expect_enabled "directory page: Next" $WZ_NEXT 1
folder=$(wz_text "$WZ_FOLDER")
[[ $folder == *'\My Product' ]] || tb_fail "the directory page offers [$folder], not the Program Files folder's My Product"
tb_expect "directory page status" "Click Next to start copying." "$(wz_text "$WZ_STATUS")"
picture directory "$rect"

wz_robot psbtn next >/dev/null || tb_fail "cannot press Next on the directory page"
wz_wait_page "$WZ_PERCENT"
wz_expect_enabled "copy page, when done: Next" $WZ_NEXT 1
tb_expect "copy page status when done" "$(rt_text MsgStatus3a)" "$(wz_text "$WZ_STATUS")"
tb_expect "copy page percentage when done" "100%" "$(wz_text "$WZ_PERCENT")"
picture copy "$rect"

wz_robot psbtn next >/dev/null || tb_fail "cannot press Next on the copy page"
wz_wait_page "$WZ_DETAILS_BUTTON"
wz_expect_enabled "finish page: Finish" $WZ_FINISH 1
tb_expect "finish page explanation" "$(rt_text MsgExpl4)" "$(wz_text "$WZ_EXPLANATION")"
tb_expect "finish page status" "$(rt_text MsgStatus4)" "$(wz_text "$WZ_STATUS")"
picture finish "$rect"
wz_robot click "#$WZ_DETAILS_BUTTON" >/dev/null || tb_fail "cannot press the details button"
tb_expect "details button with the list shown" "$(rt_text MsgUndetailButt4)" "$(wz_text "$WZ_DETAILS_BUTTON")"
details=$(wz_text "$WZ_DETAILS")
picture finish-details "$rect"

wz_robot psbtn finish >/dev/null || tb_fail "cannot press Finish"
wz_gone
tb_wait setup
tb_expect "exit code of a finished installation" "$WZ_EXIT_DONE" "$?"
st_expect_installed "$platform"

# The details list: one line per log record, in the starter's own words.
declare -A detail_key=([D]=MsgDetail4d [F]=MsgDetail4f [P]=MsgDetail4s [R]=MsgDetail4r)
want=
for record in "${ST_RECORDS[@]}"; do
    letter=${record:0:1}
    if [ "$letter" = U ]; then
        line=$(rt_text MsgDetail4u)
        line=${line/"%s"/"${record:2}"}
        line=${line/"%s"/"$ST_TITLE"}
    else
        line=$(rt_text "${detail_key[$letter]}")
        line=${line/"%s"/"${record:2}"}
    fi
    want+="$line\\r\\n"
done
tb_expect "the finish page's details" "$want" "$details"
echo "the starter project showed its banner and every page and installed; pictures in $TB_LOG"
