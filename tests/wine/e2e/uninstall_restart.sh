#!/usr/bin/env bash
# uninstall_restart.sh nt|98 -- an uninstall that leaves a file for the
# restart.
#
# The product's program System\Lumo.exe is still in use (held open, no
# window: the in-use check leaves the product's programs to their windows)
# when its turn comes: the system is asked to delete it at the next restart
# (NT: the pending operations; 98: a "NUL=" line in WININIT.INI), the rest
# goes, and the run ends with 3010.  On 98 a second such file finds the
# "NUL=" name taken (the profile calls keep one value per name): it is
# reported with "UnistalErr3" and stays, and 11 stands over 3010.
set -u
platform=${1:?usage: uninstall_restart.sh nt|98}
source "$(dirname "${BASH_SOURCE[0]}")/../testbed.sh"
source "$(dirname "${BASH_SOURCE[0]}")/uninstall_lib.sh"
tb_begin "uninstall_restart_$platform"
tb_new_prefix "$platform"
sys='C:\windows\system32'
holder=$(tb_put "$TESTBED_WIN32/hold_file_fixture.exe")
renames='HKLM\System\CurrentControlSet\Control\Session Manager'

hold() {
    local n
    tb_start "$1" "$holder" "$2" 'C:\testbed\release'
    for ((n = 0; n < 100; n++)); do grep -q holding "$TB_LOG/$1.out" 2>/dev/null && return 0; sleep 0.1; done
    tb_fail "the fixture does not hold $2"
}
release() {
    un_put 'C:\testbed\release'
    tb_wait "$1"
    rm -f "$(tb_unix_path 'C:\testbed\release')"
}

un_install_uninstaller 'C:\P\Unsu.su'
un_put 'C:\P\a.txt' "$sys\\Lumo.exe" "$sys\\LumoVD.exe"
un_make_log 'C:\P\Unsu.su' 'D=C:\P' 'F=C:\P\a.txt' "F=$sys\\Lumo.exe"
hold lumo "$sys\\Lumo.exe"
tb_start_code left "$UN_EXE /U:C:\\P\\Unsu.su"
un_confirm '&Yes'
un_finish
tb_wait_code left
tb_expect "a file left for the restart: exit code" 3010 "$TB_CODE"
un_expect_absent "left for the restart" 'C:\P\a.txt' 'C:\P\Unsu.su' 'C:\P'
un_expect_present "left for the restart (in use)" "$sys\\Lumo.exe"
un_expect_no_key "left for the restart" "$UN_KEY"
if [ "$platform" = nt ]; then
    pending=$(tb_reg_query "$renames" PendingFileRenameOperations)
    # A deletion: the path, then an empty target (shown as nothing when last).
    entry="\\??\\${sys,,}\\lumo.exe\\0"
    [[ ${pending,,} == *"$entry" || ${pending,,} == *"$entry\\0"* ]] ||
        tb_fail "no deletion pending at restart: [$pending]"
else
    ini=$(tr -d '\r' <"$(tb_unix_path 'C:\windows\WININIT.INI')")
    grep -qixF "NUL=$sys\\Lumo.exe" <<<"$ini" || tb_fail "WININIT.INI holds no deletion: [$ini]"
    # A second file in use: the "NUL=" name is taken, so it is reported.
    un_install_uninstaller 'C:\P\Unsu.su'
    un_make_log 'C:\P\Unsu.su' "F=$sys\\LumoVD.exe"
    hold lumovd "$sys\\LumoVD.exe"
    tb_start_code failed "$UN_EXE /U:C:\\P\\Unsu.su"
    un_confirm '&Yes'
    un_box "not deleted" "Cannot delete $sys\\LumoVD.exe" information "$UN_OK" 1
    un_answer "not deleted" OK
    un_finish
    tb_wait_code failed
    tb_expect "a file that stays: exit code (11 over 3010)" 11 "$TB_CODE"
    tb_expect "WININIT.INI keeps the first line" 1 "$(tr -d '\r' <"$(tb_unix_path 'C:\windows\WININIT.INI')" | grep -ci '^NUL=')"
    release lumovd
fi
release lumo
echo "uninstall on $platform: a file in use left for the restart, exit 3010"
