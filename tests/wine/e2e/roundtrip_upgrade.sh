#!/usr/bin/env bash
# roundtrip_upgrade.sh nt|98 -- an upgrade package installed over an
# earlier installation, unattended, and removed again.
#
# The earlier installation lies in a folder the user chose (not the
# default).  The upgrade finds it through its registration and installs
# into that folder; the registration then names the upgrade's log
# (Unsu01.su), which carries what only the earlier log named (its own
# file, the folders it made), and the earlier log Unsu.su is gone.  One
# removal through it takes everything, the folder too.  An earlier
# installation whose first item lies in a subfolder is found too.
set -u
platform=${1:?usage: roundtrip_upgrade.sh nt|98}
source "$(dirname "${BASH_SOURCE[0]}")/../testbed.sh"
source "$(dirname "${BASH_SOURCE[0]}")/registration_lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/roundtrip_lib.sh"
tb_begin "roundtrip_upgrade_$platform"
tb_new_prefix "$platform"
unsu='C:\windows\Unsu.exe'
folder='C:\Chosen Place\Up Test'

rg_small_package "$TB_LOG/v1" 'Up Test' 'DirTarget = Up Test' 'Item01 = T|app.exe' 'Item02 = T|v1only.txt'
rt_install_by_hand v1 "$(rg_put_package 'C:\Install1')" "$folder"
tb_expect "v1: exit code" 0 "$RT_RC"
tb_expect "v1: UninstallString" "$unsu /U:$folder\\Unsu.su" "$(rt_registered 'Up Test')"

rg_small_package "$TB_LOG/v2" 'Up Test' 'DirTarget = Up Test' 'Upgrade = Y app.exe' \
    'MsgNotInstalled = \b is not installed.' 'Item01 = T|app.exe' 'Item02 = T|v2only.txt'
rt_install_auto v2 "$(rg_put_package 'C:\Install2')" 0
command=$(rt_registered 'Up Test')
tb_expect "v2: UninstallString names the upgrade's log" "$unsu /U:$folder\\Unsu01.su" "$command"
tb_expect "v2: installed into the earlier folder" "Up Test: T|v2only.txt" \
    "$(tr -d '\r' <"$(tb_unix_path "$folder\\v2only.txt")")"
tb_expect "v2: app.exe replaced" "Up Test: T|app.exe" "$(tr -d '\r' <"$(tb_unix_path "$folder\\app.exe")")"
rt_exists "C:\\Program Files\\Up Test" && tb_fail "v2: the default folder was used"
mapfile -t records < <(rt_log_records "$folder\\Unsu01.su")
rt_exists "$folder\\Unsu.su" && tb_fail "v2: the earlier log was left behind"
tb_expect "v2: the log names both runs' files and the earlier folders" \
    "F=$folder\\app.exe F=$folder\\v2only.txt D=C:\\Chosen Place D=$folder F=$folder\\v1only.txt U=$command" \
    "${records[*]}"

rt_uninstall remove "$command" 0
rt_expect_removed "after the upgrade's removal" "${records[@]}"
rt_exists 'C:\Chosen Place' && tb_fail "the folders stay: $(find "$(tb_unix_path 'C:\Chosen Place')" -printf '%P ')"
tb_reg_query "$(rt_key 'Up Test')" && tb_fail "still registered after the removal"
echo "upgrade on $platform: found '$folder', one log naming both runs; the removal left nothing"

# An earlier installation whose first item lies in a subfolder: the
# upgrade file, in the folder above it, is found through the F record that
# names it, and the upgrade installs into the earlier installation's folder.
sub='C:\Program Files\Sub Test'
rg_small_package "$TB_LOG/s1" 'Sub Test' 'DirTarget = Sub Test' 'Item01 = T|bin\app.exe' 'Item02 = T|readme.txt'
rt_install_auto s1 "$(rg_put_package 'C:\Install3')" 0
rg_small_package "$TB_LOG/s2" 'Sub Test' 'DirTarget = Sub Test' 'Upgrade = Y readme.txt' \
    'MsgNotInstalled = \b is not installed.' 'Item01 = T|bin\app.exe' 'Item02 = T|readme.txt' 'Item03 = T|s2only.txt'
rt_install_auto s2 "$(rg_put_package 'C:\Install4')" 0
tb_expect "s2: installed over the first" "Sub Test: T|s2only.txt" "$(tr -d '\r' <"$(tb_unix_path "$sub\\s2only.txt")")"
tb_expect "s2: UninstallString names the upgrade's log" "$unsu /U:$sub\\Unsu01.su" "$(rt_registered 'Sub Test')"
echo "upgrade on $platform: an installation whose first item lies in a subfolder found"
