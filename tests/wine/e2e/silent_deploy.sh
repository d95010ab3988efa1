#!/usr/bin/env bash
# silent_deploy.sh nt|98|win10 -- silent deployment: "/S", "/D=", "/LOG="
# and the registered "QuietUninstallString", each run watched by the robot,
# which reports every window shown while it runs.
#
#   plain        "/S": no window, exit 0, the whole installation as "/A"
#                makes it; "QuietUninstallString" is the stored command with
#                "/S", and started as the system starts it, it removes the
#                product with no window, exit 0, the system as before
#   folder       "/S /D=C:\Other Place\Charts": no window, exit 0, the
#                product and its registration in that folder; by hand the
#                directory page shows that folder
#   refused      "/D=" naming a folder no file can be made in: exit 6 with
#                "/S" (no window, "MsgBadDirName" in the "/LOG=" file) and
#                with "/A" (the watch sees its banner, wizard and box); a
#                "/D=" too long, empty, or given to an upgrade: exit 6; a
#                "/LOG=" that cannot be created: exit 10; nothing changed
#   failed       a plain item's destination held open: with "/S" no window,
#                exit 7, the log holds "MsgErrCopyFile" and "MsgCancelling"
#                in their words, and the roll-back left the system as
#                before; "/A" ends the same way with the same code
#   uninstall_in_use  the quiet command with "/LOG=" while a product file
#                is held open: no window, exit 9, "UnistalErr2" in the log,
#                nothing removed; released, the quiet command removes it
set -u
platform=${1:?usage: silent_deploy.sh nt|98|win10}
here=$(dirname "${BASH_SOURCE[0]}")
source "$here/../testbed.sh"
source "$here/wizard_lib.sh"
source "$here/engine_lib.sh"
source "$here/uninstall_lib.sh"
source "$here/matrix_lib.sh"
mx_begin "silent_deploy_$platform" "$platform"

# What a plain uninstall leaves of an installation (as matrix_install.sh).
KEPT_BY_UNINSTALL=('^file \./windows/Unsu\.exe ' '^file \./windows/system32/MxHelp\.dll '
    '^file \./windows/system32/MXVXD\.VXD ' '^file \./windows/system32/drivers/mxdrv\.sys '
    "${MX_KEPT_SERVICE[@]}")
KEPT_C_FILE='^file \./windows/system32/MxHelp\.dll '

# Run a command under the robot's watch: silent_run WHAT CODE COMMAND...
# It must show no window and end with CODE.
silent_run() {
    local what=$1 code=$2 out
    shift 2
    out=$(tb_robot watch "$@") || tb_fail "$what: the robot could not watch the run"
    tb_values shown <<<"$out" | while IFS= read -r line; do echo "  $what: shown: $line" >&2; done
    tb_expect "$what: windows shown" 0 "$(tb_value windows <<<"$out")"
    tb_expect "$what: exit code" "$code" "$(tb_value exit <<<"$out")"
}

# The text of a message log in the prefix, CR LF as \r\n (as the robot shows a box's text).
log_text() {
    local unix
    unix=$(tb_unix_path "$1")
    [ -f "$unix" ] || tb_fail "no message log $1"
    sed -z 's/\r/\\r/g; s/\n/\\n/g' "$unix"
}

quiet_command() {
    tb_reg_query "$MX_UNINSTALL_KEY" QuietUninstallString || tb_fail "no QuietUninstallString"
}


plain() {
    local exe
    exe=$(mx_package silent) || tb_fail "plain: no package"
    mx_snapshot plain
    silent_run "/S" 0 "$exe" /S
    mx_expect_installed "silent install"
    tb_expect "QuietUninstallString" "$MX_UNSU /S /U:$MX_TARGET\\Unsu.su" "$(quiet_command)"
    silent_run "quiet uninstall" 0 "$(quiet_command)"
    mx_expect_snapshot "after the quiet uninstall" plain "${KEPT_BY_UNINSTALL[@]}"
    en_absent "after the quiet uninstall" "$MX_TARGET"
}

folder() {
    local exe target='C:\Other Place\Charts'
    exe=$(mx_package silent) || tb_fail "folder: no package"
    mkdir -p "$(tb_unix_path 'C:\Other Place')"
    silent_run "/S /D=" 0 "$exe" /S "/D=$target"
    # The plain uninstall before kept the C file and the driver service.
    MX_TARGET=$target MX_C_KEPT=1 MX_DRIVER_LETTER=n mx_expect_installed "silent install into $target"
    tb_expect "/D=: QuietUninstallString" "$MX_UNSU /S /U:$target\\Unsu.su" "$(quiet_command)"
    en_absent "/D=: the default folder" "$MX_TARGET"
    silent_run "/D=: quiet uninstall" 0 "$(quiet_command)"
    en_absent "/D=: after the quiet uninstall" "$target"

    # By hand, the folder is the directory page's first text.
    tb_start setup "$exe" "/D=$target"
    wz_wait_page "$WZ_EXPLANATION"
    mx_next "/D= by hand: welcome page"
    wz_wait_page "$WZ_FOLDER"
    tb_expect "/D= by hand: the folder field" "$target" "$(wz_text "$WZ_FOLDER")"
    wz_robot click "#$WZ_CANCEL" >/dev/null || tb_fail "/D= by hand: cannot press Cancel"
    wz_expect_message "/D= by hand: the cancel question" "Cancel $MX_TITLE?" question 7
    wz_answer '&Yes'
    wz_gone
    tb_wait setup
    tb_expect "/D= by hand: exit code" "$WZ_EXIT_DECLINED" "$?"
}

