#!/usr/bin/env bash
# roundtrip_reinstall.sh nt|98 -- one product, one log: a re-install over a
# registered installation, beside another product in the same folder.
#
# Product A is installed unattended into a folder it makes (with a
# subfolder), product B into the same folder (its own log, Unsu01.su), and
# A again: A's new log (Unsu02.su) carries the folders its first run made
# and A's first log goes; one entry each in the list.  Removing B, then A
# through their commands leaves no Unsu*.su, no folder and no entry.
set -u
platform=${1:?usage: roundtrip_reinstall.sh nt|98}
source "$(dirname "${BASH_SOURCE[0]}")/../testbed.sh"
source "$(dirname "${BASH_SOURCE[0]}")/registration_lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/roundtrip_lib.sh"
tb_begin "roundtrip_reinstall_$platform"
tb_new_prefix "$platform"
unsu='C:\windows\Unsu.exe'
folder='C:\Program Files\Re Test'

# logs -- the Unsu*.su files in the folder, sorted.
logs() { find "$(tb_unix_path "$folder")" -maxdepth 1 -iname 'unsu*.su' -printf '%f ' 2>/dev/null | tr ' ' '\n' | sort | tr '\n' ' '; }
# entries -- the list's entries of the two products.
entries() { tb_wine reg query "$RG_KEY_ROOT" | tr -d '\r' | grep -Eo '\\(ReTest|OtherTest)$' | sort | tr '\n' ' '; }

rg_small_package "$TB_LOG/a" 'Re Test' 'DirTarget = Re Test' 'Item01 = T|app.exe' 'Item02 = T|Data\a.dat'
pkg_a=$(rg_put_package 'C:\InstallA')
rt_install_auto a1 "$pkg_a" 0
tb_expect "A: UninstallString" "$unsu /U:$folder\\Unsu.su" "$(rt_registered 'Re Test')"

rg_small_package "$TB_LOG/b" 'Other Test' 'DirTarget = Re Test' 'Item01 = T|other.txt'
rt_install_auto b "$(rg_put_package 'C:\InstallB')" 0
command_b=$(rt_registered 'Other Test')
tb_expect "B, another product in the folder: its own log" "$unsu /U:$folder\\Unsu01.su" "$command_b"

rt_install_auto a2 "$pkg_a" 0
command_a=$(rt_registered 'Re Test')
tb_expect "A again: UninstallString" "$unsu /U:$folder\\Unsu02.su" "$command_a"
tb_expect "A again: one log each" "Unsu01.su Unsu02.su " "$(logs)"
tb_expect "A again: one entry each" '\OtherTest \ReTest ' "$(entries)"
mapfile -t records < <(rt_log_records "$folder\\Unsu02.su")
tb_expect "A again: its log carries the folders the first run made" \
    "F=$folder\\app.exe F=$folder\\Data\\a.dat D=$folder D=$folder\\Data U=$command_a" "${records[*]}"

rt_uninstall remove-b "$command_b" 0
tb_expect "B removed: A's log alone" "Unsu02.su " "$(logs)"
RG_SCRIPT=$TB_LOG/a/setup.script   # the texts A's uninstaller shows
rt_uninstall remove-a "$command_a" 0
tb_expect "folders A's removal reported" 0 "$RT_KEPT_FOLDERS"
rt_exists "$folder" && tb_fail "the folder stays: $(find "$(tb_unix_path "$folder")" -printf '%P ')"
tb_expect "no entry left" '' "$(entries)"
echo "re-install on $platform: one log and one entry per product; two removals left nothing"
