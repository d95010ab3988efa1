#!/usr/bin/env bash
# roundtrip_cases.sh nt|98 -- round trips of small supack-built products,
# installed unattended and removed through their stored commands:
#
#   - an empty target folder ("DirTarget" empty): the log goes into the
#     Windows folder, and the command removes the installation;
#   - two products side by side: removing one leaves the other's files,
#     log and registration, and the other is removed after;
#   - the key refused (an access list that denies everything): exit code
#     11 and no message; the log file holds the command in its U record,
#     and that command removes the files;
#   - the Windows folder taking no new file: "MsgErrCopyFile" naming
#     Unsu.exe, exit code 11, the files installed, and nothing registered.
set -u
platform=${1:?usage: roundtrip_cases.sh nt|98}
source "$(dirname "${BASH_SOURCE[0]}")/../testbed.sh"
source "$(dirname "${BASH_SOURCE[0]}")/registration_lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/roundtrip_lib.sh"
tb_begin "roundtrip_cases_$platform"
tb_new_prefix "$platform"
unsu='C:\windows\Unsu.exe'
pf='C:\Program Files'

# An empty target folder: no directory page, the log in the Windows folder.
rg_small_package "$TB_LOG/empty" 'Empty Target' 'DirTarget =' 'Item01 = W|EmptyTarget.txt'
rt_install_auto empty "$(rg_put_package)" 0
command=$(rt_registered 'Empty Target')
tb_expect "empty target: UninstallString" "$unsu /U:C:\\windows\\Unsu.su" "$command"
mapfile -t records < <(rt_log_records 'C:\windows\Unsu.su')
tb_expect "empty target: records" "F=C:\\windows\\EmptyTarget.txt U=$command" "${records[*]}"
rt_uninstall empty-remove "$command" 0
rt_expect_removed "empty target" "${records[@]}" 'F=C:\windows\Unsu.su'
tb_reg_query "$(rt_key 'Empty Target')" && tb_fail "empty target: still registered"

# Two products side by side.
declare -A cmd logs
for p in One Two; do
    rg_small_package "$TB_LOG/side$p" "Side $p" "DirTarget = Side $p" "Item01 = T|$p.txt" "Item02 = T|Data\\$p.dat" \
        'Item03 = W|Side.ini'
    rt_install_auto "side$p" "$(rg_put_package)" 0
    cmd[$p]=$(rt_registered "Side $p")
    tb_expect "side $p: UninstallString" "$unsu /U:$pf\\Side $p\\Unsu.su" "${cmd[$p]}"
    logs[$p]=$(rt_log_records "$pf\\Side $p\\Unsu.su")
done
RG_SCRIPT=$TB_LOG/sideOne/setup.script
rt_uninstall sideOne-remove "${cmd[One]}" 0
mapfile -t records <<<"${logs[One]}"
rt_expect_removed "side One removed" "${records[@]}"
rt_exists "$pf\\Side One" && tb_fail "side One: its folder stays"
for f in 'Two.txt' 'Data\Two.dat' 'Unsu.su'; do
    rt_exists "$pf\\Side Two\\$f" || tb_fail "removing Side One took Side Two's $f"
done
tb_expect "Side Two's registration after Side One went" "${cmd[Two]}" "$(rt_registered 'Side Two')"
# Both products logged the same W file; the first removal took it.
RG_SCRIPT=$TB_LOG/sideTwo/setup.script
rt_uninstall sideTwo-remove "${cmd[Two]}" 0
tb_expect "side Two: the shared file is asked about as missing" 1 "$RT_MISSING"
mapfile -t records <<<"${logs[Two]}"
rt_expect_removed "side Two removed" "${records[@]}"
tb_reg_query "$(rt_key 'Side Two')" && tb_fail "side Two: still registered"

# The key refused.
rg_small_package "$TB_LOG/refused" 'Key Refused' 'DirTarget = Key Refused' 'Item01 = T|kept.txt'
fx=$(tb_put "$TESTBED_WIN32/registration_fixture.exe")
refused=$(rt_key 'Key Refused')
tb_expect "the key's access list" "denied: 1" "$(tb_wine "$fx" denykey "${refused#HKLM\\}" | tr -d '\r')"
rt_install_auto refused "$(rg_put_package)" 11
mapfile -t records < <(rt_log_records "$pf\\Key Refused\\Unsu.su")
command="$unsu /U:$pf\\Key Refused\\Unsu.su"
tb_expect "key refused: the U record" "U=$command" "${records[-1]}"
rt_uninstall refused-remove "$command" 0
rt_expect_removed "key refused, removed by the logged command" "${records[@]}"

# The Windows folder takes no new file.
rg_small_package "$TB_LOG/locked" 'Locked Windows' 'DirTarget = Locked Windows' 'Item01 = T|app.txt'
pkg=$(rg_put_package)
rm -f "$(tb_unix_path "$unsu")"
if rg_immutable "$(tb_unix_path 'C:\windows')"; then
    tb_start locked "$pkg" /A
    box=$(tb_robot -c 65535 msgbox 'Locked Windows Setup') || tb_fail "locked: no message"
    tb_expect "locked: message" "Cannot write $unsu." "$(tb_value text <<<"$box")"
    tb_wait locked
    rc=$?
    rg_mutable "$(tb_unix_path 'C:\windows')"
    tb_expect "locked: exit code" 11 "$rc"
    rt_exists "$pf\\Locked Windows\\app.txt" || tb_fail "locked: the product's file is missing"
    rt_exists "$unsu" && tb_fail "locked: Unsu.exe was written"
    rt_exists "$pf\\Locked Windows\\Unsu.su" && tb_fail "locked: a log file was written"
    tb_reg_query "$(rt_key 'Locked Windows')" && tb_fail "locked: the product was registered"
else
    echo "note: this file system has no immutable folders; the locked Windows folder was not tried"
fi
echo "round trips on $platform: empty target, side by side, key refused, locked Windows folder"
