#!/usr/bin/env bash
# undo_kill.sh nt|98 -- the kill matrix: setup_faults.exe (setup.exe with
# fault points) is ended on the spot right after its Nth change, for
# N = 1, 2, ... until a run completes.  The points fall after each kind of
# change: a folder made, a file half-written, a file overwritten (renamed
# aside), a registry value written, the driver registered, Unsu.exe
# written (over an earlier one), the log written, the key written, and
# the commit.
#
# After each kill the next run of the package undoes what the killed run
# changed before anything else (its wizard says so), and the machine is
# byte for byte as before the killed run: the file it overwrote holds its
# earlier bytes, the value it overwrote its earlier value, Unsu.exe the
# earlier uninstaller.  A kill during the commit leaves a complete
# installation, which the next run finishes silently.  Once, after the kill
# that follows the key, the product's uninstaller is the next start: it
# undoes the killed run the same way; and the same kill again, the next
# run installs, and one uninstall then leaves nothing the killed run made.
set -u
platform=${1:?usage: undo_kill.sh nt|98}
here=$(dirname "${BASH_SOURCE[0]}")
source "$here/../testbed.sh"
source "$here/wizard_lib.sh"
source "$here/engine_lib.sh"
source "$here/uninstall_lib.sh"
source "$here/matrix_lib.sh"
source "$here/undo_lib.sh"
mx_begin "undo_kill_$platform" "$platform"
KILLED=99   # setup_faults.exe's exit code at its fault point
RECOVERY_TEXT="The last installation of $MX_TITLE did not finish. What it changed is undone now, before this one starts."
PROG="$MX_TARGET\\Prog.exe"
LARGE="$MX_TARGET\\Data\\Large.bin"

# A small product: a file over an older one, a new folder with a file
# larger than one written block, the settings value, the driver.
mkdir -p "$MX_SRC/T/Data"
printf 'Matrix Product program, version 2\r\n' >"$MX_SRC/T/Prog.exe"
head -c 100000 /dev/urandom >"$MX_SRC/T/Data/Large.bin"
exe=$(WZ_IMAGE=$TESTBED_WIN32/setup_faults.exe wz_package kill \
    'DirTarget = Matrix Product' 'NeededSpace =' 'FileDateTime = DEFAULT' 'Uninstaller = Y' \
    'Registry = MatrixProduct' "RegistryNTSys = $MX_DRIVER" "RegistryFsd = $MX_VXD" \
    'UninstallConfirm = Remove \b and all of its parts?' 'UnistallFinish = \b has been removed.' \
    'UnistalErr1 = %d files are missing:\n%s' 'UnistalErr2 = %d files are in use:\n%s' \
    'UnistalErr3 = Cannot delete %s' 'UnistalErr4 = The folder %s holds other files:\n%s' \
    'Item01 = T|Prog.exe' 'Item02 = T|Data\Large.bin') || tb_fail "no package"

# What was there before: an older program file, the product's settings
# value, another product's uninstaller program; a fresh prefix each time
# a run got as far as a complete installation.
fresh_before() {
    [ "${1:-}" = new ] && tb_new_prefix "$platform"
    exe=$(tb_put "$TB_LOG/packages/kill.exe" 'C:\Install')
    mkdir -p "$(tb_unix_path "$MX_TARGET")"
    printf 'an older program the user had\r\n' >"$(tb_unix_path "$PROG")"
    printf 'an earlier uninstaller\r\n' >"$(tb_unix_path "$MX_UNSU")"
    # Whole seconds: Windows keeps file times in steps of 100 ns, and a copy
    # made through it (the kept uninstaller) is stamped so.
    touch -d '2001-01-01 00:00:00 UTC' "$(tb_unix_path "$PROG")" "$(tb_unix_path "$MX_UNSU")"
    tb_wine reg add 'HKCU\Software\MatrixProduct' /v Path /d 'D:\Old\' /f >/dev/null || tb_fail "no value added"
    ud_state before
}
fresh_before

