#!/usr/bin/env bash
# roundtrip_example.sh nt|98 hand|auto -- the example product installed and
# removed again through the command its registration holds.
#
# hand: the robot goes through the wizard's pages; the stored
#   "UninstallString" is started through the command interpreter, as the
#   system starts it (the log path has blanks, unquoted), and confirmed.
# auto: "/A"; Wine's own list of installed software (`uninstaller --list`)
#   names the product by its DisplayName and `uninstaller --remove` starts
#   its command; then a second installation writes Unsu01.su, carrying the
#   first log's records (it deletes that log), and finds the driver service
#   as existing.
# Both check Unsu.exe (the program image), the log file (the script, "MS"
# and the records, U last), the registration's exact values, the NT driver
# service (type, start, group, tag, image) or the 98 "StaticVxd" value, and
# after the removal: every F and P file and the folders gone, C, S and Q
# files kept, the keys gone, the driver service kept (no Shift and Ctrl),
# Unsu.exe kept, the registration gone.
set -u
platform=${1:?usage: roundtrip_example.sh nt|98 hand|auto}
mode=${2:?usage: roundtrip_example.sh nt|98 hand|auto}
source "$(dirname "${BASH_SOURCE[0]}")/../testbed.sh"
source "$(dirname "${BASH_SOURCE[0]}")/registration_lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/roundtrip_lib.sh"
tb_begin "roundtrip_example_${platform}_$mode"
tb_new_prefix "$platform"
rt_example_package "$TB_LOG/pkg"
pkg=$(rg_put_package)
title=$(rt_text Title)
key=$(rt_key "$title")
target="C:\\Program Files\\$(rt_text DirTarget)"
unsu='C:\windows\Unsu.exe'
log="$target\\Unsu.su"
services='HKLM\System\CurrentControlSet\Services'

if [ "$mode" = hand ]; then
    rt_install_by_hand install "$pkg"
    tb_expect "install: exit code" 0 "$RT_RC"
    case $RT_DETAILS in
    *"Uninstaller registered: $unsu /U:$log (for $title)"*) ;;
    *) tb_fail "the finish page's details do not list the uninstaller: $RT_DETAILS" ;;
    esac
else
    rt_install_auto install "$pkg" 0
fi

# What the installation registered.
command=$(rt_registered "$title")
tb_expect "UninstallString" "$unsu /U:$log" "$command"
rg_expect_program_image "Unsu.exe" "$unsu"
rg_expect_file_time "registration" "$unsu" "$log"
mapfile -t records < <(rt_log_records "$log")
tb_expect "the log's last record" "U=$command" "${records[-1]}"
grep -qxF "R=$(rt_text Registry)" < <(printf '%s\n' "${records[@]}") || tb_fail "no R record"
if [ "$platform" = nt ]; then
    driver=$(rt_text RegistryNTSys)
    grep -qxF "N=$driver" < <(printf '%s\n' "${records[@]}") || tb_fail "no N record: ${records[*]}"
    for v in 'Type 0x1' 'Start 0x0' 'ErrorControl 0x1' 'Group Filter' 'Tag 0x2'; do
        tb_expect "driver service: ${v%% *}" "${v#* }" "$(tb_reg_query "$services\\$driver" "${v%% *}")"
    done
    tb_expect "driver service: image" "C:\\windows\\system32\\drivers\\$driver.sys" \
        "$(tb_reg_query "$services\\$driver" ImagePath)"
else
    vxd=$(rt_text RegistryFsd)
    grep -qxF "V=$vxd" < <(printf '%s\n' "${records[@]}") || tb_fail "no V record: ${records[*]}"
    tb_expect "StaticVxd" "$vxd.vxd" "$(tb_reg_query "$services\\Vxd\\$vxd" StaticVxd)"
fi

if [ "$mode" = auto ]; then
    listed=$(tb_wine uninstaller --list | tr -d '\r')
    grep -qxF "${title// /}|||$title" <<<"$listed" || tb_fail "uninstaller --list does not name the product: $listed"

    # A second installation into the same folder: Unsu01.su, the driver found again.
    rt_install_auto second "$pkg" 0
    command=$(rt_registered "$title")
    tb_expect "second UninstallString" "$unsu /U:$target\\Unsu01.su" "$command"
    mapfile -t second < <(rt_log_records "$target\\Unsu01.su")
    rt_exists "$target\\Unsu.su" && tb_fail "second: the first log was left behind"
    grep -qxF "D=$target" < <(printf '%s\n' "${second[@]}") || tb_fail "second: the first log's folder not carried: ${second[*]}"
    tb_expect "second: U last" "U=$command" "${second[-1]}"
    if [ "$platform" = nt ]; then
        grep -qxF "n=$driver" < <(printf '%s\n' "${second[@]}") || tb_fail "second: no n record: ${second[*]}"
    fi
    # Removed through the system's list: it starts the stored command and
    # waits for it.
    tb_start remove uninstaller --remove "${title// /}"
    rt_uninstaller_boxes remove "$(rt_text UninstallTitle)"
    tb_wait remove
    tb_expect "uninstaller --remove: exit code" 0 "$?"
    records=("${second[@]}")
    # The second run found every folder, but its log carries the first
    # log's records (its folders among them) and the first log is gone:
    # one uninstall removes the product, the target folder too.
    tb_expect "folders the uninstaller reported" 0 "$RT_KEPT_FOLDERS"
    rt_exists "$target" && tb_fail "the target folder stays: $(find "$(tb_unix_path "$target")" -printf '%P ')"
else
    rt_uninstall remove "$command" 0
fi

# Everything the log named is gone, except what must stay.
rt_expect_removed "after the removal" "${records[@]}"
[ -e "$(tb_unix_path "$unsu")" ] || tb_fail "Unsu.exe was removed"
tb_reg_query "$key" && tb_fail "the registration is still there"
if [ "$platform" = nt ]; then
    tb_reg_query "$services\\$driver" Type >/dev/null || tb_fail "a plain uninstall deleted the driver service"
fi
echo "round trip ($mode) on $platform: installed, registered as '$command', removed"
