#!/usr/bin/env bash
# installed_copy.sh nt|98 -- installed-copy detection, called as the
# welcome page calls it (installed_copy_fixture.exe): registrations written
# with `reg add`, stored logs made with `supack implode`, older packages
# assembled byte by byte.
#
# Found (2): the current form with blanks in every path and a Title that
# differs from the registered one only in blanks; C, S, Q, D and P records
# before the first F record; an UpgradeFileName reaching into a subfolder;
# the older form, also under a path too long for the LZ interface's buffer
# (opened under its short path); an older segment of exactly 32,000 bytes;
# a found folder of exactly 127 characters.  Locked (1): the upgrade file
# held open without sharing, then found once released (a second Next
# repeats the detection); a read-only file; an installation whose first
# item lies in a subfolder, located by the F record that names the upgrade
# file (also beside a later F record).  None (0): no registration,
# the upgrade file absent or named by no F record, the log file
# deleted or damaged, a value over 256 bytes, an older package with an
# imploded first segment or one marker only, an older segment over 32,000
# bytes, a folder of 128 characters.  The TargetFolder changes only with 2,
# and detection leaves the SetupScript alone (the fixture checks that).
set -u
platform=${1:?usage: installed_copy.sh nt|98}
source "$(dirname "${BASH_SOURCE[0]}")/../testbed.sh"
source "$(dirname "${BASH_SOURCE[0]}")/uninstall_lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/loading_packages.sh"
tb_begin "installed_copy_$platform"
tb_new_prefix "$platform"

fixture=$(tb_put "$TESTBED_WIN32/installed_copy_fixture.exe")
hold=$(tb_put "$TESTBED_WIN32/hold_file_fixture.exe")
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\AcmeCDWriter'
title='Acme  CD Wri ter'   # registered as "Acme CD Writer": the same key name
before='C:\Before\'
dir='C:\Program Files\Acme CD'
log="$dir\\Unsu.su"
work=$TB_LOG/work
mkdir -p "$work"

# register VALUE -- the registration's "UninstallString".
register() {
    un_add_key "$key" /v DisplayName /d 'Acme CD Writer'
    un_add_key "$key" /v UninstallString /d "$1"
}

# detect WHAT UPGRADE RESULT [TARGET] -- run the detection with the
# "Upgrade" option UPGRADE; expect RESULT and the TargetFolder TARGET
# (default: unchanged).
detect() {
    local what=$1 upgrade=$2 want=$3 target=${4:-$before} out rc
    tb_wine "$fixture" "$title" "$upgrade" "$before" >"$work/fixture.out" 2>&1
    rc=$?
    out=$(tr -d '\r' <"$work/fixture.out")
    printf '%s\n%s\n' "--- $what" "$out" >>"$TB_LOG/fixture.log"
    tb_expect "$what: result" "$want" "$(tb_value result <<<"$out")"
    tb_expect "$what: exit code" "$want" "$rc"
    tb_expect "$what: target folder" "$target" "$(tb_value target <<<"$out")"
}

# older_package WINPATH TEXTFILE [imploded|one-marker] -- an older package:
# a program image, a marker, TEXTFILE as stored (or imploded), a marker, a
# file segment and its marker (or, with one-marker, nothing behind the text).
older_package() {
    local unix how=${3:-plain}
    unix=$(tb_unix_path "$1")
    mkdir -p "$(dirname "$unix")"
    { printf 'MZ an older program image\r\n'; lp_marker; } >"$unix"
    case $how in
    imploded) lp_implode "$2" "$work/segment" && cat "$work/segment" >>"$unix" ;;
    *) cat "$2" >>"$unix" ;;
    esac
    [ "$how" = one-marker ] && return 0
    { lp_marker; printf 'file data'; lp_marker; } >>"$unix"
}

# older_text FILE RECORD... -- a script, the "MS" line and the records.
older_text() {
    local file=$1
    shift
    { un_script; printf '\r\nMS\r\n'; printf '%s\r\n' "$@"; } >"$file"
}

