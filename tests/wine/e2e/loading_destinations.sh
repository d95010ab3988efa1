#!/usr/bin/env bash
# loading_destinations.sh nt|98 -- setup loading refuses what would reach
# outside the product: item destinations that are no full path once their
# kind letter is expanded (F|rel.txt, F|\rel, F|C:rel, an unknown kind
# letter), device names in any level of a path, and a Title, "Registry",
# "RegistryX", "RegistryY" or driver name that names its parent key.  Each ends in the invalid-package message
# naming the line and exit code 2, and the user's files of the same names,
# another product's registration and another program's settings stay as
# they were.  A UNC destination keeps both of its backslashes and installs
# on the share.
#
# The packages are assembled byte by byte (loading_packages.sh), since the
# packaging tool refuses every one of them; each runs unattended ("/A"),
# so a package loading took would install at once.  The programs start
# with C:\ as their current folder, where the relative forms would land.
set -u
platform=${1:?usage: loading_destinations.sh nt|98}
source "$(dirname "${BASH_SOURCE[0]}")/../testbed.sh"
source "$(dirname "${BASH_SOURCE[0]}")/loading_packages.sh"
tb_begin "loading_destinations_$platform"
tb_new_prefix "$platform"

invalid="The setup file is invalid, corrupted or a virus has modified it. The installer/uninstaller must abort."
exit_done=0            # EXIT_DONE in startup/exit_codes.h
exit_invalid_package=2 # EXIT_INVALID_PACKAGE
work=$TB_LOG/packages
mkdir -p "$work"
echo "Read me first." >"$work/readme.txt"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
c=$WINEPREFIX/drive_c

# The user's own files where the relative forms would install, and another
# product's registration and another program's settings.
user_text="The user's own file."
mkdir -p "$c/Docs"
for f in rel.txt rel Docs/Manual.txt; do printf '%s\n' "$user_text" >"$c/$f"; done
tb_wine reg add "$uninstall_key\\OtherProduct" /v DisplayName /d "Other Product" /f >/dev/null 2>&1 ||
    tb_fail "cannot register the other product"
tb_wine reg add 'HKCU\Software\OtherProgram' /v Setting /d kept /f >/dev/null 2>&1 ||
    tb_fail "cannot write the other program's setting"

# package NAME LINE... -- a package of those script lines and one file segment.
package() {
    local name=$1
    shift
    lp_script "$work/$name.su" "$@" "Title = Acme Tool" "Banner = Acme Setup" "Uninstaller = Y"   # the first line of a key counts
    lp_package "$work/$name.exe" "$work/$name.su" "$work/readme.txt"
    tb_put "$work/$name.exe" 'C:\Install'
}

# refused NAME WRONG LINE... -- the package of LINEs, run unattended, shows
# the invalid-package message with "Wrong line: WRONG" and ends with 2.
refused() {
    local name=$1 wrong=$2 exe out
    shift 2
    exe=$(package "$name" "$@")
    tb_start "$name" "$exe" /A
    out=$(tb_robot -c 65535 msgbox "Acme Setup") || tb_fail "$name: no invalid-package message"
    tb_expect "$name: text" "$invalid\\n\\nWrong line: $wrong" "$(tb_value text <<<"$out")"
    tb_robot -c 65535 click '#32770' "Acme Setup" OK >/dev/null || tb_fail "$name: OK could not be pressed"
    tb_wait "$name"
    tb_expect "$name: exit code" "$exit_invalid_package" "$?"
    echo "$name: refused at loading with \"Wrong line: $wrong\", exit $exit_invalid_package"
}

# Relative destinations and an unknown kind letter.
refused relative 'F|rel.txt' 'DirTarget =' 'Item01 = F|rel.txt'
refused rooted 'F|\rel' 'DirTarget =' 'Item01 = F|\rel'
refused drive_relative 'F|C:rel' 'DirTarget =' 'Item01 = F|C:rel'
refused unknown_kind 'X|Docs\Manual.txt' 'DirTarget =' 'Item01 = X|Docs\Manual.txt'
refused no_target 'T|readme.txt' 'DirTarget =' 'Item01 = T|readme.txt'
for f in rel.txt rel Docs/Manual.txt; do
    tb_expect "the user's C:/$f" "$user_text" "$(cat "$c/$f")"
done
[ ! -e "$c/readme.txt" ] || tb_fail "no_target: C:\\readme.txt was installed"

# Device names, in any level of the path.
refused device_nul 'T|NUL' 'DirTarget = Acme Tool' 'Item01 = T|NUL'
refused device_com1 'T|COM1' 'DirTarget = Acme Tool' 'Item01 = T|COM1'
refused device_nul_txt 'T|Docs\Nul.txt' 'DirTarget = Acme Tool' 'Item01 = T|Docs\Nul.txt'   # "\n" would be a line break
refused device_nul_folder 'T|NUL\readme.txt' 'DirTarget = Acme Tool' 'Item01 = T|NUL\readme.txt'
refused device_com1_log 'W|Acme\Com1.log' 'Item01 = W|Acme\Com1.log'
[ ! -e "$c/Program Files/Acme Tool" ] || tb_fail "a device-name package made its target folder"
[ ! -e "$c/windows/Acme" ] || tb_fail "a device-name package made C:\\windows\\Acme"

# Key names that name their parent key.
refused title_backslash 'Title = \' 'Title = \' 'DirTarget = Acme Tool' 'Item01 = T|readme.txt'
refused registry_backslash 'Registry = \' 'Registry = \' 'DirTarget = Acme Tool' 'Item01 = T|readme.txt'
# "Registry =" first: the lookup's prefix match would read a later
# "RegistryX" line as "Registry".
for option in 'RegistryX = \' 'RegistryY = Acme\\Types' 'RegistryNTSys = \AcmeDrv' 'RegistryFsd = ACMEFSD\'; do
    refused "key_${option%% *}" "$option" 'Registry =' "$option" 'DirTarget = Acme Tool' 'Item01 = T|readme.txt'
done
tb_expect "the other product's registration" "Other Product" "$(tb_reg_query "$uninstall_key\\OtherProduct" DisplayName)"
tb_reg_query "$uninstall_key" DisplayName >/dev/null && tb_fail "a DisplayName was written onto the Uninstall key"
tb_expect "the other program's setting" kept "$(tb_reg_query 'HKCU\Software\OtherProgram' Setting)"
tb_reg_query 'HKCU\Software' Path >/dev/null && tb_fail "a Path value was written onto HKCU\\Software"

# A UNC destination: the prefix's share \\server\share is a folder of drive C.
mkdir -p "$c/UncShare" "$WINEPREFIX/dosdevices/unc/server"
ln -sfn "$c/UncShare" "$WINEPREFIX/dosdevices/unc/server/share"
exe=$(package unc 'Uninstaller = N' 'DirTarget =' 'Item01 = F|\\server\share\Unc\unc.txt')
tb_start unc "$exe" /A
tb_wait unc
tb_expect "unc: exit code" "$exit_done" "$?"
tb_expect "unc: the file on the share" "Read me first." "$(cat "$c/UncShare/Unc/unc.txt" 2>/dev/null)"
[ ! -e "$c/server" ] || tb_fail "unc: the share's path was taken relative to C:\\ (C:\\server)"
echo "unc: F|\\\\server\\share\\Unc\\unc.txt installed on the share"

tb_stop_prefix
echo "loading destinations on $platform: relative forms, device names and parent key names refused; UNC kept"
