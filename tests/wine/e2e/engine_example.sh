#!/usr/bin/env bash
# engine_example.sh nt|98 -- "/A" installs the example product.
#
# Every item lands where its kind letter says (S only on 98, Q only on NT,
# lower-case letters as plain files), with the package's file time and its
# bytes; the shortcuts point at their targets; the registry values are
# written; the stored log holds the records in the order the sequence made
# the changes; the exit code is 0.
set -u
platform=${1:?usage: engine_example.sh nt|98}
source "$(dirname "${BASH_SOURCE[0]}")/../testbed.sh"
source "$(dirname "${BASH_SOURCE[0]}")/engine_lib.sh"
tb_begin "engine_example_$platform"
tb_new_prefix "$platform"

src=$TB_SOURCE_DIR/example/files
helper=$TESTBED_WIN32/example/acmehelp.dll
[ -f "$helper" ] || tb_fail "no $helper; build first (make build)"
"$EN_SUPACK" build "$TB_SOURCE_DIR/example/acme.script" -o "$TB_LOG/AcmeSetup.exe" --quiet \
    --source "$src" --source "$TESTBED_WIN32/example" || tb_fail "supack build of the example failed"
exe=$(tb_put "$TB_LOG/AcmeSetup.exe")
package_time=$(stat -c %Y "$(tb_unix_path "$exe")")

tb_start setup "$exe" /A
tb_wait setup
tb_expect "exit code of /A" 0 "$?"

target='C:\Program Files\Acme PacketDisc'
declare -A menu=([nt]='C:\ProgramData\Microsoft\Windows\Start Menu\Programs'
                 [98]="C:\\users\\$(id -un)\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs")
programs="${menu[$platform]}\\Acme PacketDisc"

#   installed path | source file | platform (both, nt or 98) | record letter
items=(
    "$EN_SYS\\AcmeHelp.dll|$helper|both|C"
    "$EN_SYS\\ACMEPKT.VXD|$src/S/ACMEPKT.VXD|98|S"
    "$EN_SYS\\DRIVERS\\AcmePkt.sys|$src/Q/DRIVERS/AcmePkt.sys|nt|Q"
    "$target\\PacketDisc.exe|$src/T/PacketDisc.exe|both|F"
    "$target\\Docs\\ReadMe.txt|$src/T/Docs/ReadMe.txt|both|F"
    "$target\\Samples\\Sample1.apd|$src/t_/Samples/Sample1.apd|both|F"
    "$EN_WIN\\AcmePD.ini|$src/W/AcmePD.ini|both|F"
    "$EN_WIN\\AcmeCD.log|$src/w_/AcmeCD.log|both|F"
    "$EN_SYS\\AcmeData.cfg|$src/c_/AcmeData.cfg|both|F"
    "$EN_SYS\\AcmeHook.dat|$src/s_/AcmeHook.dat|both|F"
    "C:\\AcmeShared\\Licence.txt|$src/other/Licence.txt|both|F"
    "$programs\\Welcome.txt|$src/p_/Acme PacketDisc/Welcome.txt|both|F"
    "$EN_SYS\\AcmeNT.dat|$src/q_/AcmeNT.dat|both|F"
)
for row in "${items[@]}"; do
    IFS='|' read -r win file where _ <<<"$row"
    if [ "$where" = both ] || [ "$where" = "$platform" ]; then
        en_same_file "installed item" "$win" "$file"
        en_time_is "installed item" "$win" "$package_time"
    else
        en_absent "item of the other platform" "$win"
    fi
done

# Shortcuts: saved under their own names, pointing at their targets.
for link in "PacketDisc.lnk|$target\\PacketDisc.exe" "Read Me.lnk|$target\\Docs\\ReadMe.txt"; do
    IFS='|' read -r name want <<<"$link"
    unix=$(tb_unix_path "$programs\\$name")
    [ -f "$unix" ] || tb_fail "shortcut $name was not saved"
    grep -aqF "$want" "$unix" || tb_fail "shortcut $name does not point at $want"
done

tb_expect "Registry: Path" "$target\\" "$(tb_reg_query 'HKCU\Software\Acme\PacketDisc' Path)"
vxd=$(tb_reg_query 'HKLM\System\CurrentControlSet\Services\Vxd\ACMEPKT' StaticVxd) || vxd='(none)'
declare -A want_vxd=([nt]='(none)' [98]=ACMEPKT.vxd)
tb_expect "RegistryFsd: StaticVxd" "${want_vxd[$platform]}" "$vxd"

# The stored log: the records in the order the sequence made the changes.
declare -A driver=([nt]='N=AcmePkt' [98]='V=ACMEPKT')
want=(
    'D=C:\Program Files\Acme PacketDisc'
    "C=$EN_SYS\\AcmeHelp.dll"
)
[ "$platform" = 98 ] && want+=("S=$EN_SYS\\ACMEPKT.VXD")
[ "$platform" = nt ] && want+=("Q=$EN_SYS\\DRIVERS\\AcmePkt.sys")
want+=(
    "F=$target\\PacketDisc.exe"
    "D=$target\\Docs" "F=$target\\Docs\\ReadMe.txt"
    "D=$target\\Samples" "F=$target\\Samples\\Sample1.apd"
    "F=$EN_WIN\\AcmePD.ini" "F=$EN_WIN\\AcmeCD.log"
    "F=$EN_SYS\\AcmeData.cfg" "F=$EN_SYS\\AcmeHook.dat"
    'D=C:\AcmeShared' 'F=C:\AcmeShared\Licence.txt'
    "D=$programs" "P=$programs\\PacketDisc.lnk" "P=$programs\\Read Me.lnk" "F=$programs\\Welcome.txt"
    "F=$EN_SYS\\AcmeNT.dat"
    'R=Acme\PacketDisc' 'X=.apd' 'Y=AcmePacketDisc.Document' "${driver[$platform]}"
)
logfile=$(tb_unix_path "$target\\Unsu.su")
[ -f "$logfile" ] || tb_fail "no log file $target\\Unsu.su"
"$EN_SUPACK" explode "$logfile" "$TB_LOG/log.txt" >/dev/null || tb_fail "the log file does not expand"
records=$(tr -d '\r' <"$TB_LOG/log.txt" | sed -n '/^MS$/,$p' | sed 1d)
tb_expect "log records" "$(printf '%s\n' "${want[@]}")" "$(grep -v '^U=' <<<"$records")"
tb_expect "last record" U "$(tail -1 <<<"$records" | cut -c1)"
echo "example product on $platform: ${#want[@]} records, every item in place with the package's time"