refused() {
    local exe bad='C:\Other Place\Bad|Name' log='C:\testbed\refused.log'
    exe=$(mx_package silent) || tb_fail "refused: no package"
    mx_snapshot refused
    silent_run "/S with an unusable /D=" "$WZ_EXIT_REFUSED" "$exe" /S "/LOG=$log" "/D=$bad"
    tb_expect "/S refused: the message log" 'Bad folder\r\n' "$(log_text "$log")"
    # A folder longer than the directory page tests (111 characters) would
    # be cut to another folder; an empty one is none.
    local long="C:\\Other Place\\$(printf 'x%.0s' {1..100})"
    silent_run "/S with a /D= of ${#long} characters" "$WZ_EXIT_REFUSED" "$exe" /S "/LOG=$log" "/D=$long"
    tb_expect "/S with a long /D=: the message log" 'Bad folder\r\n' "$(log_text "$log")"
    silent_run "/S with an empty /D=" "$WZ_EXIT_REFUSED" "$exe" /S "/LOG=$log" "/D="
    # An upgrade installs over the installed copy: no folder can be chosen.
    local upgrade
    upgrade=$(mx_package upgrade 'Upgrade = Y Prog.exe') || tb_fail "refused: no upgrade package"
    silent_run "/S /D= with an upgrade" "$WZ_EXIT_REFUSED" "$upgrade" /S "/LOG=$log" '/D=C:\Other Place'
    tb_expect "/S /D= with an upgrade: the message log" 'Bad folder\r\n' "$(log_text "$log")"
    # A log that cannot be created: the command line cannot be used.
    silent_run "/S with a /LOG= in no folder" 10 "$exe" /S '/LOG=C:\NoSuchFolder\s.log'
    # "/A" under the same watch: its banner, wizard and box are seen (the
    # box closes by itself), and it ends with the same code.
    local out
    out=$(tb_robot watch "$exe" /A "/D=$bad") || tb_fail "/A refused: the robot could not watch the run"
    grep -q '^shown: .*class=ZQSu ' <<<"$out" || tb_fail "/A refused: the watch saw no banner: $out"
    grep -q '^shown: .*class=#32770 caption=Matrix Product Setup$' <<<"$out" ||
        tb_fail "/A refused: the watch saw no wizard or box: $out"
    tb_expect "/A with an unusable /D=: exit code" "$WZ_EXIT_REFUSED" "$(tb_value exit <<<"$out")"
    mx_expect_snapshot "after the refusals" refused
}

failed() {
    local exe ini='C:\windows\MxProd.ini' log='C:\testbed\failed.log'
    exe=$(mx_package silent) || tb_fail "failed: no package"
    printf "the user's own settings\r\n" >"$(tb_unix_path "$ini")"
    mx_snapshot failed
    mx_hold holder "$ini"
    silent_run "/S with a file in use" "$WZ_EXIT_ROLLED_BACK" "$exe" /S "/LOG=$log"
    tb_expect "/S failed: the message log" "Cannot write $ini\\r\\nCancelled and undone\\r\\n" "$(log_text "$log")"
    mx_expect_snapshot "after the silent roll-back" failed "$KEPT_C_FILE"
    tb_start setup "$exe" /A
    wz_expect_message "/A with a file in use" "Cannot write $ini" information
    wz_answer OK
    wz_expect_message "/A after the roll-back" "Cancelled and undone" information
    wz_answer OK
    wz_gone
    tb_wait setup
    tb_expect "/A with a file in use: exit code" "$WZ_EXIT_ROLLED_BACK" "$?"
    mx_release holder
    mx_expect_snapshot "after the unattended roll-back" failed "$KEPT_C_FILE"
    rm -f "$(tb_unix_path "$ini")"
}

uninstall_in_use() {
    local exe prog="$MX_TARGET\\Prog.exe" log='C:\testbed\uninstall.log' quiet
    exe=$(mx_package silent) || tb_fail "uninstall in use: no package"
    silent_run "/S before the uninstall" 0 "$exe" /S
    mx_snapshot uninstall_in_use
    quiet=$(quiet_command)
    mx_hold holder "$prog"
    silent_run "quiet uninstall, a file in use" 9 "${quiet/ \/S / /S /LOG=$log }"
    tb_expect "quiet uninstall in use: the message log" "1 files are in use:\\r\\n$prog\\r\\n\\r\\n" \
        "$(log_text "$log")"
    mx_expect_snapshot "quiet uninstall with a file in use" uninstall_in_use
    mx_release holder
    silent_run "quiet uninstall, released" 0 "$quiet"
    en_absent "after the quiet uninstall" "$MX_TARGET"
}

plain
folder
refused
failed
uninstall_in_use
rm -rf "$TB_LOG/packages"
echo "silent deployment on $platform: /S, /D=, refused, failed, quiet uninstall, in use"
