#!/usr/bin/env bash
# wizard_preconditions.sh nt|98 -- the welcome page's checks on Next, in
# order, each refusal with its text and the page kept, and every Next
# running all of them again once the system is put right: the edition
# checks by "InstallLumo" (files in the System folder, a window titled
# DirectCD from a fixture, but not the installer's own banner and wizard),
# the upgrade check, and no check at all for another letter.
set -u
platform=${1:?usage: wizard_preconditions.sh nt|98}
source "$(dirname "${BASH_SOURCE[0]}")/../testbed.sh"
source "$(dirname "${BASH_SOURCE[0]}")/wizard_lib.sh"
tb_begin "wizard_preconditions_$platform"
tb_new_prefix "$platform"
system=$(tb_unix_path 'C:\windows\system32')
fixture=$(tb_put "$TESTBED_WIN32/msgbox_fixture.exe")
directcd='Easy dIrEcTcD Helper'

product_files() {   # product_files [reader]: the drivers, and Lumo.exe unless "reader"
    mkdir -p "$system/IoSubSys"
    echo udf >"$system/ZrUDF.vxd"
    echo io >"$system/IoSubSys/ZrLumo.vxd"
    if [ "${1:-}" = reader ]; then rm -f "$system/Lumo.exe"; else echo lumo >"$system/Lumo.exe"; fi
}
no_product_files() { rm -rf "$system/Lumo.exe" "$system/ZrUDF.vxd" "$system/IoSubSys"; }

# Press Next and expect the refusal TEXT; the welcome page stays.
refused_with() {
    wz_expect_enabled "Next before '$1'" $WZ_NEXT 1
    wz_robot click '#12324' >/dev/null || tb_fail "cannot press Next"
    wz_expect_message "refusal" "$1" information 1
    wz_answer OK
    tb_expect "the welcome page stays after '$1'" "Welcome to $WZ_TITLE." "$(wz_text "$WZ_EXPLANATION")"
}
passes_to_directory_page() {
    wz_robot click '#12324' >/dev/null || tb_fail "cannot press Next"
    wz_wait_page "$WZ_FOLDER"
}
cancel_run() {
    wz_robot click '#2' >/dev/null || tb_fail "cannot press Cancel"
    if [ "${1:-}" = asks ]; then wz_message >/dev/null; wz_answer '&Yes'; fi
    wz_gone
    tb_wait setup
    tb_expect "exit code after the refusals" "$WZ_EXIT_DECLINED" "$?"
}

# "InstallLumo" R: the reader edition, refused over the full product.
tb_start setup "$(wz_package reader 'InstallLumo = r')"
wz_wait_page "$WZ_EXPLANATION"
product_files
refused_with "No reader edition over the product"
product_files reader   # only the two drivers: the reader edition may go on
passes_to_directory_page
cancel_run asks
echo "InstallLumo r: refused over the product, passed over the drivers alone"

# "InstallLumo" Y: the product.
tb_start setup "$(wz_package product 'InstallLumo = Y')"
wz_wait_page "$WZ_EXPLANATION"
tb_start directcd "$fixture" "$directcd" "Another vendor's tool"
tb_robot wait '#32770' "$directcd" >/dev/null || tb_fail "the DirectCD fixture did not show"
product_files reader
if [ "$platform" = nt ]; then
    refused_with "Not on NT"   # before the DirectCD window and the drivers
    no_product_files
    refused_with "Not on NT"
    cancel_run
else
    refused_with "DirectCD is running"   # before the drivers
    tb_robot "${WZ_B[@]}" click '#32770' "$directcd" OK >/dev/null || tb_fail "cannot close the fixture"
    tb_wait directcd
    refused_with "No product over the reader edition"
    product_files
    passes_to_directory_page
    cancel_run asks
fi
[ "$platform" = nt ] && { tb_robot "${WZ_B[@]}" click '#32770' "$directcd" OK >/dev/null; tb_wait directcd; }
echo "InstallLumo Y: the $platform order of refusals"

# The installer's own banner and wizard are no DirectCD window, whatever
# the banner says.
if [ "$platform" = 98 ]; then
    WZ_CAPTION='Companion for DirectCD'
    tb_start setup "$(wz_package own_title 'InstallLumo = Y' "Banner = $WZ_CAPTION")"
    wz_wait_page "$WZ_EXPLANATION"
    passes_to_directory_page
    cancel_run asks
    WZ_CAPTION="$WZ_TITLE Setup"
    echo "InstallLumo Y: a banner naming DirectCD is not another vendor's window"
fi

# Another letter: no edition check, whatever is installed.
product_files reader
tb_start setup "$(wz_package other 'InstallLumo = X')"
wz_wait_page "$WZ_EXPLANATION"
passes_to_directory_page
cancel_run asks
no_product_files

# "Upgrade" with nothing installed: refused every time, and no directory page.
tb_start setup "$(wz_package upgrade 'Upgrade = Y Readme.txt' 'Item01 = T|Readme.txt')"
wz_wait_page "$WZ_EXPLANATION"
refused_with "Not installed"
refused_with "Not installed"
cancel_run
echo "Upgrade without an installed copy: refused at each Next"
