#!/usr/bin/env bash
# loading_invalid_package.sh nt|98 -- every fault of a package that
# setup loading finds ends in the one invalid-package message (error icon,
# OK, no owner) and exit code 2; a fault in an item line adds that line.
#
# The caption is the script's "Banner" once the script is read, "Setup"
# before.  Each case is a package assembled byte by byte (loading_packages.sh)
# with one fault: the sum, a missing marker, wrong item lines, a 65th item,
# and scripts too long for the text buffer.  A script one byte shorter than
# the limit loads (its wizard opens; cancelled, exit 5), so the limit is
# where it should be.
set -u
platform=${1:?usage: loading_invalid_package.sh nt|98}
source "$(dirname "${BASH_SOURCE[0]}")/../testbed.sh"
source "$(dirname "${BASH_SOURCE[0]}")/loading_packages.sh"
tb_begin "loading_invalid_package_$platform"
tb_new_prefix "$platform"

invalid="The setup file is invalid, corrupted or a virus has modified it. The installer/uninstaller must abort."
exit_declined=5        # EXIT_DECLINED in startup/exit_codes.h
exit_invalid_package=2 # EXIT_INVALID_PACKAGE
work=$TB_LOG/packages
mkdir -p "$work"
echo "Read me first." >"$work/readme.txt"
echo "Second file." >"$work/second.txt"

# Start PACKAGE, read its message box (CAPTION), check text, icon and
# button, press OK and check the exit code.
expect_invalid() {
    local name=$1 package=$2 caption=$3 text=$4 exe out
    exe=$(tb_put "$package" 'C:\Install')
    tb_start "$name" "$exe"
    out=$(tb_robot -c 65535 msgbox "$caption") || tb_fail "$name: no message box captioned '$caption'"
    tb_expect "$name: text" "$text" "$(tb_value text <<<"$out")"
    tb_expect "$name: icon" error "$(tb_value icon <<<"$out")"
    tb_expect "$name: buttons" "id=1 default=1 caption=OK" "$(tb_values button <<<"$out")"
    tb_robot -c 65535 click '#32770' "$caption" OK >/dev/null || tb_fail "$name: OK could not be pressed"
    tb_wait "$name"
    tb_expect "$name: exit code" "$exit_invalid_package" "$?"
    echo "$name: invalid-package message read and answered, exit $exit_invalid_package"
}

good_script=(
    "Title = Acme Tool"
    "Banner = Acme Setup"
    "MsgInit = Checking the Acme Tool package..."
    "Item01 = T|readme.txt"
    "Item02 = T|Docs\\second.txt"
)
lp_script "$work/good.su" "${good_script[@]}"

# The sum: one byte of the first file segment changed (loading does not
# expand file segments, so only the sum can notice).
lp_package "$work/bad_sum.exe" "$work/good.su" "$work/readme.txt" "$work/second.txt"
byte=$(od -An -tu1 -j $((LP_FILE_START + 2)) -N1 "$work/bad_sum.exe")
printf "$(printf '\\x%02x' $((byte ^ 1)))" |
    dd of="$work/bad_sum.exe" bs=1 seek=$((LP_FILE_START + 2)) conv=notrunc status=none
expect_invalid bad_sum "$work/bad_sum.exe" "Acme Setup" "$invalid"

# Unattended ("/A"), nobody answers: the message still shows, closes by
# itself after its 5 s and the run ends with the same exit code.
exe=$(tb_put "$work/bad_sum.exe" 'C:\Install')
start=$(date +%s%N)
tb_start bad_sum_auto "$exe" /A
out=$(tb_robot -c 65535 msgbox "Acme Setup") || tb_fail "bad_sum_auto: no message box"
tb_expect "bad_sum_auto: text" "$invalid" "$(tb_value text <<<"$out")"
tb_wait bad_sum_auto
tb_expect "bad_sum_auto: exit code" "$exit_invalid_package" "$?"
ms=$((($(date +%s%N) - start) / 1000000))
[ $ms -ge 5000 ] || tb_fail "bad_sum_auto: the message closed after $ms ms, before its 5 s"
echo "bad_sum_auto: the invalid-package message closed by itself after $ms ms, exit $exit_invalid_package"

