#!/usr/bin/env bash
# undo_rollback.sh nt|98 -- a roll-back puts back what was there, byte for
# byte, the installed copy's log, registration and settings included.
#
#   failed_upgrade      version 2 over version 1 with the last file held
#                       open: "MsgErrCopyFile", the roll-back, exit 7, the
#                       installed copy as it was; once the file is released
#                       the same upgrade succeeds
#   cancelled_reinstall the same package again, cancelled on its finish
#                       page: exit 7, the first installation (files, ini
#                       file, settings key with the user's own value,
#                       registration) unchanged; and a re-install that fails
#   restart_undone      the installed C file in use (its replacement left for
#                       the restart), then a later file held: the roll-back
#                       takes the replacement back (no pending rename, no
#                       WININIT.INI line, no temporary): nothing is replaced
#                       at the restart
#   log_disk_full       the target drive fills while the log is written:
#                       "MsgErrCopyFile" naming the log, exit 7, nothing
#                       registered, nothing of the product left
set -u
platform=${1:?usage: undo_rollback.sh nt|98}
here=$(dirname "${BASH_SOURCE[0]}")
source "$here/../testbed.sh"
source "$here/wizard_lib.sh"
source "$here/engine_lib.sh"
source "$here/uninstall_lib.sh"
source "$here/matrix_lib.sh"
source "$here/undo_lib.sh"
mx_begin "undo_rollback_$platform" "$platform"
LARGE="$MX_TARGET\\Data\\Large.bin"

DISK=$TB_LOG/disk
cleanup() {
    mountpoint -q "$DISK" && umount "$DISK"
    return 0
}
trap 'rc=$?; cleanup; (exit $rc); tb_on_exit' EXIT

rolled_back() {
    wz_expect_message "$1: after the roll-back" "Cancelled and undone" information
    wz_answer OK
    wz_gone
    tb_wait setup
    tb_expect "$1: exit code" "$WZ_EXIT_ROLLED_BACK" "$?"
    tb_expect "$1: no journal left" "" "$(ud_journals)"
}

install_first() {
    local exe
    exe=$(mx_package first) || tb_fail "no package"
    tb_start setup "$exe" /A
    tb_wait setup
    tb_expect "first installation: exit code" 0 "$?"
}

failed_upgrade() {
    local exe
    install_first
    MX_VERSION=2
    exe=$(mx_package upgrade 'Upgrade = Y Prog.exe') || tb_fail "upgrade: no package"
    MX_VERSION=1
    mx_sources   # the first version's sources again, for the checks below
    ud_state upgrade
    mx_hold holder "$LARGE"
    tb_start setup "$exe" /A
    wz_expect_message "upgrade, a file held open" "Cannot write $LARGE" information
    wz_answer OK
    rolled_back "failed upgrade"
    mx_release holder
    ud_expect_state "after the failed upgrade" upgrade
    mx_expect_installed "after the failed upgrade"

    # Released, the same upgrade goes through.
    MX_VERSION=2
    mx_sources
    tb_start setup "$exe" /A
    tb_wait setup
    tb_expect "upgrade once the file is released: exit code" 0 "$?"
    # The log carries the folders the first installation made; its own log went.
    MX_NEW_DIRS='' MX_DRIVER_LETTER=n \
        MX_CARRIED=$(printf '%s\n' "D=$MX_TARGET" "D=$MX_TARGET\\Docs" "D=$(mx_programs)\\Matrix Product" \
            "D=$MX_TARGET\\Data") \
        mx_expect_installed "upgrade once the file is released" "$MX_TARGET\\Unsu01.su"
    en_absent "upgrade: the first log file, carried into the upgrade's" "$MX_TARGET\\Unsu.su"
    tb_expect "upgrade: no journal left" "" "$(ud_journals)"
    [ -z "$(cd "$(tb_unix_path "$MX_TARGET")" && find . -name '*.su~*')" ] || tb_fail "upgrade: a kept copy stayed"
    MX_VERSION=1
    mx_sources
}

