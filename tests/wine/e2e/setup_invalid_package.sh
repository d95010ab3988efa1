#!/usr/bin/env bash
# setup_invalid_package.sh nt|98 -- the bare setup.exe, which carries no
# package, shows the invalid-package message and ends with exit code 2.
#
# The message: caption "Setup", the error icon, one OK button, the text
# below.  Nothing else may be shown.  setup.exe runs from C:\Install, as
# it would from a disk; the test bed's prefixes have no drive Z:.
set -u
platform=${1:?usage: setup_invalid_package.sh nt|98}
source "$(dirname "${BASH_SOURCE[0]}")/../testbed.sh"
tb_begin "setup_invalid_package_$platform"
tb_new_prefix "$platform"
[ -f "$TESTBED_WIN32/setup.exe" ] || tb_fail "$TESTBED_WIN32/setup.exe is missing; build first (make build)"
setup=$(tb_put "$TESTBED_WIN32/setup.exe" 'C:\Install')
invalid_text="The setup file is invalid, corrupted or a virus has modified it. The installer/uninstaller must abort."
exit_invalid_package=2 # EXIT_INVALID_PACKAGE in startup/exit_codes.h

tb_start setup "$setup"
out=$(tb_robot msgbox Setup) || tb_fail "no message box from setup.exe"
tb_expect "text" "$invalid_text" "$(tb_value text <<<"$out")"
tb_expect "icon" error "$(tb_value icon <<<"$out")"
tb_expect "buttons" "id=1 default=1 caption=OK" "$(tb_values button <<<"$out")"
tb_expect "windows shown" 1 "$(tb_robot list | grep -c '^window: ')"
tb_robot click '#32770' Setup OK >/dev/null || tb_fail "OK could not be pressed"
tb_robot gone '#32770' Setup >/dev/null || tb_fail "the message stayed"
tb_wait setup
tb_expect "exit code of setup.exe" "$exit_invalid_package" "$?"
echo "setup.exe on $platform: invalid-package message read and answered, exit code $exit_invalid_package"