# No second marker: the package cut behind the script segment, sealed again.
lp_package "$work/full.exe" "$work/good.su" "$work/readme.txt" "$work/second.txt"
head -c "$LP_SCRIPT_END" "$work/full.exe" >"$work/no_marker.exe"
lp_seal "$work/no_marker.exe"
expect_invalid no_marker "$work/no_marker.exe" "Setup" "$invalid"

# Item lines a packaging tool would refuse, each named in the message.
wrong_bar=("${good_script[@]:0:4}" 'Item02 = T:\Docs\second.txt')
lp_script "$work/wrong_bar.su" "${wrong_bar[@]}"
lp_package "$work/wrong_bar.exe" "$work/wrong_bar.su" "$work/readme.txt" "$work/second.txt"
expect_invalid wrong_bar "$work/wrong_bar.exe" "Acme Setup" "$invalid\\n\\nWrong line: T:\\Docs\\second.txt"

tab_shortcut=("${good_script[@]}" $'Item03 = P|Acme\\Tool.lnk\t, T|readme.txt')
lp_script "$work/tab_shortcut.su" "${tab_shortcut[@]}"
lp_package "$work/tab_shortcut.exe" "$work/tab_shortcut.su" "$work/readme.txt" "$work/second.txt"
expect_invalid tab_shortcut "$work/tab_shortcut.exe" "Acme Setup" \
    "$invalid\\n\\nWrong line: P|Acme\\Tool.lnk\\t, T|readme.txt"

# One file item more than there are file segments.
lp_package "$work/no_segment.exe" "$work/good.su" "$work/readme.txt"
expect_invalid no_segment "$work/no_segment.exe" "Acme Setup" \
    "$invalid\\n\\nWrong line: T|Docs\\second.txt"

# A 65th item line: the table holds 64.  Shortcuts take no segment.
many=("Title = Acme Tool" "Banner = Acme Setup")
for ((i = 1; i <= 65; i++)); do
    many+=("$(printf 'Item%02d = P|Acme\\Link%02d.lnk, T|tool.exe' $i $i)")
done
lp_script "$work/many.su" "${many[@]}"
lp_package "$work/many.exe" "$work/many.su"
expect_invalid item65 "$work/many.exe" "Acme Setup" \
    "$invalid\\n\\nWrong line: P|Acme\\Link65.lnk, T|tool.exe"

# The text buffer: 32,000 bytes hold the script, CR LF "MS" CR LF and a NUL.
# A script of SIZE bytes: the options, then comment lines to fill it up.
sized_script() {
    local file=$1 size=$2 head fill
    head=$'Title = Acme Tool\r\nBanner = Acme Setup\r\nItem01 = T|readme.txt\r\n'
    fill=$((size - ${#head}))
    { printf '%s' "$head"; head -c $((fill - 2)) /dev/zero | tr '\0' ';'; printf '\r\n'; } >"$file"
    [ "$(stat -c %s "$file")" = "$size" ] || tb_fail "the script of $size bytes came out wrong"
}
for size in 31994 31999 32000 40000; do
    sized_script "$work/script_$size.su" $size
    lp_package "$work/script_$size.exe" "$work/script_$size.su" "$work/readme.txt"
    expect_invalid "script_$size" "$work/script_$size.exe" "Setup" "$invalid"
done

sized_script "$work/script_31993.su" 31993
lp_package "$work/script_31993.exe" "$work/script_31993.su" "$work/readme.txt"
exe=$(tb_put "$work/script_31993.exe" 'C:\Install')
tb_start fits "$exe"
lp_cancel_welcome "Acme Setup"
tb_wait fits
tb_expect "a script that just fits: exit code after a cancel on the welcome page" "$exit_declined" "$?"
echo "script of 31,993 bytes: loaded, wizard shown and cancelled, exit $exit_declined"
