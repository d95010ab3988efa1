#!/usr/bin/env bash
# guide_pictures.sh nt|98 -- the starter project that supack new writes,
# built as it stands, shows the banner and the wizard's pages with its own
# texts; the screenshots are kept as guide-NAME.png in the log folder, where
# scripts/update-guide-images.sh takes the packager's guide's pictures from.
# The run is cancelled on the directory page, before anything is changed.
set -u
platform=${1:?usage: guide_pictures.sh nt|98}
source "$(dirname "${BASH_SOURCE[0]}")/../testbed.sh"
source "$(dirname "${BASH_SOURCE[0]}")/wizard_lib.sh"
tb_begin "guide_pictures_$platform"
tb_new_prefix "$platform"
WZ_CAPTION='My Product Setup'   # the starter's Banner, "\b Setup"

"$WZ_SUPACK" new "$TB_LOG/starter" >/dev/null || tb_fail "supack new failed"
"$WZ_SUPACK" build "$TB_LOG/starter/setup.script" -o "$TB_LOG/MyProductSetup.exe" --quiet ||
    tb_fail "the starter project does not build"
exe=$(tb_put "$TB_LOG/MyProductSetup.exe" 'C:\Install')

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
tb_expect "welcome page status" "Click Next to go on, or Cancel to leave Setup." "$(wz_text "$WZ_STATUS")"
picture banner
picture welcome "$rect"

wz_robot psbtn next >/dev/null || tb_fail "cannot press Next on the welcome page"
wz_wait_page "$WZ_FOLDER"
folder=$(wz_text "$WZ_FOLDER")
[[ $folder == *'\My Product' ]] || tb_fail "the directory page offers [$folder], not the Program Files folder's My Product"
tb_expect "directory page status" "Click Next to start copying." "$(wz_text "$WZ_STATUS")"
picture directory "$rect"

wz_robot psbtn cancel >/dev/null || tb_fail "cannot press Cancel on the directory page"
wz_expect_message "the cancel question" "Do you really want to cancel the installation?" question 7
wz_answer '&Yes'
tb_wait setup
tb_expect "exit code after a cancel before copying" "$WZ_EXIT_DECLINED" "$?"
echo "the starter project showed its banner, welcome and directory pages; pictures in $TB_LOG"
