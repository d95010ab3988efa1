#!/usr/bin/env bash
# matrix_failures.sh nt|98|win10 -- the scenario matrix: runs that meet a
# fault, each compared with a snapshot of the system taken before it.
#
#   damaged         one byte changed, or the end cut off: the invalid-package
#                   message (error icon), exit 2, nothing changed
#   full_disk       a 4 MB file system mapped as drive M: and chosen on the
#                   directory page.  With "NeededSpace" above its room:
#                   "MsgNoSpace" naming M, "MsgCancelling", exit 6, nothing
#                   changed.  Without:
#                   the large file's write fails part way, "MsgErrCopyFile",
#                   the roll-back, exit 7, nothing left on either drive
#   locked_folder   a folder that takes no file: the directory page refuses
#                   it with "MsgBadDirName"; unattended with it as the
#                   default folder, the refusal closes by itself, exit 6
#   in_use_install  a plain item's destination held open: "MsgErrCopyFile",
#                   rolled back, exit 7, the held file untouched; a C item's
#                   destination held open: written beside it and replaced at
#                   the next session start (the restart), exit 0
#   in_use_uninstall a logged file held open: "UnistalErr2", exit 9, nothing
#                   removed
set -u
platform=${1:?usage: matrix_failures.sh nt|98|win10}
here=$(dirname "${BASH_SOURCE[0]}")
source "$here/../testbed.sh"
source "$here/wizard_lib.sh"
source "$here/engine_lib.sh"
source "$here/uninstall_lib.sh"
source "$here/registration_lib.sh"
source "$here/matrix_lib.sh"
mx_begin "matrix_failures_$platform" "$platform"
INVALID='The setup file is invalid, corrupted or a virus has modified it. The installer/uninstaller must abort.'
KEPT_C_FILE='^file \./windows/system32/MxHelp\.dll '

# The mounted file system and the immutable folders go whatever happens.
DISK=$TB_LOG/disk
cleanup() {
    rg_release_immutable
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
}

damaged() {
    local good bad exe size
    good=$(mx_package damaged) || tb_fail "damaged: no package"
    good=$(tb_unix_path "$good")
    mx_snapshot damaged
    size=$(stat -c %s "$good")
    for fault in byte end; do
        bad=$TB_LOG/packages/damaged-$fault.exe
        cp "$good" "$bad"
        if [ $fault = byte ]; then
            printf '\x5a' | dd of="$bad" bs=1 seek=$((size - 5000)) conv=notrunc status=none
        else
            truncate -s $((size - 1000)) "$bad"
        fi
        cmp -s "$good" "$bad" && tb_fail "damaged ($fault): the package did not change"
        exe=$(tb_put "$bad" 'C:\Install')
        tb_start setup "$exe"
        wz_expect_message "damaged ($fault)" "$INVALID" error
        wz_answer OK
        tb_wait setup
        tb_expect "damaged ($fault): exit code" 2 "$?"
    done
    mx_expect_snapshot "after the damaged packages" damaged
}

# Through the directory page to FOLDER; the copy page is in view after.
to_copy_page_in() {
    tb_start setup "$1"
    wz_wait_page "$WZ_EXPLANATION"
    mx_next "welcome page"
    wz_wait_page "$WZ_FOLDER"
    tb_expect "folder typed" "$2" "$(wz_robot settext "$WZ_FOLDER" "$2" | tb_value text)"
    mx_next "directory page ($2)"
}

full_disk() {
    local spaced exe
    mkdir -p "$DISK"
    if ! mount -t tmpfs -o size=4m matrix-disk "$DISK" 2>"$TB_LOG/mount.err"; then
        echo "note: no small file system could be mounted here ($(cat "$TB_LOG/mount.err")); full disk not tried"
        return 0
    fi
    tb_map_drive m "$DISK"
    mx_big_file 8000000
    spaced=$(mx_package spaced 'NeededSpace = 100000000') || tb_fail "full disk: no package"
    exe=$(mx_package full) || tb_fail "full disk: no package"
    mx_snapshot full_disk

    to_copy_page_in "$spaced" 'M:\'
    wz_expect_message "NeededSpace above the room" "No space on M:" information
    wz_answer OK
    # The copy page had started, so the close rolls back its (empty) log.
    wz_expect_message "NeededSpace above the room: then" "Cancelled and undone" information
    wz_answer OK
    wz_gone
    tb_wait setup
    tb_expect "NeededSpace above the room: exit code" "$WZ_EXIT_REFUSED" "$?"
    mx_expect_snapshot "NeededSpace above the room" full_disk
    tb_expect "NeededSpace above the room: drive M:" "" "$(ls -A "$DISK")"

    to_copy_page_in "$exe" 'M:\'
    wz_expect_message "disk full" 'Cannot write M:\Data\Large.bin' information
    wz_answer OK
    rolled_back "disk full"
    mx_expect_snapshot "disk full" full_disk "$KEPT_C_FILE"
    tb_expect "disk full: drive M: after the roll-back" "" "$(ls -A "$DISK")"
    umount "$DISK"
    mx_big_file 65536
}

