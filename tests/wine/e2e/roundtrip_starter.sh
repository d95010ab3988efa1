#!/usr/bin/env bash
# roundtrip_starter.sh nt|98 -- the starter project exactly as `supack new`
# writes it, built with no options, installs unattended ("/A", exit code 0):
# its two files, the shortcut, the "Registry" value, the registration and
# the log.  The stored "UninstallString", started through the command
# interpreter as the system starts it, removes every file, folder and key
# the log names and the registration, with no folder kept and no file
# missing; Unsu.exe stays in the Windows folder.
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
echo "the starter project on $platform: installed with /A as '$ST_COMMAND', removed by it"
