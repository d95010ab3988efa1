#!/usr/bin/env bash
# wizard_banner.sh nt|98 -- the BannerWindow behind the wizard: for
# "BackColor" R and Y every row of the screen has the gradient's level in
# the selected channels (row 0 full, the middle row black); a lower-case
# letter gives a black banner; "N" shows no banner and centres the wizard
# on the screen.  The caption is drawn white over its grey shadow.  The
# screenshots stay in the test's log folder.
set -u
platform=${1:?usage: wizard_banner.sh nt|98}
source "$(dirname "${BASH_SOURCE[0]}")/../testbed.sh"
source "$(dirname "${BASH_SOURCE[0]}")/wizard_lib.sh"
tb_begin "wizard_banner_$platform"
tb_new_prefix "$platform"
column=1015   # right of the caption and of the wizard

for row in "R|r" "Yellow|rg" "red|" "N|none"; do
    IFS='|' read -r color channels <<<"$row"
    exe=$(wz_package "banner_$color" "BackColor = $color")
    tb_start setup "$exe"
    wizard=$(wz_robot wait) || tb_fail "$color: no wizard"
    wz_wait_page "$WZ_EXPLANATION"
    sleep 0.5   # the pages' buttons and texts are posted; let them paint
    png=$(tb_screenshot "banner_$color")
    read -r l t r b <<<"$(tb_value rect <<<"$wizard")"
    if [ "$channels" = none ]; then
        banner=$(tb_robot wait ZQSu "$WZ_CAPTION") || tb_fail "$color: no banner window"
        tb_expect "$color: the banner has no size" "0 0 0 0" "$(tb_value rect <<<"$banner")"
    else
        banner=$(tb_robot wait ZQSu "$WZ_CAPTION") || tb_fail "$color: no banner window"
        tb_expect "$color: the banner covers the screen" "0 0 1024 768" "$(tb_value rect <<<"$banner")"
        rows=$(wz_check_gradient "$png" $column "$channels")
        # The caption: white at its corner's glyphs, grey 4 pixels right and below.
        white=$(convert "$png" -crop 600x70+10+10 +repage -depth 8 -format '%[fx:maxima.r*255] %[fx:maxima.g*255] %[fx:maxima.b*255]' info:)
        tb_expect "$color: the caption holds white" "255 255 255" "$white"
        grey=$(convert "$png" -crop 600x70+10+10 +repage -depth 8 txt:- | grep -c '(127,127,127)')
        [ "$grey" -gt 50 ] || tb_fail "$color: no grey shadow under the caption ($grey pixels)"
        echo "$color: $rows rows match the gradient for channels '${channels:-none}'"
    fi
    # The wizard in the middle of the screen (the banner's rectangle or the screen itself).
    tb_expect "$color: wizard centred, left" $(((1024 - (r - l)) / 2)) "$l"
    tb_expect "$color: wizard centred, top" $(((768 - (b - t)) / 2)) "$t"
    wz_robot psbtn cancel >/dev/null || tb_fail "$color: cannot cancel"
    tb_wait setup
    tb_expect "$color: exit code after a cancel on the welcome page" "$WZ_EXIT_DECLINED" "$?"
done
