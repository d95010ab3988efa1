#!/usr/bin/env bash
# matrix_restart.sh nt|98|win10 -- the scenario matrix: the restart paths.
#
# A package that needs a restart, installed by hand; Finish asks
# "MsgQueryReboot" (Yes the default):
#   - Cancel keeps the finish page, and Finish asks again;
#   - No ends the run without a restart, exit 3010 (done, restart
#     required), the installation in place;
#   - Yes asks the system to restart.  Wine's answer differs by presentation:
#     as Windows 98 (ExitWindowsEx) it ends the session's programs, so the
#     run ends at once; as NT (InitiateSystemShutdownA) it does nothing, so
#     the wizard stays on the finish page as it would while a real system
#     shuts down.  Either way nothing is rolled back, and after the session
#     has been restarted the installation is in place.
set -u
platform=${1:?usage: matrix_restart.sh nt|98|win10}
here=$(dirname "${BASH_SOURCE[0]}")
source "$here/../testbed.sh"
source "$here/wizard_lib.sh"
source "$here/engine_lib.sh"
source "$here/uninstall_lib.sh"
source "$here/matrix_lib.sh"
mx_begin "matrix_restart_$platform" "$platform"
exe=$(mx_package restart 'NeededRestartNT = Y' 'NeededRestart95 = Y') || tb_fail "no package"

restart_question() {
    wz_robot click "#$WZ_FINISH" >/dev/null || tb_fail "$1: cannot press Finish"
    wz_expect_message "$1: restart question" "Restart now?" question 6
}

cancel_then_no() {
    tb_start_code setup "$exe"
    mx_hand_install
    restart_question "Cancel"
    wz_answer Cancel
    tb_expect "Cancel keeps the finish page" "Status 4" "$(wz_text "$WZ_STATUS")"
    restart_question "No"
    wz_answer '&No'
    wz_gone
    tb_wait_code setup
    tb_expect "No: exit code (done, restart required)" 3010 "$TB_CODE"
    mx_expect_installed "after No"
}

yes() {
    local rc
    tb_new_prefix "$platform"
    exe=$(tb_put "$TB_LOG/packages/restart.exe" 'C:\Install')
    touch -d "$MX_PACKAGE_TIME" "$(tb_unix_path "$exe")"
    tb_start setup "$exe"
    mx_hand_install
    restart_question "Yes"
    tb_robot "${WZ_B[@]}" click '#32770' "$WZ_CAPTION" '&Yes' >/dev/null || tb_fail "Yes: cannot press Yes"
    if mx_is_nt; then
        # Nothing ends the program: the finish page stays, the question gone.
        sleep 3
        tb_robot "${WZ_B[@]}" gone '#32770' "$WZ_CAPTION" >/dev/null || tb_fail "Yes: the question stayed"
        tb_expect "Yes: the finish page stays" "Status 4" "$(wz_text "$WZ_STATUS")"
        mx_expect_installed "Yes, while the system would shut down"
        mx_restart_session   # ends the program as the shutdown would
        echo "Yes on $platform: the wizard stayed until the session ended"
    else
        wz_gone
        tb_wait setup
        rc=$?
        tb_expect "Yes: the session's end stops the run at once (not a time-out)" 1 $((rc != 124))
        echo "Yes on $platform: the session's programs ended, setup's exit code $rc"
        mx_restart_session
    fi
    mx_expect_installed "after the restart"
}

cancel_then_no
yes
echo "matrix restart on $platform: Cancel stays, No closes, Yes restarts and keeps the installation"