# Run the package by hand to the copy; print "killed" or "completed".
run_once() {
    local n rc status
    SETUP_FAULT_AT=$1 tb_start setup "$exe"
    wz_wait_page "$WZ_EXPLANATION"
    mx_next "welcome page"
    wz_wait_page "$WZ_FOLDER"
    mx_next "directory page"
    for ((n = 0; n < 300; n++)); do
        if ! kill -0 "${TB_JOBS[setup]}" 2>/dev/null; then
            tb_wait setup
            rc=$?
            tb_expect "run $1: killed" "$KILLED" "$rc"
            echo killed
            return
        fi
        status=$(TB_ROBOT_DIAG=0 TB_ROBOT_WAIT_MS=200 wz_robot gettext "$WZ_STATUS" 2>/dev/null | tb_value text)
        [ "$status" = 'Status 3a' ] && break
        sleep 0.05
    done
    [ "$status" = 'Status 3a' ] || tb_fail "run $1: neither killed nor completed"
    mx_next "copy page (when done)"
    wz_wait_page "$WZ_DETAILS_BUTTON"
    wz_robot click "#$WZ_FINISH" >/dev/null || tb_fail "run $1: cannot press Finish"
    tb_wait setup
    rc=$?
    if [ "$rc" = "$KILLED" ]; then echo killed; return; fi   # in the banner's close: the commit
    tb_expect "run $1: exit code of the completed run" 0 "$rc"
    echo completed
}

# The next run: it undoes the killed one first, says so, then shows its
# welcome page, where it is cancelled (exit 5: nothing of its own changed).
next_run_undoes() {
    local n=$1
    tb_start setup "$exe"
    wz_expect_message "after kill $n: the next run says so" "$RECOVERY_TEXT" information
    wz_answer OK
    wz_wait_page "$WZ_EXPLANATION"
    ud_expect_state "after kill $n and the next run's recovery" before
    tb_expect "after kill $n: no journal" "" "$(ud_journals)"
    wz_robot click "#$WZ_CANCEL" >/dev/null || tb_fail "cannot cancel the next run"
    wz_gone
    tb_wait setup
    tb_expect "after kill $n: the next run cancelled" "$WZ_EXIT_DECLINED" "$?"
}

# A kill during the commit: the installation is complete; the next run
# finishes the commit without a word.
next_run_finishes() {
    local n=$1
    tb_start setup "$exe"
    wz_wait_page "$WZ_EXPLANATION"
    tb_expect "after kill $n (commit): no journal" "" "$(ud_journals)"
    en_same_file "after kill $n (commit)" "$PROG" "$MX_SRC/T/Prog.exe"
    tb_expect "after kill $n (commit): the kept copies gone" "" \
        "$(cd "$WINEPREFIX/drive_c" && find . -name '*.su~*' | head -3)"
    tb_reg_query "$MX_UNINSTALL_KEY" UninstallString >/dev/null || tb_fail "after kill $n (commit): not registered"
    wz_robot click "#$WZ_CANCEL" >/dev/null || tb_fail "cannot cancel the next run"
    wz_gone
    tb_wait setup
}

# The product's uninstaller, started after a kill, undoes the killed run
# first (it is the next start of the product too) and says so.  What it
# cannot do is put the earlier Unsu.exe back over itself while it runs: on
# NT it moves itself aside (deleted at the next restart); Windows 95/98
# cannot rename a running program, so there it says the undo is not
# complete, ends with 13 and keeps the journal, and the package, run next,
# finishes it.
uninstaller_undoes() {
    local n=$1 aside
    mx_uninstall_start uninstall
    mx_uninstall_box "after kill $n: the uninstaller says so" "$RECOVERY_TEXT" information "$UN_OK" 1
    mx_uninstall_answer "after kill $n: the uninstaller's recovery" OK
    if mx_is_nt; then
        un_end uninstall 0   # the log it was given went with the run: a silent end
        tb_expect "after kill $n, the uninstaller: no journal" "" "$(ud_journals)"
        en_same_file "after kill $n, the uninstaller: the earlier uninstaller" "$MX_UNSU" /dev/stdin \
            <<<"$(printf 'an earlier uninstaller\r')"
        en_same_file "after kill $n, the uninstaller: the earlier program" "$PROG" /dev/stdin \
            <<<"$(printf 'an older program the user had\r')"
        en_absent "after kill $n, the uninstaller" "$LARGE" "$MX_TARGET\\Data"
        tb_reg_query "$MX_UNINSTALL_KEY" >/dev/null && tb_fail "after kill $n, the uninstaller: still registered"
        tb_expect "after kill $n, the uninstaller: the settings value" 'D:\Old\' \
            "$(tb_reg_query 'HKCU\Software\MatrixProduct' Path)"
        aside=$(cd "$(tb_unix_path 'C:\windows')" && ls -A | grep -i '^Unsu\.exe\.su~' || true)
        if [ -n "$aside" ]; then
            grep -qiF "C:\\windows\\$aside" <<<"$(tb_reg_query "$MX_RENAMES_KEY" PendingFileRenameOperations)" ||
                tb_fail "after kill $n, the uninstaller: $aside is not deleted at the restart"
        fi
        # As the next session starts: the moved-aside program is gone, and
        # the machine is as before, byte for byte.
        mx_restart_session
        ud_expect_state "after kill $n, the uninstaller's recovery and a restart" before
    else
        mx_uninstall_box "after kill $n: the uninstaller cannot finish" \
            "The last installation of $MX_TITLE could not be undone completely: some of its files are in use. Close every program and start again." \
            information "$UN_OK" 1
        mx_uninstall_answer "after kill $n: the uninstaller cannot finish" OK
        un_end uninstall 13
        [ -n "$(ud_journals)" ] || tb_fail "after kill $n, the uninstaller: the journal went unfinished"
        next_run_undoes "$n (after the uninstaller)"
    fi
}

