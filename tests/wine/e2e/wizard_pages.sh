#!/usr/bin/env bash
# wizard_pages.sh nt|98 -- the wizard by hand: the pages in order with
# their texts and button states, Back, the cancel question (none on the
# welcome page before the directory page was shown), the exit codes of a
# cancel before copying, and a wizard of three pages without "DirTarget",
# whose welcome page asks before a cancel once copying has begun.
set -u
platform=${1:?usage: wizard_pages.sh nt|98}
source "$(dirname "${BASH_SOURCE[0]}")/../testbed.sh"
source "$(dirname "${BASH_SOURCE[0]}")/wizard_lib.sh"
tb_begin "wizard_pages_$platform"
tb_new_prefix "$platform"
exe=$(wz_package pages 'Item01 = T|Readme.txt')
target='C:\Program Files\Wizard Test'

# 1. Cancel on the welcome page, no directory page seen yet: no question.
tb_start setup "$exe"
wz_wait_page "$WZ_EXPLANATION"
tb_expect "welcome text" "Welcome to $WZ_TITLE." "$(wz_text "$WZ_EXPLANATION")"
tb_expect "welcome status" "Status 1a" "$(wz_text "$WZ_STATUS")"
wz_expect_enabled "welcome: Next" $WZ_NEXT 1
wz_expect_enabled "welcome: Back" $WZ_BACK 0
wz_expect_enabled "welcome: Cancel" $WZ_CANCEL 1
tb_screenshot page_welcome >/dev/null
wz_robot click '#2' >/dev/null || tb_fail "cannot press Cancel"
TB_ROBOT_WAIT_MS=10000 wz_gone
tb_wait setup
tb_expect "exit code of a cancel on the welcome page" "$WZ_EXIT_DECLINED" "$?"

# 2. Welcome, directory, back, directory again; Cancel asks there.
tb_start setup "$exe"
wz_wait_page "$WZ_EXPLANATION"
wz_expect_enabled "welcome: Next" $WZ_NEXT 1
wz_robot click '#12324' >/dev/null || tb_fail "cannot press Next on the welcome page"
wz_wait_page "$WZ_FOLDER"
tb_expect "directory text" "Choose a folder." "$(wz_text "$WZ_EXPLANATION")"
tb_expect "folder label" "Folder label" "$(wz_text 1003)"
tb_expect "folder field" "$target" "$(wz_text "$WZ_FOLDER")"
tb_expect "default button" "Default" "$(wz_text "$WZ_DEFAULT")"
tb_expect "browse button" "Browse..." "$(wz_text "$WZ_BROWSE")"
tb_expect "directory status" "Status 2a" "$(wz_text "$WZ_STATUS")"
wz_expect_enabled "directory: Back" $WZ_BACK 1
wz_expect_enabled "directory: Next" $WZ_NEXT 1
wz_expect_enabled "directory: default button (field holds the default)" $WZ_DEFAULT 0
wz_expect_enabled "directory: browse button" $WZ_BROWSE 1
tb_screenshot page_directory >/dev/null
wz_robot click '#12323' >/dev/null || tb_fail "cannot press Back on the directory page"
wz_wait_page "$WZ_STATUS"
tb_expect "back on the welcome page" "Welcome to $WZ_TITLE." "$(wz_text "$WZ_EXPLANATION")"
wz_expect_enabled "welcome again: Back" $WZ_BACK 0
# The directory page has been seen: Cancel on the welcome page asks now.
wz_robot click '#2' >/dev/null || tb_fail "cannot press Cancel"
wz_expect_message "cancel question on the welcome page" "Cancel $WZ_TITLE?" question 7
wz_answer '&No'
wz_robot click '#12324' >/dev/null || tb_fail "cannot press Next again"
wz_wait_page "$WZ_FOLDER"
wz_robot click '#2' >/dev/null || tb_fail "cannot press Cancel on the directory page"
wz_expect_message "cancel question on the directory page" "Cancel $WZ_TITLE?" question 7
wz_answer '&No'
tb_expect "No keeps the directory page" "$target" "$(wz_text "$WZ_FOLDER")"
wz_robot click '#2' >/dev/null || tb_fail "cannot press Cancel again"
wz_message >/dev/null
wz_answer '&Yes'
wz_gone
tb_wait setup
tb_expect "exit code of a confirmed cancel before copying" "$WZ_EXIT_DECLINED" "$?"
[ ! -e "$(tb_unix_path "$target")" ] || tb_fail "the cancelled wizard left $target"

# 3. No "DirTarget": welcome, then the copy page at once.  Back from the
# finished copy to the welcome page, Cancel there asks before the roll-back
# as every page does once copying has begun: No keeps the installation,
# Yes rolls it back.
exe=$(wz_package three_pages 'DirTarget =' 'Item01 = W|WizardTest.txt, src=T/Readme.txt')
installed='C:\windows\WizardTest.txt'
tb_start setup "$exe"
wz_wait_page "$WZ_EXPLANATION"
wz_expect_enabled "three pages: Next" $WZ_NEXT 1
wz_robot click '#12324' >/dev/null || tb_fail "cannot press Next"
wz_wait_page "$WZ_PERCENT"
tb_screenshot page_copy >/dev/null
TB_ROBOT_DIAG=0 TB_ROBOT_WAIT_MS=500 wz_robot gettext "$WZ_FOLDER" >/dev/null 2>&1 &&
    tb_fail "a directory page is shown without DirTarget"
wz_expect_enabled "three pages: copy done, Back" $WZ_BACK 1
[ -f "$(tb_unix_path "$installed")" ] || tb_fail "three pages: $installed was not installed"
wz_robot click '#12323' >/dev/null || tb_fail "cannot press Back on the copy page"
for ((n = 0; n < 50; n++)); do
    [ "$(wz_text "$WZ_STATUS")" = "Status 1b" ] && break
    sleep 0.2
done
tb_expect "three pages: Back from the copy page" "Status 1b" "$(wz_text "$WZ_STATUS")"
wz_robot click '#2' >/dev/null || tb_fail "cannot press Cancel on the welcome page"
wz_expect_message "three pages: cancel on the welcome page after copying" "Cancel $WZ_TITLE?" question 7
wz_answer '&No'
[ -f "$(tb_unix_path "$installed")" ] || tb_fail "three pages: No to the question rolled the installation back"
wz_robot click '#2' >/dev/null || tb_fail "cannot press Cancel again"
wz_message >/dev/null
wz_answer '&Yes'
wz_expect_message "three pages: after the roll-back" "Cancelled and undone" information
wz_answer OK
wz_gone
tb_wait setup
tb_expect "three pages: exit code of a confirmed cancel after copying" "$WZ_EXIT_ROLLED_BACK" "$?"
[ ! -e "$(tb_unix_path "$installed")" ] || tb_fail "three pages: the roll-back left $installed"
tb_stop_prefix
echo "wizard pages on $platform: welcome, directory, back, cancel questions, three pages without DirTarget"
