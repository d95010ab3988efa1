#!/usr/bin/env bash
# wizard_directory.sh nt|98 -- the directory page: Next only with text in
# the field, the default-folder button enabled exactly when the text
# differs without regard to case, the folder browser, refusals with
# "MsgBadDirName" (a name that cannot be made, with and without the
# trailing backslash, a drive that is not there, a file, a relative
# folder whether it exists or not), and folders accepted, each checked by
# where the copy sequence then installs: a fresh folder under Program Files
# (made), a drive's root, 111 typed characters (the 112th is not taken), an
# existing folder holding a file of the test file's name (left untouched);
# a browsed folder longer than 111 characters is refused.
set -u
platform=${1:?usage: wizard_directory.sh nt|98}
source "$(dirname "${BASH_SOURCE[0]}")/../testbed.sh"
source "$(dirname "${BASH_SOURCE[0]}")/wizard_lib.sh"
tb_begin "wizard_directory_$platform"
tb_new_prefix "$platform"
exe=$(wz_package directory 'Item01 = T|Readme.txt')
default='C:\Program Files\Wizard Test'

to_directory_page() {
    tb_start setup "$exe"
    wz_wait_page "$WZ_EXPLANATION"
    wz_expect_enabled "welcome: Next" $WZ_NEXT 1
    wz_robot click '#12324' >/dev/null || tb_fail "cannot press Next on the welcome page"
    wz_wait_page "$WZ_FOLDER"
}
type_folder() {
    tb_expect "field set" "$1" "$(wz_robot settext "$WZ_FOLDER" "$1" | tb_value text)"
}
next_refused() {
    type_folder "$1"
    wz_expect_enabled "Next for '$1'" $WZ_NEXT 1
    wz_robot click '#12324' >/dev/null || tb_fail "cannot press Next for '$1'"
    wz_expect_message "refusal of '$1'" "Bad folder" information 1
    wz_answer OK
    tb_expect "the directory page stays after '$1'" "$1" "$(wz_text "$WZ_FOLDER")"
}
# Type FIELD and press Next: the copy page installs Readme.txt into TARGET.
next_accepted() {
    local field=$1 target=$2
    type_folder "$field"
    wz_expect_enabled "Next for '$field'" $WZ_NEXT 1
    wz_robot click '#12324' >/dev/null || tb_fail "cannot press Next for '$field'"
    wz_wait_page "$WZ_PERCENT"   # the copy page
    wz_expect_enabled "copy page done: Next" $WZ_NEXT 1
    [ -f "$(tb_unix_path "$target\\Readme.txt")" ] || tb_fail "'$field' did not install into '$target'"
}
# Each accepted folder ends its run on the copy page: the next one starts
# in a fresh prefix.
new_run() {
    tb_new_prefix "$platform"
    exe=$(tb_put "$TB_LOG/packages/directory.exe" 'C:\Install')
}

# 1. Buttons, the browser and the refusals, in one run.
to_directory_page
type_folder ''
wz_expect_enabled "empty field: Next" $WZ_NEXT 0
wz_expect_enabled "empty field: Back" $WZ_BACK 1
type_folder 'C'
wz_expect_enabled "one character: Next" $WZ_NEXT 1
wz_expect_enabled "other text: default button" $WZ_DEFAULT 1
type_folder 'c:\PROGRAM FILES\wizard test'
wz_expect_enabled "the default in other case: default button" $WZ_DEFAULT 0
type_folder 'C:\Elsewhere'
wz_robot click '#1017' >/dev/null || tb_fail "cannot press the default-folder button"
tb_expect "default-folder button" "$default" "$(wz_text "$WZ_FOLDER")"
wz_expect_enabled "back at the default: default button" $WZ_DEFAULT 0
# The browser: Cancel changes nothing, OK puts the chosen folder's path in.
wz_robot click '#1014' >/dev/null || tb_fail "cannot press Browse"
browser=$(tb_robot dump '#32770' 'Browse for Folder') || tb_fail "no folder browser"
grep -q "text=Browse for the folder of $WZ_TITLE$" <<<"$browser" || tb_fail "the browser lacks MsgExpl2b"
tb_robot click '#32770' 'Browse for Folder' Cancel >/dev/null || tb_fail "cannot cancel the browser"
tb_robot gone '#32770' 'Browse for Folder' >/dev/null || tb_fail "the browser stayed"
tb_expect "browser cancelled" "$default" "$(wz_text "$WZ_FOLDER")"
wz_robot click '#1014' >/dev/null || tb_fail "cannot press Browse again"
tb_robot click '#32770' 'Browse for Folder' OK >/dev/null || tb_fail "cannot press OK in the browser"
tb_robot gone '#32770' 'Browse for Folder' >/dev/null || tb_fail "the browser stayed"
chosen=$(wz_text "$WZ_FOLDER")
[[ $chosen == C:\\* ]] && [ "$chosen" != "$default" ] || tb_fail "the browser's folder is not in the field: '$chosen'"
[ -d "$(tb_unix_path "$chosen")" ] || tb_fail "the browser's folder '$chosen' does not exist"
echo "browser: '$chosen'"
next_refused 'C:\Program Files\Bad?Name'
next_refused 'C:\Program Files\Bad?Name\'
next_refused 'C:\Program Files\Trailing.'
next_refused 'Q:\Nowhere'
next_refused 'C:\Install\directory.exe'
next_refused 'Relative\Folder'
next_refused 'windows'   # exists in the current folder, C:\, but names no fixed place
[ ! -e "$(tb_unix_path 'C:\Program Files\Trailing')" ] || tb_fail "a refused folder was made"
echo "directory page: buttons, browser and refusals"

