#!/usr/bin/env bash
# uninstall_checks.sh nt|98 -- the engine's questions and stops.
#
# Missing files: "UnistalErr1" lists them; No ends with 8 and changes
# nothing, Yes removes the rest.  A file held open (its .DBG companion, in
# fact) stops the engine before any change with "UnistalErr2" and exit 9; a
# text whose placeholders do not fit ("%s files") is shown as written.  A
# logged folder that holds other files is reported by "UnistalErr4" with
# its listing and kept.  Silent ends: no log file, a text without "MS"
# (exit 0, no window); a log path over 127 characters is refused (10), one
# of exactly 127 is used.
set -u
platform=${1:?usage: uninstall_checks.sh nt|98}
source "$(dirname "${BASH_SOURCE[0]}")/../testbed.sh"
source "$(dirname "${BASH_SOURCE[0]}")/uninstall_lib.sh"
tb_begin "uninstall_checks_$platform"
tb_new_prefix "$platform"
un_install_uninstaller 'C:\P\Unsu.su'

# ---- missing files: No, then Yes
un_put 'C:\P\here.txt'
un_make_log 'C:\P\Unsu.su' 'F=C:\P\gone.txt' 'F=C:\P\here.txt' 'P=C:\P\gone.lnk' \
    'Q=C:\windows\system32\gone.sys' 'C=C:\windows\system32\gone.dll' 'D=C:\P\NoSuchDir' \
    'F=C:\P\here.txt.DBG'
missing='3 files are missing:\r\nC:\P\gone.txt\r\nC:\P\gone.lnk\r\nC:\P\here.txt.DBG\r\n\r\nRemove the rest?'
un_start missing_no 'C:\P\Unsu.su'
un_confirm '&Yes'
un_box "missing files" "$missing" question "$UN_YESNO_YES" 6
un_answer "missing files" '&No'
un_end missing_no 8
un_expect_present "No to missing files" 'C:\P\here.txt' 'C:\P\Unsu.su'
un_expect_key "No to missing files" "$UN_KEY"

un_start missing_yes 'C:\P\Unsu.su'
un_confirm '&Yes'
un_box "missing files" "$missing" question "$UN_YESNO_YES" 6
un_answer "missing files" '&Yes'
un_finish
un_end missing_yes 0
un_expect_absent "Yes to missing files" 'C:\P\here.txt' 'C:\P\Unsu.su' 'C:\P'
un_expect_no_key "Yes to missing files" "$UN_KEY"

# ---- files in use: the companion of an .EXE held open, with each text
hold=$(tb_put "$TESTBED_WIN32/hold_file_fixture.exe")
inuse=('C:\P\busy.exe' 'C:\P\busy.DBG' 'C:\P\free.txt')
for text in formatted mismatching; do
    un_install_uninstaller 'C:\P\Unsu.su'
    un_put "${inuse[@]}"
    rm -f "$(tb_unix_path 'C:\P\release')"
    if [ $text = formatted ]; then
        un_make_log 'C:\P\Unsu.su' 'D=C:\P' 'F=C:\P\free.txt' 'F=C:\P\busy.exe'
        want='1 files are in use:\r\nC:\P\busy.DBG\r\n\r\nClose them and try again.'
    else
        UN_ERR2='%s files' un_make_log 'C:\P\Unsu.su' 'D=C:\P' 'F=C:\P\free.txt' 'F=C:\P\busy.exe'
        want='%s files'
    fi
    tb_start holder "$hold" 'C:\P\busy.DBG' 'C:\P\release'
    for ((n = 0; n < 100; n++)); do grep -q holding "$TB_LOG/holder.out" 2>/dev/null && break; sleep 0.1; done
    grep -q holding "$TB_LOG/holder.out" || tb_fail "the fixture does not hold the file"
    un_start "inuse_$text" 'C:\P\Unsu.su'
    un_confirm '&Yes'
    un_box "files in use ($text text)" "$want" information "$UN_OK" 1
    un_answer "files in use" OK
    un_end "inuse_$text" 9
    un_expect_present "files in use ($text): nothing changed" "${inuse[@]}" 'C:\P\Unsu.su'
    un_expect_key "files in use ($text): nothing changed" "$UN_KEY"
    un_put 'C:\P\release'
    tb_wait holder
    tb_expect "the fixture released the file" 0 "$?"
    rm -f "$(tb_unix_path 'C:\P\release')"
done

# ---- a logged folder with other files is reported and kept
rm -rf "$(tb_unix_path 'C:\P')"
un_put 'C:\P\Keep\mine.txt' 'C:\P\Keep\user.txt' 'C:\P\Keep\.dotfile' 'C:\P\Empty\.only'
un_make_log 'C:\P\Unsu.su' 'D=C:\P' 'D=C:\P\Keep' 'D=C:\P\Empty' 'F=C:\P\Keep\mine.txt'
un_install_uninstaller 'C:\P\Unsu.su'
un_start folders 'C:\P\Unsu.su'
un_confirm '&Yes'
out=$(tb_robot -c 65535 msgbox "$UN_CAPTION") || tb_fail "no folder report"
listing=$(tb_value text <<<"$out")
UN_BOX=$(tb_value hwnd <<<"$out")
case $listing in
    'The folder C:\P holds other files:\r\nKeep\r\nEmpty\r\n' | 'The folder C:\P holds other files:\r\nEmpty\r\nKeep\r\n') ;;
    *) tb_fail "folder report: got [$listing]" ;;
esac
un_answer "folder report" OK
un_box "inner folder report" 'The folder C:\P\Keep holds other files:\r\nuser.txt\r\n' information "$UN_OK" 1
un_answer "inner folder report" OK
un_finish
un_end folders 0
un_expect_absent "folder report" 'C:\P\Keep\mine.txt'
un_expect_present "folder report" 'C:\P\Keep\user.txt' 'C:\P\Keep\.dotfile' 'C:\P\Empty\.only'

# ---- silent ends and the log path's length
for name in nolog nomarker; do
    rm -f "$(tb_unix_path 'C:\P\Unsu.su')"
    [ $name = nomarker ] && un_make_log 'C:\P\Unsu.su' -
    un_start $name 'C:\P\Unsu.su'
    un_end $name 0
done
list=$(tb_robot list)
[[ $list == *"$UN_CAPTION"* ]] && tb_fail "a silent end showed a window: $list"

long='C:\'$(printf 'd%.0s' {1..110})'\Unsu-longer.su'   # 128 characters
exact='C:\'$(printf 'd%.0s' {1..110})'\Unsu-longe.su'    # 127 characters
tb_expect "length of the refused path" 128 "${#long}"
tb_expect "length of the exact path" 127 "${#exact}"
un_make_log "$long" 'F=C:\P\Keep\user.txt'
un_make_log "$exact" 'F=C:\P\Keep\user.txt'
un_start toolong "$long"
un_end toolong 10
un_expect_present "a refused log path" "$long" 'C:\P\Keep\user.txt'
un_start exact "$exact"
un_confirm '&No'
un_end exact 5
un_expect_present "No to a 127-character log path" "$exact" 'C:\P\Keep\user.txt'
echo "uninstall checks on $platform: missing files, files in use, folder reports, silent ends passed"
