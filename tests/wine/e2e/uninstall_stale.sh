#!/usr/bin/env bash
# uninstall_stale.sh nt|98 -- the uninstall command of a product whose log
# is gone: the entry in the list of installed software can be taken off.
#
#  - the log's folder deleted by hand: the built-in question (caption
#    "Setup") names the log and the product; No keeps the entry (exit 5),
#    Yes takes it off (exit 16); entries of other products, and one that
#    names the same log with another program, stay;
#  - "/A" with an empty log file and an entry whose program is quoted and
#    spelled in another case: taken off without a question, exit 16;
#  - a log without its "MS" line: Yes takes the entry off, exit 16;
#  - no entry names the command: silent, exit 0.
set -u
platform=${1:?usage: uninstall_stale.sh nt|98}
source "$(dirname "${BASH_SOURCE[0]}")/../testbed.sh"
source "$(dirname "${BASH_SOURCE[0]}")/uninstall_lib.sh"
tb_begin "uninstall_stale_$platform"
tb_new_prefix "$platform"
root='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
log='C:\Program Files\Gone Product\Unsu.su'
un_install_uninstaller 'C:\Other\Unsu.su'   # Unsu.exe, and TestProduct's entry for another log
un_add_key "$root\\GoneProduct" /v DisplayName /d 'Gone Product'
un_add_key "$root\\GoneProduct" /v UninstallString /d "$UN_EXE /U:$log"
un_add_key "$root\\OtherTool" /v DisplayName /d 'Other Tool'
un_add_key "$root\\OtherTool" /v UninstallString /d "C:\\Tools\\Tool.exe /U:$log"

# stale_box NAME -- read the built-in question and check it.
stale_box() {
    local out
    out=$(tb_robot -c 65535 msgbox Setup) || tb_fail "$1: no question"
    tb_expect "$1: text" \
        "The uninstall log $log cannot be found or holds no log.\\n\\nGone Product seems to be removed already.\\n\\nTake it off the list of installed software?" \
        "$(tb_value text <<<"$out")"
    tb_expect "$1: icon" question "$(tb_value icon <<<"$out")"
    tb_expect "$1: default button" 7 "$(tb_value default <<<"$out")"
}
stale_answer() {
    tb_robot -c 65535 click '#32770' Setup "$2" >/dev/null || tb_fail "$1: cannot press $2"
}

# The folder deleted by hand: No, then Yes.
un_start declined "$log"
stale_box declined
stale_answer declined '&No'
un_end declined 5
un_expect_key "after No" "$root\\GoneProduct"
un_start removed "$log"
stale_box removed
stale_answer removed '&Yes'
un_end removed 16
un_expect_no_key "after Yes" "$root\\GoneProduct"
un_expect_key "after Yes (another product's entry)" "$UN_KEY"
un_expect_key "after Yes (the same log with another program)" "$root\\OtherTool"

# "/A", an empty log file, the program quoted and in other letters.
empty='C:\Empty Log\Unsu01.su'
mkdir -p "$(dirname "$(tb_unix_path "$empty")")" && : >"$(tb_unix_path "$empty")"
un_add_key "$root\\GoneProduct" /v DisplayName /d 'Gone Product'
un_add_key "$root\\GoneProduct" /v UninstallString /d "\"C:\\WINDOWS\\unsu.EXE\" /U:c:\\empty log\\UNSU01.SU"
tb_start auto cmd /c "$UN_EXE /A /U:$empty"
un_end auto 16
un_expect_no_key "/A with an empty log" "$root\\GoneProduct"

# A log without its "MS" line.
un_make_log "$log" -
un_add_key "$root\\GoneProduct" /v DisplayName /d 'Gone Product'
un_add_key "$root\\GoneProduct" /v UninstallString /d "$UN_EXE /U:$log"
un_start nomarker "$log"
stale_box nomarker
stale_answer nomarker '&Yes'
un_end nomarker 16
un_expect_no_key "no MS line" "$root\\GoneProduct"

# No entry names the command: silent.
un_start unnamed 'C:\Nowhere\Unsu.su'
un_end unnamed 0
list=$(tb_robot list)
[[ $list == *Setup* ]] && tb_fail "a silent end showed a window: $list"
un_expect_key "no entry named" "$UN_KEY"
un_expect_key "no entry named" "$root\\OtherTool"
echo "stale entries on $platform: No kept, Yes and /A took off, an unnamed command ended silently"
