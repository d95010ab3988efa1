#!/usr/bin/env bash
# wizard_install.sh nt|98 -- installations through the wizard by hand: a
# fresh folder of two levels chosen on the directory page is made and
# installed into, and the finish page lists every record of the stored log
# in log order with its letter's text; an upgrade takes the installed
# copy's folder, skips the directory page and refuses Back and Cancel on
# the finish page; Cancel on the finish page rolls the installation back
# ("MsgCancelling", EXIT_ROLLED_BACK), or with "Uninstaller" off leaves it
# in place without a word (EXIT_LEFT_IN_PLACE).
set -u
platform=${1:?usage: wizard_install.sh nt|98}
source "$(dirname "${BASH_SOURCE[0]}")/../testbed.sh"
source "$(dirname "${BASH_SOURCE[0]}")/wizard_lib.sh"
tb_begin "wizard_install_$platform"
tb_new_prefix "$platform"
exit_left_in_place=13
folder='C:\Custom Place\Wizard'

# The details line of one log record, as the base script's texts make it.
details_line() {
    local letter=${1:0:1} value=${1:2}
    case $letter in
    C | F | Q | S) echo "file $value" ;;
    D) echo "dir $value" ;;
    P) echo "link $value" ;;
    R) echo "reg $value" ;;
    X | Y) echo "key $value" ;;
    N | n) echo "service $value" ;;
    V) echo "vxd $value" ;;
    U) echo "uninstaller $value for $WZ_TITLE" ;;
    esac
}

# The records of the log file stored at WINPATH, one a line.
stored_records() {
    local text=$TB_LOG/stored.$RANDOM.txt
    "$WZ_SUPACK" explode "$(tb_unix_path "$1")" "$text" >/dev/null || tb_fail "cannot expand $1"
    tr -d '\r' <"$text" | sed -n '/^MS$/,$p' | sed 1d
}

# From the welcome page, Next until the finish page is up (the directory
# page's folder FOLDER when given, "-" when there is no directory page).
through_to_finish() {
    wz_wait_page "$WZ_EXPLANATION"
    wz_expect_enabled "welcome: Next" $WZ_NEXT 1
    wz_robot click '#12324' >/dev/null || tb_fail "cannot press Next on the welcome page"
    if [ "$1" != - ]; then
        wz_wait_page "$WZ_FOLDER"
        wz_robot settext "$WZ_FOLDER" "$1" >/dev/null || tb_fail "cannot type the folder"
        wz_expect_enabled "directory: Next" $WZ_NEXT 1
        wz_robot click '#12324' >/dev/null || tb_fail "cannot press Next on the directory page"
    fi
    wz_wait_page "$WZ_PERCENT"
    wz_expect_enabled "copy page done: Next" $WZ_NEXT 1
    tb_expect "copy page status when done" "Status 3a" "$(wz_text "$WZ_STATUS")"
    wz_robot click '#12324' >/dev/null || tb_fail "cannot press Next on the copy page"
    wz_wait_page "$WZ_DETAILS_BUTTON"
}

# 1. A fresh folder, two levels deep, made by the copy sequence; the details list.
exe=$(wz_package install 'Item01 = T|Readme.txt')
tb_start setup "$exe"
through_to_finish "$folder"
[ -f "$(tb_unix_path "$folder\\Readme.txt")" ] || tb_fail "Readme.txt is not in the chosen folder"
wz_robot click "#$WZ_DETAILS_BUTTON" >/dev/null || tb_fail "cannot show the details"
listed=$(wz_text "$WZ_DETAILS")
tb_screenshot details >/dev/null
mapfile -t records < <(stored_records "$folder\\Unsu.su")
want=
for record in "${records[@]}"; do want+="$(details_line "$record")\\r\\n"; done
tb_expect "details list, record by record" "$want" "$listed"
tb_expect "first records: the two levels made, outermost first" "D=C:\\Custom Place|D=$folder" "${records[0]}|${records[1]}"
tb_expect "last record" U "${records[-1]:0:1}"
wz_robot click '#12325' >/dev/null || tb_fail "cannot press Finish"
wz_gone
tb_wait setup
tb_expect "exit code of a finished installation" "$WZ_EXIT_DONE" "$?"
echo "installed into $folder; ${#records[@]} records listed in log order"

