#!/usr/bin/env bash
# matrix_install.sh nt|98|win10 -- the scenario matrix: installations that
# succeed, and the plain uninstall.
#
#   fresh_by_hand   every page by hand: files with the package's time, the
#                   shortcut, registry values, the driver of the platform,
#                   the uninstaller and its log, exit 0; then the plain
#                   uninstall, after which the system is as before but for
#                   what an uninstall keeps (Unsu.exe, the C file, the S/Q
#                   file, the driver service)
#   unattended      "/A": the same installation without a person, exit 0
#   upgrade         version 2 ("Upgrade") over the installed copy: no
#                   directory page, the installed folder taken, every file
#                   replaced (the older C file too), the second log file
#                   Unsu01.su registered, no new folder or driver recorded
#                   but the first log's folders carried into it, the
#                   first log file gone
#   side_by_side    a second product beside the first: both registered,
#                   uninstalling the second leaves the first as it was
set -u
platform=${1:?usage: matrix_install.sh nt|98|win10}
here=$(dirname "${BASH_SOURCE[0]}")
source "$here/../testbed.sh"
source "$here/wizard_lib.sh"
source "$here/engine_lib.sh"
source "$here/uninstall_lib.sh"
source "$here/matrix_lib.sh"
mx_begin "matrix_install_$platform" "$platform"

# The plain uninstall through the registered command: confirm, finish, exit 0.
uninstall_plain() {
    mx_uninstall_start uninstall
    mx_uninstall_box "confirmation" 'Remove Matrix Product and all of its parts?' question "$UN_YESNO_NO" 7
    mx_uninstall_answer "confirmation" '&Yes'
    mx_uninstall_box "finish message" 'Matrix Product has been removed.' information "$UN_OK" 1
    mx_uninstall_answer "finish message" OK
    un_end uninstall 0
}

# What a plain uninstall leaves of an installation: the uninstaller
# program, the version-compared C file, the platform's S or Q file and
# (on NT) the driver service with its values.
KEPT_BY_UNINSTALL=('^file \./windows/Unsu\.exe ' '^file \./windows/system32/MxHelp\.dll '
    '^file \./windows/system32/MXVXD\.VXD ' '^file \./windows/system32/drivers/mxdrv\.sys '
    "${MX_KEPT_SERVICE[@]}")

fresh_by_hand() {
    local exe
    exe=$(mx_package fresh) || tb_fail "fresh: no package"
    mx_snapshot fresh
    tb_start setup "$exe"
    mx_hand_install
    tb_expect "finish page text" "Done." "$(wz_text "$WZ_EXPLANATION")"
    mx_finish setup 0
    mx_expect_installed "fresh install by hand"
    uninstall_plain
    mx_expect_snapshot "after the plain uninstall" fresh "${KEPT_BY_UNINSTALL[@]}"
    en_absent "after the plain uninstall" "$MX_TARGET"
}

unattended() {
    local exe
    tb_new_prefix "$platform"
    exe=$(mx_package fresh) || tb_fail "unattended: no package"
    tb_start setup "$exe" /A
    tb_wait setup
    tb_expect "unattended install: exit code" 0 "$?"
    mx_expect_installed "unattended install"
}

# Runs on the installation the unattended scenario left.
upgrade() {
    local exe
    mx_snapshot upgrade
    MX_VERSION=2
    exe=$(mx_package upgrade 'Upgrade = Y Prog.exe') || tb_fail "upgrade: no package"
    tb_start setup "$exe"
    wz_wait_page "$WZ_EXPLANATION"
    mx_next "upgrade: welcome page"
    wz_wait_page "$WZ_PERCENT"   # no directory page
    mx_next "upgrade: copy page (when done)"
    wz_wait_page "$WZ_DETAILS_BUTTON"
    mx_finish setup 0
    # No folder is new, and the driver service was there already; the log
    # carries the folders the first installation made, and that
    # installation's log is gone.
    MX_NEW_DIRS='' MX_DRIVER_LETTER=n MX_CARRIED=$(upgrade_carried) \
        mx_expect_installed "upgrade" "$MX_TARGET\\Unsu01.su"
    en_absent "upgrade: the first log file, carried into the upgrade's" "$MX_TARGET\\Unsu.su"
}

# The first installation's records an upgrade did not write: its folders.
upgrade_carried() {
    printf '%s\n' "D=$MX_TARGET" "D=$MX_TARGET\\Docs" "D=$(mx_programs)\\Matrix Product" "D=$MX_TARGET\\Data"
}

# A second product with its own folder and files, beside the first.
side_by_side() {
    local exe
    mkdir -p "$MX_SRC/T"
    echo "the second product" >"$MX_SRC/T/Second.txt"
    exe=$(wz_package second 'Title = Matrix Second' 'DirTarget = Matrix Second' 'Uninstaller = Y' \
        'NeededSpace =' 'UninstallConfirm = Remove \b?' 'UnistallFinish = \b is removed.' \
        'Item01 = T|Second.txt') || tb_fail "side by side: no package"
    touch -d "$MX_PACKAGE_TIME" "$(tb_unix_path "$exe")"
    mx_snapshot second
    tb_start second "$exe" /A
    tb_wait second
    tb_expect "second product: exit code" 0 "$?"
    en_same_file "second product" 'C:\Program Files\Matrix Second\Second.txt' "$MX_SRC/T/Second.txt"
    local key2='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\MatrixSecond'
    tb_expect "second product: DisplayName" 'Matrix Second' "$(tb_reg_query "$key2" DisplayName)"
    tb_expect "second product: UninstallString" "$MX_UNSU /U:C:\\Program Files\\Matrix Second\\Unsu.su" \
        "$(tb_reg_query "$key2" UninstallString)"
    tb_expect "first product still registered" "$MX_UNSU /U:$MX_TARGET\\Unsu01.su" \
        "$(tb_reg_query "$MX_UNINSTALL_KEY" UninstallString)"
    tb_start uninstall2 cmd /c "$(tb_reg_query "$key2" UninstallString)"
    UN_CAPTION='Remove Matrix Second' un_box "second: confirmation" 'Remove Matrix Second?' question "$UN_YESNO_NO" 7
    UN_CAPTION='Remove Matrix Second' un_answer "second: confirmation" '&Yes'
    UN_CAPTION='Remove Matrix Second' un_box "second: finish" 'Matrix Second is removed.' information "$UN_OK" 1
    UN_CAPTION='Remove Matrix Second' un_answer "second: finish" OK
    un_end uninstall2 0
    # Unsu.exe was written again by the second product, with the same bytes and time.
    mx_expect_snapshot "after uninstalling the second product" second
    MX_NEW_DIRS='' MX_DRIVER_LETTER=n MX_VERSION=2 MX_CARRIED=$(upgrade_carried) \
        mx_expect_installed "the first product after the second's uninstall" "$MX_TARGET\\Unsu01.su"
}

fresh_by_hand
unattended
upgrade
side_by_side
echo "matrix install on $platform: by hand, unattended, upgrade, side by side, plain uninstall"