# ---- nothing registered
detect "no registration" 'Y,Acme.exe' 0

# ---- the current form
un_put "$dir\\Acme.exe" "$dir\\Bin\\AcmeRun.exe" 'C:\Other\Later.exe'
un_make_log "$log" "D=$dir" 'C=C:\windows\system32\acmec.dll' 'S=C:\windows\system32\acmes.vxd' \
    'Q=C:\windows\system32\drivers\acmeq.sys' 'P=C:\Menu\Acme.lnk' "F=$dir\\Acme.exe" \
    'F=C:\Other\Later.exe' "U=$UN_EXE /U:$log"
register "$UN_EXE /U:$log"
detect "current form" 'Y,Acme.exe' 2 "$dir\\"
detect "lower-case y, a name in a subfolder" 'y Bin\AcmeRun.exe' 2 "$dir\\Bin\\"
detect "upgrade file absent" 'Y,Missing.exe' 0
detect "upgrade file only beside a later F record, which names it" 'Y,Later.exe' 2 'C:\Other\'
register "$UN_EXE /U:$log$(printf ' %.0s' {1..250})"   # over 256 bytes: not read at all
detect "value over 256 bytes" 'Y,Acme.exe' 0
register "$UN_EXE /U:$log"

# ---- the first item in a subfolder: the F record that names the upgrade
# file locates it, also with the name's own folders
un_make_log "$log" "D=$dir" "D=$dir\\Bin" "F=$dir\\Bin\\AcmeRun.exe" "F=$dir\\Acme.exe" "U=$UN_EXE /U:$log"
detect "first item in a subfolder, the upgrade file beside it" 'Y AcmeRun.exe' 2 "$dir\\Bin\\"
detect "first item in a subfolder, the upgrade file in the folder above" 'Y Acme.exe' 2 "$dir\\"
detect "first item in a subfolder, named with its folder" 'Y Bin\AcmeRun.exe' 2 "$dir\\Bin\\"
detect "a name no record ends in" 'Y cmeRun.exe' 0
un_make_log "$log" "D=$dir" 'C=C:\windows\system32\acmec.dll' 'S=C:\windows\system32\acmes.vxd' \
    'Q=C:\windows\system32\drivers\acmeq.sys' 'P=C:\Menu\Acme.lnk' "F=$dir\\Acme.exe" \
    'F=C:\Other\Later.exe' "U=$UN_EXE /U:$log"

# ---- held open, then released: a second detection finds it
rm -f "$(tb_unix_path 'C:\release')" "$(tb_unix_path 'C:\again')"
tb_start holder "$hold" "$dir\\Acme.exe" 'C:\release'
for ((n = 0; n < 100; n++)); do grep -q holding "$TB_LOG/holder.out" 2>/dev/null && break; sleep 0.1; done
grep -q holding "$TB_LOG/holder.out" || tb_fail "the fixture does not hold the file"
tb_start again "$fixture" "$title" 'Y,Acme.exe' "$before" 'C:\again'
for ((n = 0; n < 200; n++)); do grep -q waiting "$TB_LOG/again.out" 2>/dev/null && break; sleep 0.1; done
out=$(tr -d '\r' <"$TB_LOG/again.out")
tb_expect "held open: result" 1 "$(tb_value result <<<"$out")"
tb_expect "held open: target folder" "$before" "$(tb_value target <<<"$out")"
un_put 'C:\release'
tb_wait holder
tb_expect "the holder released the file" 0 "$?"
un_put 'C:\again'
tb_wait again
tb_expect "released: exit code" 2 "$?"
out=$(tr -d '\r' <"$TB_LOG/again.out")
tb_expect "released: second result" 2 "$(tb_values result <<<"$out" | tail -1)"
tb_expect "released: target folder" "$dir\\" "$(tb_values target <<<"$out" | tail -1)"