# Once: the next run installs (unattended, so it undoes without asking),
# and one uninstall leaves nothing the killed run made.
next_run_then_uninstall() {
    local n=$1 left
    tb_start setup "$exe" /A
    tb_wait setup
    tb_expect "after kill $n: the next unattended run" 0 "$?"
    en_same_file "after kill $n: the next run installed" "$LARGE" "$MX_SRC/T/Data/Large.bin"
    mx_uninstall_start uninstall
    mx_uninstall_box "confirmation" 'Remove Matrix Product and all of its parts?' question "$UN_YESNO_NO" 7
    mx_uninstall_answer "confirmation" '&Yes'
    mx_uninstall_box "finish message" 'Matrix Product has been removed.' information "$UN_OK" 1
    mx_uninstall_answer "finish message" OK
    un_end uninstall 0
    left=$(cd "$WINEPREFIX/drive_c" && find . \( -name '*.su~*' -o -name '*.s$' -o -name 'Unsu.ex$' \
        -o -name '*.suj' -o -name 'Unsu*.su' -o -path './Program Files/Matrix Product/Data*' \) | head -5)
    tb_expect "after kill $n, the next run and one uninstall: nothing of the product left" "" "$left"
    tb_reg_query "$MX_UNINSTALL_KEY" >/dev/null && tb_fail "after kill $n: the list entry stayed"
    tb_reg_query "HKLM\\System\\CurrentControlSet\\Services\\Vxd\\$MX_VXD" >/dev/null &&
        tb_fail "after kill $n: the VxD key stayed"
    return 0
}

journal_committed() {
    local j
    j=$(ud_journals)
    [ -n "$j" ] && tail -c 20 "$(tb_unix_path "C:\\windows\\$j")" | grep -aq $'^Z\t'
}

declare -i n=1 kills=0 uninstalled=0 committed=0
while :; do
    outcome=$(run_once $n) || exit 1
    outcome=${outcome##*$'\n'}
    # A journal whose last record is the commit: the run was complete.
    [ "$outcome" = killed ] && journal_committed && outcome=killed-at-commit
    case $outcome in
    killed)
        kills+=1
        if [ $uninstalled = 0 ] && tb_reg_query "$MX_UNINSTALL_KEY" UninstallString >/dev/null 2>&1; then
            # Killed after the key was written, the fullest state short of
            # the commit.  The registered uninstaller, started first, undoes
            # the run too; then the same kill again, and the package.
            uninstaller_undoes $n
            outcome=$(run_once $n) || exit 1
            [ "${outcome##*$'\n'}" = killed ] || tb_fail "run $n again: [$outcome]"
            next_run_then_uninstall $n
            uninstalled=1
            fresh_before new
        else
            next_run_undoes $n
        fi ;;
    killed-at-commit)
        kills+=1
        committed+=1
        next_run_finishes $n
        fresh_before new ;;
    completed)
        break ;;
    *)
        tb_fail "run $n: [$outcome]" ;;
    esac
    n+=1
    [ $n -le 60 ] || tb_fail "no run completed within 60 fault points"
done
[ $uninstalled = 1 ] || tb_fail "no kill fell after the key was written"
[ $committed -ge 1 ] || tb_fail "no kill fell in the commit"
[ $kills -ge 15 ] || tb_fail "only $kills fault points: the changes are not all journaled"
echo "kill matrix on $platform: $kills kills, each undone by the next run; the run completed at point $n"