cancelled_reinstall() {
    local exe
    tb_new_prefix "$platform"
    install_first
    # The user's own value in the product's settings key.
    tb_wine reg add 'HKCU\Software\MatrixProduct' /v Colour /d blue /f >/dev/null || tb_fail "no value added"
    ud_state reinstall
    exe=$(mx_package again) || tb_fail "re-install: no package"
    tb_start setup "$exe"
    mx_hand_install
    wz_robot click "#$WZ_CANCEL" >/dev/null || tb_fail "cannot press Cancel on the finish page"
    wz_expect_message "re-install: cancel on the finish page" "Cancel $MX_TITLE?" question 7
    wz_answer '&Yes'
    rolled_back "cancelled re-install"
    ud_expect_state "after the cancelled re-install" reinstall
    tb_expect "the settings key keeps the user's value" blue "$(tb_reg_query 'HKCU\Software\MatrixProduct' Colour)"

    # A re-install that fails on its last file.
    mx_hold holder "$LARGE"
    tb_start setup "$exe" /A
    wz_expect_message "re-install, a file held open" "Cannot write $LARGE" information
    wz_answer OK
    rolled_back "failed re-install"
    mx_release holder
    ud_expect_state "after the failed re-install" reinstall
}

restart_undone() {
    local exe dll="$MX_SYS\\MxHelp.dll"
    tb_new_prefix "$platform"
    exe=$(mx_package restart) || tb_fail "restart: no package"
    printf 'an older helper\r\n' >"$(tb_unix_path "$dll")"
    touch -d '2001-01-01 00:00:00 UTC' "$(tb_unix_path "$dll")"
    mkdir -p "$(tb_unix_path "$MX_TARGET\\Data")"
    printf 'a file in the way\r\n' >"$(tb_unix_path "$LARGE")"
    touch -d '2001-01-01 00:00:00 UTC' "$(tb_unix_path "$LARGE")"
    ud_state restart
    mx_hold helper "$dll"
    mx_hold holder "$LARGE"
    tb_start setup "$exe" /A
    wz_expect_message "C file in use, then a file held open" "Cannot write $LARGE" information
    wz_answer OK
    rolled_back "replacement at the restart taken back"
    mx_release holder
    mx_release helper
    ud_expect_state "after the roll-back of a replacement at the restart" restart
    if mx_is_nt; then
        tb_expect "no rename left for the restart" "" \
            "$(tb_reg_query "$MX_RENAMES_KEY" PendingFileRenameOperations | grep -i MxHelp)"
    else
        [ -f "$(tb_unix_path 'C:\windows\WININIT.INI')" ] &&
            grep -qi MxHelp "$(tb_unix_path 'C:\windows\WININIT.INI')" && tb_fail "WININIT.INI still replaces MxHelp.dll"
    fi
    # The restart replaces nothing.
    mx_restart_session
    en_same_file "after the restart" "$dll" /dev/stdin <<<"$(printf 'an older helper\r')"
}

# Fill drive M: so that every file fits and the log does not.
log_disk_full() {
    local exe free filler pages
    tb_new_prefix "$platform"
    mkdir -p "$DISK"
    if ! mount -t tmpfs -o size=4m undo-disk "$DISK" 2>"$TB_LOG/mount.err"; then
        echo "note: no small file system could be mounted here ($(cat "$TB_LOG/mount.err")); full disk not tried"
        return 0
    fi
    tb_map_drive m "$DISK"
    exe=$(mx_package full) || tb_fail "full disk: no package"
    # The files the target drive takes: Prog.exe, ReadMe.txt and Large.bin
    # (64 KiB), one page each but Large.bin's 16.
    pages=18
    free=$(df -B1 --output=avail "$DISK" | tail -1)
    filler=$((free - pages * 4096))
    head -c "$filler" /dev/zero >"$DISK/filler" || tb_fail "cannot fill drive M:"
    ud_state full_disk
    tb_start setup "$exe"
    wz_wait_page "$WZ_EXPLANATION"
    mx_next "welcome page"
    wz_wait_page "$WZ_FOLDER"
    tb_expect "folder typed" 'M:\' "$(wz_robot settext "$WZ_FOLDER" 'M:\' | tb_value text)"
    mx_next "directory page (M:)"
    wz_expect_message "the log does not fit" 'Cannot write M:\Unsu.su' information
    wz_answer OK
    rolled_back "log on a full disk"
    ud_expect_state "log on a full disk" full_disk
    tb_reg_query "$MX_UNINSTALL_KEY" >/dev/null && tb_fail "log on a full disk: the product was registered"
    tb_expect "log on a full disk: drive M:" "filler" "$(ls -A "$DISK")"
    umount "$DISK"
}

failed_upgrade
cancelled_reinstall
restart_undone
log_disk_full
rm -rf "$TB_LOG/packages"
echo "roll-backs on $platform: a failed upgrade, a cancelled and a failed re-install, a full disk at the log"
