#!/usr/bin/env bash
# roundtrip_full.sh nt|98 -- an installation with the product's driver,
# removed with Shift and Ctrl held (full removal) through its stored
# command.
#
# NT: the driver service is created with "N" and started (a real driver
# that Wine loads and unloads).  While it runs, its Q file is in use, so a
# full removal reports it and changes nothing (exit code 9); once it is
# stopped, the full removal takes the Q file, the rest and the service (a
# driver that is not running counts as stopped).  98: the static VxD's "StaticVxd"
# value is written with "V", and the full removal deletes its key with the
# S file.  The keys are held with xdotool on the shared display, so ctest
# runs this alone.
set -u
platform=${1:?usage: roundtrip_full.sh nt|98}
source "$(dirname "${BASH_SOURCE[0]}")/../testbed.sh"
source "$(dirname "${BASH_SOURCE[0]}")/registration_lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/roundtrip_lib.sh"
command -v xdotool >/dev/null || tb_fail "xdotool is missing; run scripts/install-deps.sh"
tb_begin "roundtrip_full_$platform"
tb_new_prefix "$platform"
services='HKLM\System\CurrentControlSet\Services'
RG_EXTRA_SOURCE=$TESTBED_WIN32
rg_small_package "$TB_LOG/pkg" 'Full Driver' 'DirTarget = Full Driver' 'Registry =' 'RegistryNTSys = TestFlt' \
    'RegistryFsd = TESTVXD' 'Item01 = T|app.txt' 'Item02 = Q|DRIVERS\TestFlt.sys, src=stoppable_driver.sys' \
    'Item03 = S|TESTVXD.VXD'
rt_install_auto install "$(rg_put_package)" 0
command=$(rt_registered 'Full Driver')
mapfile -t records < <(rt_log_records "C:\\Program Files\\Full Driver\\Unsu.su")
if [ "$platform" = nt ]; then
    grep -qxF 'N=TestFlt' < <(printf '%s\n' "${records[@]}") || tb_fail "no N record: ${records[*]}"
    for v in 'Type 0x1' 'Start 0x0' 'Group Filter' 'Tag 0x2'; do
        tb_expect "driver service: ${v%% *}" "${v#* }" "$(tb_reg_query "$services\\TestFlt" "${v%% *}")"
    done
    tb_wine sc start TestFlt >/dev/null 2>&1
    tb_wine sc query TestFlt | grep -q RUNNING || tb_fail "the installed driver does not run"
    system_file='C:\windows\system32\DRIVERS\TestFlt.sys'
else
    grep -qxF 'V=TESTVXD' < <(printf '%s\n' "${records[@]}") || tb_fail "no V record: ${records[*]}"
    tb_expect "StaticVxd" TESTVXD.vxd "$(tb_reg_query "$services\\Vxd\\TESTVXD" StaticVxd)"
    system_file='C:\windows\system32\TESTVXD.VXD'
fi
rt_exists "$system_file" || tb_fail "$system_file was not installed"

release_keys() { xdotool keyup shift ctrl 2>/dev/null; }
trap 'rc=$?; release_keys; (exit $rc); tb_on_exit' EXIT
caption=$(rt_text UninstallTitle)
# full_removal NAME -- start the stored command, answer its confirmation
# with Shift and Ctrl held; the next box is left in $box.
full_removal() {
    local window hwnd n
    tb_start "$1" cmd /c "$command"
    box=$(tb_robot -c 65535 msgbox "$caption") || tb_fail "$1: no confirmation"
    window=$(xdotool search --name "^$caption\$" | head -1)
    [ -n "$window" ] || tb_fail "$1: xdotool does not find the confirmation"
    xdotool windowfocus "$window" 2>/dev/null
    xdotool keydown shift ctrl
    sleep 0.5
    tb_robot -c 65535 click '#32770' "$caption" '&Yes' >/dev/null || tb_fail "$1: cannot press Yes"
    hwnd=$(tb_value hwnd <<<"$box")
    for ((n = 0; n < 100; n++)); do tb_robot list | grep -q "hwnd=$hwnd " || break; sleep 0.1; done
    release_keys
    box=$(tb_robot -c 65535 msgbox "$caption") || tb_fail "$1: no message after the confirmation"
}

if [ "$platform" = nt ]; then
    full_removal in-use
    tb_expect "running driver: message" "1 files of Full Driver are in use:\\r\\n$system_file\\r\\n" \
        "$(tb_value text <<<"$box")"
    tb_robot -c 65535 click '#32770' "$caption" OK >/dev/null
    tb_wait in-use
    tb_expect "running driver: exit code" 9 "$?"
    rt_exists "$system_file" || tb_fail "running driver: its file was removed"
    tb_expect "running driver: still registered" "$command" "$(rt_registered 'Full Driver')"
    tb_wine sc stop TestFlt >/dev/null 2>&1
fi
full_removal remove
tb_expect "finish message" "$(rt_text UnistallFinish)" "$(tb_value text <<<"$box")"
tb_robot -c 65535 click '#32770' "$caption" OK >/dev/null
tb_wait remove
tb_expect "uninstaller exit code" 0 "$?"

rt_exists "$system_file" && tb_fail "full removal kept $system_file"
rt_exists 'C:\Program Files\Full Driver' && tb_fail "full removal kept the product's folder"
if [ "$platform" = nt ]; then
    tb_wine sc query TestFlt >/dev/null 2>&1 && tb_fail "full removal kept the service of a stopped driver"
    tb_reg_query "$services\\TestFlt" && tb_fail "full removal kept the driver service's key"
else
    tb_reg_query "$services\\Vxd\\TESTVXD" && tb_fail "full removal kept the VxD key"
fi
tb_reg_query "$(rt_key 'Full Driver')" && tb_fail "still registered"
echo "full removal on $platform: $system_file and the registration are gone"