locked_folder() {
    local exe locked='C:\Program Files\Locked'
    mkdir -p "$(tb_unix_path "$locked")"
    if ! rg_immutable "$(tb_unix_path "$locked")"; then
        echo "note: this file system has no immutable folders; the locked folder was not tried"
        return 0
    fi
    trap 'rc=$?; cleanup; (exit $rc); tb_on_exit' EXIT   # rg_immutable set its own
    exe=$(mx_package hand) || tb_fail "locked folder: no package"
    mx_snapshot locked
    tb_start setup "$exe"
    wz_wait_page "$WZ_EXPLANATION"
    mx_next "welcome page"
    wz_wait_page "$WZ_FOLDER"
    wz_robot settext "$WZ_FOLDER" "$locked" >/dev/null
    mx_next "directory page (locked)"
    wz_expect_message "locked folder by hand" "Bad folder" information
    wz_answer OK
    tb_expect "locked folder: the page stays" "$locked" "$(wz_text "$WZ_FOLDER")"
    wz_robot click "#$WZ_CANCEL" >/dev/null || tb_fail "locked folder: cannot press Cancel"
    wz_expect_message "locked folder: cancel" "Cancel $MX_TITLE?" question 7
    wz_answer '&Yes'
    wz_gone
    tb_wait setup
    tb_expect "locked folder by hand: exit code" "$WZ_EXIT_DECLINED" "$?"
    mx_expect_snapshot "locked folder by hand" locked

    exe=$(mx_package auto_locked 'DirTarget = Locked') || tb_fail "locked folder: no package"
    tb_start setup "$exe" /A
    wz_expect_message "locked folder unattended" "Bad folder" information
    TB_ROBOT_WAIT_MS=15000 tb_robot "${WZ_B[@]}" gone '#32770' "$WZ_CAPTION" >/dev/null ||
        tb_fail "the unattended refusal did not close by itself"
    tb_wait setup
    tb_expect "locked folder unattended: exit code" "$WZ_EXIT_REFUSED" "$?"
    mx_expect_snapshot "locked folder unattended" locked
    rg_mutable "$(tb_unix_path "$locked")"
    rmdir "$(tb_unix_path "$locked")"
}

in_use_install() {
    local exe ini='C:\windows\MxProd.ini' dll="$MX_SYS\\MxHelp.dll"
    exe=$(mx_package in_use) || tb_fail "in use: no package"
    printf "the user's own settings\r\n" >"$(tb_unix_path "$ini")"
    touch -d '2001-01-01 00:00:00 UTC' "$(tb_unix_path "$ini")"
    mx_snapshot in_use
    mx_hold holder "$ini"
    tb_start setup "$exe" /A
    wz_expect_message "plain item in use" "Cannot write $ini" information
    wz_answer OK
    rolled_back "plain item in use"
    mx_release holder
    mx_expect_snapshot "plain item in use" in_use "$KEPT_C_FILE"
    rm -f "$(tb_unix_path "$ini")" "$(tb_unix_path "$dll")"

    # The C item: an older, unversioned copy in use.
    printf 'an older helper\r\n' >"$(tb_unix_path "$dll")"
    mx_hold holder "$dll"
    tb_start_code setup "$exe /A"
    tb_wait_code setup
    tb_expect "C item in use: exit code (done, restart required)" 3010 "$TB_CODE"
    tb_expect "C item in use: the held file" 'an older helper' "$(tr -d '\r' <"$(tb_unix_path "$dll")")"
    en_same_file "C item in use: the new file beside it" "$MX_SYS\\MxHelp.dl\$" "$MX_SRC/C/MxHelp.dll"
    local want
    if mx_is_nt; then
        want=$(tb_reg_query "$MX_RENAMES_KEY" PendingFileRenameOperations)
        # The new file renamed over the held one ("!": replacing it).
        tb_expect "C item in use: renames at restart" "\\??\\$MX_SYS\\MxHelp.dl\$\\0!\\??\\$dll" "$want"
    else
        want=$(tr -d '\r' <"$(en_unix_path 'C:\windows\WININIT.INI')")
        grep -qixF "NUL=$dll" <<<"$want" && grep -qixF "$dll=$MX_SYS\\MxHelp.dl\$" <<<"$want" ||
            tb_fail "C item in use: WININIT.INI holds [$want]"
    fi
    # The restart: the session ends (the holder with it) and a new one starts.
    mx_restart_session
    en_same_file "C item after the restart" "$dll" "$MX_SRC/C/MxHelp.dll"
    en_absent "C item after the restart" "$MX_SYS\\MxHelp.dl\$"
    mx_expect_installed "after the restart"
}

# Runs on the installation in_use_install left.
in_use_uninstall() {
    local prog="$MX_TARGET\\Prog.exe"
    mx_snapshot uninstall_in_use
    mx_hold holder "$prog"
    mx_uninstall_start uninstall
    mx_uninstall_box "confirmation" 'Remove Matrix Product and all of its parts?' question "$UN_YESNO_NO" 7
    mx_uninstall_answer "confirmation" '&Yes'
    mx_uninstall_box "file in use" "1 files are in use:\\r\\n$prog\\r\\n" information "$UN_OK" 1
    mx_uninstall_answer "file in use" OK
    un_end uninstall 9
    mx_release holder
    mx_expect_snapshot "uninstall with a file in use" uninstall_in_use
}

damaged
full_disk
locked_folder
in_use_install
in_use_uninstall
rm -rf "$TB_LOG/packages"
echo "matrix failures on $platform: damaged package, full disk, locked folder, files in use"
