#!/usr/bin/env bash
# uninstall_remove.sh nt|98 -- "/U:" with a stored log: No changes nothing,
# Yes removes what the log records.
#
# The log names files with companions (.EXE -> .DBG, .HLP -> .FTS -> .GID),
# a shortcut, logged folders, C, S and Q system files, R, X, Y and V keys,
# an N driver service and the U record; the log file lies in a folder with
# blanks.  No to the confirmation: exit 5 and everything stays.  Yes: the
# files, companions, emptied folders, keys with their subkeys and values
# (on NT too, where the system's delete takes one key without subkeys), the
# log file, LogEvnts.dat and the registration go; an R record whose value
# begins with a backslash deletes nothing; C, S and Q files and the driver service stay (no
# Shift and Ctrl held); another product's registration stays.
set -u
platform=${1:?usage: uninstall_remove.sh nt|98}
source "$(dirname "${BASH_SOURCE[0]}")/../testbed.sh"
source "$(dirname "${BASH_SOURCE[0]}")/uninstall_lib.sh"
tb_begin "uninstall_remove_$platform"
tb_new_prefix "$platform"

dir='C:\Program Files\Test Product'
log="$dir\\Unsu.su"
sys='C:\windows\system32'
files=("$dir\\app.exe" "$dir\\help.hlp" "$dir\\Data\\data.txt" 'C:\Menu\Test Product.lnk')
companions=("$dir\\app.DBG" "$dir\\help.FTS" "$dir\\help.GID")
kept=("$sys\\testc.dll" "$sys\\tests.vxd" "$sys\\drivers\\testq.sys")
un_put "${files[@]}" "${companions[@]}" "${kept[@]}" "$dir\\LogEvnts.dat"
un_make_log "$log" \
    "D=$dir" "D=$dir\\Data" "F=$dir\\app.exe" "F=$dir\\help.hlp" "F=$dir\\Data\\data.txt" \
    'D=C:\Menu' 'P=C:\Menu\Test Product.lnk' \
    "C=$sys\\testc.dll" "S=$sys\\tests.vxd" "Q=$sys\\drivers\\testq.sys" \
    'R=TestVendor\TestProduct' 'X=.tpx' 'Y=TestProduct.Doc' 'V=testvxd' 'N=testdrv' 'R=' 'R=\TestVendor' \
    "U=$UN_EXE /U:$log"
un_install_uninstaller "$log"
keys=('HKCU\Software\TestVendor\TestProduct' 'HKCR\.tpx' 'HKCR\TestProduct.Doc\shell\open\command'
      'HKCR\TestProduct.Doc\DefaultIcon' 'HKLM\System\CurrentControlSet\Services\Vxd\testvxd'
      'HKCU\Software\TestVendor\TestProduct\Settings\Window' 'HKCU\Software\TestVendor\TestProduct\Recent'
      'HKCR\.tpx\ShellNew' 'HKCR\TestProduct.Doc\shell\print\command' 'HKCR\TestProduct.Doc\CLSID')
for k in "${keys[@]}"; do un_add_key "$k" /v Value /d "kept until the uninstall"; done
other='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\OtherProduct'
un_add_key "$other" /v DisplayName /d Other
tb_wine sc create testdrv type= kernel start= demand binpath= "$sys\\drivers\\testq.sys" >/dev/null 2>&1 ||
    tb_fail "cannot create the driver service"

# No: nothing changes.
un_start declined "$log"
un_confirm '&No'
un_end declined 5
un_expect_present "after No" "$log" "${files[@]}" "${companions[@]}" "${kept[@]}" "$dir\\LogEvnts.dat"
for k in "${keys[@]}" "$UN_KEY"; do un_expect_key "after No" "$k"; done

# Yes: removed as the log records.
un_start removed "$log"
un_confirm '&Yes'
un_finish
un_end removed 0
un_expect_absent "after Yes" "${files[@]}" "${companions[@]}" "$log" "$dir\\LogEvnts.dat" \
    "$dir\\Data" 'C:\Menu' "$dir"
un_expect_present "after Yes (not removed without Shift and Ctrl)" "${kept[@]}"
for k in "${keys[@]}" 'HKCR\TestProduct.Doc' "$UN_KEY"; do un_expect_no_key "after Yes" "$k"; done
un_expect_key "after Yes (only the logged subkey goes; 'R=\TestVendor' names none)" 'HKCU\Software\TestVendor'
un_expect_key "after Yes (an empty R record deletes nothing)" 'HKCU\Software'
un_expect_key "after Yes (another product)" "$other"
tb_wine sc query testdrv >/dev/null 2>&1 || tb_fail "after Yes: the driver service was deleted"
un_expect_present "after Yes (the uninstaller copy stays)" "$UN_EXE"

# A second start finds no log file and ends at once, silently.
un_start again "$log"
un_end again 0
echo "uninstall on $platform: No kept everything; Yes removed ${#files[@]} files, ${#companions[@]} companions, ${#keys[@]} keys and the registration"