# ---- read-only.  Run as root, Wine would open a read-only file for writing
# all the same (root passes the Unix permissions), so the file is also made
# immutable, which no one may open for writing; cleared again at once.
readonly_unix=$(tb_unix_path "$dir\\Acme.exe")
tb_wine attrib +r "$dir\\Acme.exe" >/dev/null 2>&1 || tb_fail "attrib +r failed"
if chattr +i "$readonly_unix" 2>/dev/null; then
    trap 'rc=$?; chattr -i "$readonly_unix" 2>/dev/null; (exit $rc); tb_on_exit' EXIT
    detect "read-only upgrade file" 'Y,Acme.exe' 1
    chattr -i "$readonly_unix"
    trap tb_on_exit EXIT
else
    echo "note: this file system has no immutable files; the read-only case was not run"
fi
tb_wine attrib -r "$dir\\Acme.exe" >/dev/null 2>&1

# ---- damaged and deleted logs
cp "$(tb_unix_path "$log")" "$work/log.good"
head -c -2 "$work/log.good" >"$(tb_unix_path "$log")"
detect "log cut short" 'Y,Acme.exe' 0
printf 'not an imploded stream' >"$(tb_unix_path "$log")"
detect "log not imploded" 'Y,Acme.exe' 0
rm -f "$(tb_unix_path "$log")"
detect "log deleted" 'Y,Acme.exe' 0

# ---- the older form
un_put 'C:\Old Acme\Acme.exe'
older_text "$work/old.txt" 'D=C:\Old Acme' 'S=C:\windows\system32\acme.vxd' 'F=C:\Old Acme\Acme.exe'
older_package 'C:\Old\OldSetup.exe' "$work/old.txt"
register 'C:\Old\OldSetup.exe'
detect "older form" 'Y,Acme.exe' 2 'C:\Old Acme\'
deep='C:\'$(printf 'o%.0s' {1..60})'\'$(printf 'l%.0s' {1..60})'\OldSetup.exe'   # 135 characters
older_package "$deep" "$work/old.txt"
register "$deep"
detect "older form under a path of ${#deep} characters" 'Y,Acme.exe' 2 'C:\Old Acme\'
older_package 'C:\Old\OldSetup.exe' "$work/old.txt" imploded
register 'C:\Old\OldSetup.exe'
detect "older form, imploded first segment" 'Y,Acme.exe' 0
older_package 'C:\Old\OldSetup.exe' "$work/old.txt" one-marker
detect "older form, one marker only" 'Y,Acme.exe' 0
# A first segment of exactly 32,000 bytes is read; one byte more is refused.
size=$(stat -c %s "$work/old.txt")
{ cat "$work/old.txt"; head -c $((32000 - size - 2)) /dev/zero | tr '\0' x; printf '\r\n'; } >"$work/full.txt"
tb_expect "size of the full segment" 32000 "$(stat -c %s "$work/full.txt")"
older_package 'C:\Old\OldSetup.exe' "$work/full.txt"
detect "older segment of 32,000 bytes" 'Y,Acme.exe' 2 'C:\Old Acme\'
{ cat "$work/full.txt"; printf 'x'; } >"$work/over.txt"
older_package 'C:\Old\OldSetup.exe' "$work/over.txt"
detect "older segment of 32,001 bytes" 'Y,Acme.exe' 0

# ---- the found folder and the TargetFolder's 127 characters
fits='C:\'$(printf 'f%.0s' {1..123})'\'   # 127 characters
over='C:\'$(printf 'g%.0s' {1..124})'\'   # 128 characters
tb_expect "length of the folder that fits" 127 "${#fits}"
un_put "${fits}Acme.exe" "${over}Acme.exe"
un_make_log "$log" "F=${fits}Acme.exe"
register "$UN_EXE /U:$log"
detect "found folder of 127 characters" 'Y,Acme.exe' 2 "$fits"
un_make_log "$log" "F=${over}Acme.exe"
detect "found folder of 128 characters" 'Y,Acme.exe' 0
echo "installed-copy detection on $platform: found, locked and not found cases passed"
