#!/usr/bin/env bash
# roundtrip_starter.sh nt|98 -- the starter project exactly as `supack new`
# writes it, built with no options, installs unattended ("/A", exit code 0):
# its two files, the shortcut, the "Registry" value, the registration and
# the log.  The stored "UninstallString", started through the command
# interpreter as the system starts it, removes every file, folder and key
# the log names and the registration, with no folder kept and no file
# missing; Unsu.exe stays in the Windows folder.  Then the starter's
# deploy.cmd beside the package, as a Group Policy startup script runs it:
# it installs silently (exit 0, the same installation), a second run finds
# it installed and changes nothing, and "deploy.cmd /remove" removes it
# through the registered "QuietUninstallString".
set -u
platform=${1:?usage: roundtrip_starter.sh nt|98}
source "$(dirname "${BASH_SOURCE[0]}")/../testbed.sh"
source "$(dirname "${BASH_SOURCE[0]}")/registration_lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/roundtrip_lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/starter_lib.sh"
tb_begin "roundtrip_starter_$platform"
tb_new_prefix "$platform"
st_package "$TB_LOG"

rt_install_auto install "$(rg_put_package)" 0
st_expect_installed "$platform"

rt_uninstall remove "$ST_COMMAND" 0
tb_expect "folders the uninstaller kept" 0 "$RT_KEPT_FOLDERS"
tb_expect "files the uninstaller found missing" 0 "$RT_MISSING"
rt_expect_removed "after the removal" "${ST_RECORDS[@]}"
rt_exists "$ST_TARGET" && tb_fail "$ST_TARGET is still there"
tb_reg_query "HKCU\\Software\\My Company\\My Product" && tb_fail "the Registry key is still there"
tb_reg_query "$(rt_key "$ST_TITLE")" && tb_fail "the registration is still there"
rt_exists "$ST_UNSU" || tb_fail "Unsu.exe was removed"

# The deployment batch file, beside the package as it would lie on a share.
deploy=$(tb_put "$(dirname "$RG_SCRIPT")/deploy.cmd" 'C:\Deploy') || tb_fail "cannot put deploy.cmd"
rg_put_package 'C:\Deploy' >/dev/null || tb_fail "cannot put the package beside deploy.cmd"
tb_start deploy cmd /c "$deploy"
tb_wait deploy
tb_expect "deploy.cmd: exit code" 0 "$?"
st_expect_installed "$platform"
tb_expect "deploy.cmd: QuietUninstallString" "$ST_UNSU /S /U:$ST_TARGET\\Unsu.su" \
    "$(tb_reg_query "$(rt_key "$ST_TITLE")" QuietUninstallString)"
# The message log in %TEMP%: there, and empty (nothing went wrong).
log=$(find "$WINEPREFIX/drive_c" -name MyProductSetup.log -print -quit)
[ -n "$log" ] || tb_fail "deploy.cmd: no message log MyProductSetup.log"
tb_expect "deploy.cmd: the message log" 0 "$(stat -c %s "$log")"
rm -f "$(tb_unix_path "$ST_TARGET\\ReadMe.txt")"
tb_start again cmd /c "$deploy"
tb_wait again
tb_expect "deploy.cmd run again: exit code" 0 "$?"
rt_exists "$ST_TARGET\\ReadMe.txt" && tb_fail "deploy.cmd installed again over the installed copy"
tb_start remove cmd /c "$deploy /remove"
tb_wait remove
tb_expect "deploy.cmd /remove: exit code" 0 "$?"
rt_exists "$ST_TARGET" && tb_fail "$ST_TARGET is still there after deploy.cmd /remove"
tb_reg_query "$(rt_key "$ST_TITLE")" && tb_fail "the registration is still there after deploy.cmd /remove"
echo "the starter project on $platform: installed with /A as '$ST_COMMAND', removed by it; deployed and removed by deploy.cmd"