# 2. An upgrade: the installed copy's folder, no directory page, no way back.
mkdir -p "$TB_LOG/packages/src/T" && echo "added by the upgrade" >"$TB_LOG/packages/src/T/Added.txt"
exe=$(wz_package upgrade 'Upgrade = Y Readme.txt' 'Item01 = T|Readme.txt' 'Item02 = T|Added.txt')
tb_start setup "$exe"
through_to_finish -
tb_expect "the upgrade's file in the installed folder" "added by the upgrade" \
    "$(cat "$(tb_unix_path "$folder\\Added.txt")" 2>/dev/null)"
wz_robot click '#12323' >/dev/null || tb_fail "cannot press Back on the finish page"
wz_expect_message "Back in an upgrade" "No way back" information 1
wz_answer OK
wz_robot click '#2' >/dev/null || tb_fail "cannot press Cancel on the finish page"
wz_expect_message "Cancel in an upgrade" "No way back" information 1
wz_answer OK
tb_expect "still on the finish page" "Status 4" "$(wz_text "$WZ_STATUS")"
wz_robot click '#12325' >/dev/null || tb_fail "cannot press Finish"
wz_gone
tb_wait setup
tb_expect "exit code of a finished upgrade" "$WZ_EXIT_DONE" "$?"
echo "upgrade: took $folder, refused Back and Cancel on the finish page"

# 3. Cancel on the finish page rolls the whole installation back.
tb_new_prefix "$platform"
exe=$(tb_put "$TB_LOG/packages/install.exe" 'C:\Install')
tb_start setup "$exe"
through_to_finish "$folder"
[ -f "$(tb_unix_path "$folder\\Readme.txt")" ] || tb_fail "nothing was installed to roll back"
tb_reg_query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\WizardTest' ||
    tb_fail "the installation was not registered"
wz_robot click '#2' >/dev/null || tb_fail "cannot press Cancel on the finish page"
wz_expect_message "cancel question on the finish page" "Cancel $WZ_TITLE?" question 7
wz_answer '&Yes'
wz_expect_message "after the roll-back" "Cancelled and undone" information 1
wz_answer OK
tb_wait setup
tb_expect "exit code of a cancel on the finish page" "$WZ_EXIT_ROLLED_BACK" "$?"
[ ! -e "$(tb_unix_path 'C:\Custom Place')" ] || tb_fail "the roll-back left C:\\Custom Place"
tb_reg_query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\WizardTest' &&
    tb_fail "the roll-back left the uninstall registration"
echo "cancel on the finish page: rolled back, MsgCancelling shown"

# 4. The same with "Uninstaller" off: nothing is rolled back and nothing is said.
exe=$(wz_package keep 'Uninstaller = N' 'Item01 = T|Readme.txt')
tb_start setup "$exe"
through_to_finish "$folder"
wz_robot click '#2' >/dev/null || tb_fail "cannot press Cancel on the finish page"
wz_message >/dev/null
wz_answer '&Yes'
wz_gone
TB_ROBOT_DIAG=0 TB_ROBOT_WAIT_MS=1000 tb_robot "${WZ_B[@]}" wait '#32770' "$WZ_CAPTION" >/dev/null 2>&1 &&
    tb_fail "a message was shown without a roll-back"
tb_wait setup
tb_expect "exit code of a cancel that leaves the installation" "$exit_left_in_place" "$?"
[ -f "$(tb_unix_path "$folder\\Readme.txt")" ] || tb_fail "the installation did not stay"
echo "cancel with Uninstaller off: left in place, exit code $exit_left_in_place"
