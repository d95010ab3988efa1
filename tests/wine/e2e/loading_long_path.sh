#!/usr/bin/env bash
# loading_long_path.sh nt|98 -- a package in a long folder loads.
#
# The LZ file interface that the marker search reads through cannot open a
# path of 128 characters or more; loading then opens the package under its
# short path.  A valid package started from folders of 128, 140 and 200
# characters (and from a package path of exactly 128) shows its start-up
# notice and loads: its wizard opens, and a cancel on the welcome page ends
# it with exit 5.  A package there whose sum is wrong still ends in the
# invalid-package message and exit 2.
set -u
platform=${1:?usage: loading_long_path.sh nt|98}
source "$(dirname "${BASH_SOURCE[0]}")/../testbed.sh"
source "$(dirname "${BASH_SOURCE[0]}")/loading_packages.sh"
tb_begin "loading_long_path_$platform"
tb_new_prefix "$platform"

invalid="The setup file is invalid, corrupted or a virus has modified it. The installer/uninstaller must abort."
exit_declined=5        # EXIT_DECLINED in startup/exit_codes.h
exit_invalid_package=2 # EXIT_INVALID_PACKAGE
work=$TB_LOG/packages
mkdir -p "$work"
echo "Read me first." >"$work/readme.txt"
probe=$(tb_put "$TESTBED_WIN32/notice_probe.exe")
lp_script "$work/acme.su" "Title = Acme Tool" "Banner = Acme Setup" \
    "MsgInit = Checking the long way" "Item01 = T|readme.txt"
lp_package "$work/AcmeSetup.exe" "$work/acme.su" "$work/readme.txt"

# A folder of exactly N characters under C:\, made of names with blanks as
# a profile's download folder has them.
long_folder() {
    local n=$1 folder='C:\Documents and Settings\root\My Downloads' part
    while [ $((${#folder} + 22)) -lt "$n" ]; do folder+='\Long Folder Name 0000'; done
    part=$((n - ${#folder} - 1))
    folder+='\'$(printf 'x%.0s' $(seq "$part"))
    tb_expect "length of the folder" "$n" "${#folder}"
    printf '%s\n' "$folder"
}

# Start PACKAGE from FOLDER; it must show its notice and load, as its
# wizard shows; cancel that.
expect_loads() {
    local name=$1 folder=$2 exe out
    exe=$(tb_put "$work/AcmeSetup.exe" "$folder")
    tb_start "$name" "$exe"
    out=$(tb_wine "$probe" "Acme Setup" 1001 30000) || tb_fail "$name: no start-up notice from $exe"
    lp_cancel_welcome "Acme Setup"
    tb_wait "$name"
    tb_expect "$name: exit code after a cancel on the welcome page" "$exit_declined" "$?"
    tb_expect "$name: notice text" "Checking the long way" "$(tb_value text <<<"$out")"
    echo "$name: loaded from a path of ${#exe} characters"
}

for n in 128 140 200; do
    expect_loads "folder_$n" "$(long_folder $n)"
done
expect_loads "path_128" "$(long_folder $((128 - 14)))"   # folder + "\AcmeSetup.exe": 128

# A damaged package in the longest folder is still refused.
mkdir -p "$work/bad" && cp "$work/AcmeSetup.exe" "$work/bad/"
byte=$(od -An -tu1 -j $((LP_FILE_START + 2)) -N1 "$work/bad/AcmeSetup.exe")
printf "$(printf '\\x%02x' $((byte ^ 1)))" |
    dd of="$work/bad/AcmeSetup.exe" bs=1 seek=$((LP_FILE_START + 2)) conv=notrunc status=none
folder=$(long_folder 200)
rm -rf "$(tb_unix_path "$folder")"
exe=$(tb_put "$work/bad/AcmeSetup.exe" "$folder")
tb_start bad_sum "$exe"
out=$(tb_robot -c 65535 msgbox "Acme Setup") || tb_fail "bad_sum: no invalid-package message"
tb_expect "bad_sum: text" "$invalid" "$(tb_value text <<<"$out")"
tb_expect "bad_sum: icon" error "$(tb_value icon <<<"$out")"
tb_robot -c 65535 click '#32770' "Acme Setup" OK >/dev/null || tb_fail "bad_sum: OK could not be pressed"
tb_wait bad_sum
tb_expect "bad_sum: exit code" "$exit_invalid_package" "$?"
echo "long package paths on $platform: loaded from 128, 140 and 200-character folders; a damaged one refused"