# 2. A fresh folder two levels under Program Files: accepted, made by the copy sequence.
new_run
to_directory_page
next_accepted 'C:\Program Files\Fresh Vendor\Fresh Tool' 'C:\Program Files\Fresh Vendor\Fresh Tool'
[ -z "$(find "$(tb_unix_path 'C:\Program Files')" -iname 'umba*.tst')" ] || tb_fail "a test file was left"

# 3. A drive's root, as the letter and colon alone.
new_run
to_directory_page
next_accepted 'C:' 'C:'
[ ! -e "$(tb_unix_path 'C:\UMBA.TST')" ] || tb_fail "the test file was left in C:\\"

# 4. An existing folder that holds a file of the test file's name.
new_run
mkdir -p "$(tb_unix_path 'C:\Existing')"
echo "the user's own file" >"$(tb_unix_path 'C:\Existing\UMBA.TST')"
to_directory_page
next_accepted 'C:\Existing\' 'C:\Existing'
tb_expect "the user's UMBA.TST" "the user's own file" "$(cat "$(tb_unix_path 'C:\Existing\UMBA.TST')")"
[ -z "$(find "$(tb_unix_path 'C:\Existing')" -iname 'umba?*.tst')" ] || tb_fail "a test file was left in C:\\Existing"

# 5. Typing stops at 111 characters: the 112th never reaches the field, so
# the folder tested and made is the one the field shows.
new_run
long='C:\Program Files\'"$(printf 'L%.0s' $(seq 94))"
[ ${#long} = 111 ] || tb_fail "the long folder is ${#long} characters"
to_directory_page
tb_expect "112 characters typed" "$long" "$(wz_robot type "$WZ_FOLDER" "${long}X" | tb_value text)"
wz_robot click '#12324' >/dev/null || tb_fail "cannot press Next for the typed folder"
wz_wait_page "$WZ_PERCENT"
wz_expect_enabled "copy page done: Next" $WZ_NEXT 1
[ -f "$(tb_unix_path "$long\\Readme.txt")" ] || tb_fail "the field's folder was not installed into"
[ ! -e "$(tb_unix_path "${long}X")" ] || tb_fail "the typed folder of 112 characters was made"
echo "directory page: a fresh folder, a drive's root, a folder with UMBA.TST and 111 typed characters accepted"

# 6. A folder longer than 111 characters chosen in the browser (the
# desktop, which its OK chooses, moved into a deep folder): refused with
# the folder test's text, the field left as it was.
new_run
deep='C:\'"$(printf 'D%.0s' $(seq 60))\\$(printf 'E%.0s' $(seq 60))"
mkdir -p "$(tb_unix_path "$deep")"
for key in 'User Shell Folders' 'Shell Folders'; do
    tb_wine reg add "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\$key" /v Desktop /d "$deep" /f \
        >/dev/null 2>&1 || tb_fail "cannot move the desktop"
done
to_directory_page
wz_robot click '#1014' >/dev/null || tb_fail "cannot press Browse"
tb_robot click '#32770' 'Browse for Folder' OK >/dev/null || tb_fail "cannot press OK in the browser"
wz_expect_message "a browsed folder of ${#deep} characters" "Bad folder" information 1
wz_answer OK
tb_expect "the field after the refused folder" "$default" "$(wz_text "$WZ_FOLDER")"
echo "directory page: a browsed folder of ${#deep} characters refused, never cut"
