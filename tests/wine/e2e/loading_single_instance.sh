#!/usr/bin/env bash
# loading_single_instance.sh -- an installer started while another
# installer's wizard is open (a window of class "ZQSu") waits 3 s; if the
# window is still there it restores it, brings it forward and ends with
# exit code 3 without loading; if the window went within the 3 s it loads
# as usual and opens its wizard (cancelled on the welcome page: exit 5).
#
# zqsu_fixture stands in for the running wizard: a minimised ZQSu window
# that reports whether it was restored and activated.  A real installer's
# wizard, open on its welcome page, holds a second installer off the same
# way, and is still open afterwards.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../testbed.sh"
source "$(dirname "${BASH_SOURCE[0]}")/loading_packages.sh"
tb_begin loading_single_instance
tb_new_prefix nt
exit_declined=5        # EXIT_DECLINED in startup/exit_codes.h
exit_already_running=3 # EXIT_ALREADY_RUNNING
work=$TB_LOG/packages
mkdir -p "$work"
echo "Read me first." >"$work/readme.txt"
fixture=$(tb_put "$TESTBED_WIN32/zqsu_fixture.exe")
probe=$(tb_put "$TESTBED_WIN32/notice_probe.exe")
lp_script "$work/acme.su" "Title = Acme Tool" "Banner = Acme Setup" \
    "MsgInit = Checking the Acme Tool package" "Item01 = T|readme.txt"
lp_package "$work/acme.exe" "$work/acme.su" "$work/readme.txt"
exe=$(tb_put "$work/acme.exe" 'C:\Install')

# Run the installer EXE to its end; print its exit code and run time in ms.
run_installer() {
    local start rc
    start=$(date +%s%N)
    tb_start setup "$1"
    tb_wait setup
    rc=$?
    echo "$rc $((($(date +%s%N) - start) / 1000000))"
}

# The other wizard stays open.
tb_start wizard "$fixture" 15000
tb_robot wait ZQSu "Fixture Wizard" >/dev/null || tb_fail "the fixture showed no ZQSu window"
read -r rc ms < <(run_installer "$exe")
tb_expect "exit code with a wizard open" "$exit_already_running" "$rc"
[ $ms -ge 3000 ] || tb_fail "setup ended after $ms ms; it must wait 3,000 ms first"
TB_ROBOT_DIAG=0 tb_robot -t 200 wait '#32770' "Acme Setup" >/dev/null && tb_fail "the package was loaded"
tb_wait wizard || tb_fail "the fixture failed"
out=$(cat "$TB_LOG/wizard.out" | tr -d '\r')
tb_expect "the open wizard was restored" 1 "$(tb_value restored <<<"$out")"
tb_expect "the open wizard was activated" 1 "$(tb_value activated <<<"$out")"
echo "wizard open: setup waited $ms ms, restored it, exit $rc"

# The other wizard closes after 2 s, within the wait: the installer goes on.
tb_start wizard "$fixture" 8000 2000
tb_robot wait ZQSu "Fixture Wizard" >/dev/null || tb_fail "the fixture showed no ZQSu window"
tb_start setup "$exe"
out=$(tb_wine "$probe" "Acme Setup" 1001 30000) || tb_fail "the installer did not load after the wizard closed"
tb_expect "notice after the wait" "Checking the Acme Tool package" "$(tb_value text <<<"$out")"
lp_cancel_welcome "Acme Setup"
tb_wait setup
tb_expect "exit code after the wizard closed, then its own cancelled" "$exit_declined" "$?"
tb_wait wizard || tb_fail "the fixture failed"
tb_expect "the closed wizard was not restored" 0 "$(tr -d '\r' <"$TB_LOG/wizard.out" | tb_value restored)"
echo "wizard closed within the wait: setup loaded, its wizard cancelled, exit $exit_declined"

# A real wizard is open: a second installer (its own caption, so that its
# notice would tell) waits, ends with 3 and never shows its notice; the
# first wizard stays and is cancelled as usual.
lp_script "$work/second.su" "Title = Acme Tool" "Banner = Acme Second" \
    "MsgInit = Checking the second package" "Item01 = T|readme.txt"
lp_package "$work/second.exe" "$work/second.su" "$work/readme.txt"
second=$(tb_put "$work/second.exe" 'C:\Install')
tb_start first "$exe"
lp_expect_welcome "Acme Setup"
tb_start second_notice "$probe" "Acme Second" 1001 6000
read -r rc ms < <(run_installer "$second")
tb_expect "exit code with a real wizard open" "$exit_already_running" "$rc"
[ $ms -ge 3000 ] || tb_fail "the second setup ended after $ms ms; it must wait 3,000 ms first"
tb_wait second_notice
tb_expect "the second package was not loaded (probe result)" 3 "$?"
lp_cancel_welcome "Acme Setup"
tb_wait first
tb_expect "exit code of the first wizard, cancelled afterwards" "$exit_declined" "$?"
echo "real wizard open: the second setup waited $ms ms, exit $rc; the first cancelled, exit $exit_declined"
