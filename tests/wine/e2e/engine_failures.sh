#!/usr/bin/env bash
# engine_failures.sh nt|98 -- unattended runs ("/A") whose sequence meets a
# failure; each message box is read and answered by the robot (unanswered
# it would close itself after 5 s).
#
#  - "NeededSpace" above the drive's free space: "MsgNoSpace" with the drive
#    letter, exit 6, nothing changed (not even the target folder made);
#  - a damaged segment: "MsgErrCopyFile" naming its file, the files and the
#    folder made before it rolled back, "MsgCancelling", exit 7;
#  - a folder that cannot be made (a file stands where a level should be)
#    and a shortcut that cannot be saved (a folder has its name): their
#    messages, the items passed over, the rest installed, exit 11 (also
#    with a restart due, which alone would give 3010);
#  - a script that leaves the log room for only a few records: the change
#    whose record would not fit is not made, its message is shown and what
#    was done is rolled back, exit 7; that holds for the U record too (the
#    message names the uninstaller), while a U record that just fits is
#    logged and the installation completes.
set -u
platform=${1:?usage: engine_failures.sh nt|98}
source "$(dirname "${BASH_SOURCE[0]}")/../testbed.sh"
source "$(dirname "${BASH_SOURCE[0]}")/loading_packages.sh"
source "$(dirname "${BASH_SOURCE[0]}")/engine_lib.sh"
tb_begin "engine_failures_$platform"
tb_new_prefix "$platform"
work=$TB_LOG/work
target='C:\Program Files\Engine Test'

# Run PACKAGE unattended as NAME: tb_start it, then the caller reads boxes.
run_auto() {
    local exe
    exe=$(tb_put "$2" 'C:\Install')
    tb_start "$1" "$exe" /A
}
end_run() {
    tb_wait "$1"
    tb_expect "$1: exit code" "$2" "$?"
}

# Too little space: 1 PB needed.
en_script "$work/space" 'DirTarget = Engine Test' 'NeededSpace = 1000000000000000' 'Uninstaller = N' \
    'Item01 = T|a.txt'
en_file "$work/space/T/a.txt" "first file"
en_pack "$work/space" "$work/space.exe"
run_auto space "$work/space.exe"
en_box "no space" "No space on drive C:"
en_answer OK
end_run space 6
en_absent "no space" "$target"

# A damaged segment: the second file's stream cut in half.  The package is
# put together by hand, so its sum is right and loading takes it.
en_script "$work/damaged" 'DirTarget = Engine Test' 'Uninstaller = Y' 'Item01 = T|a.txt' 'Item02 = T|second.txt'
seq 1 20000 >"$work/b.txt"
echo "first file" >"$work/a.txt"
lp_implode "$work/b.txt" "$work/b.stream"
head -c $(($(stat -c %s "$work/b.stream") / 2)) "$work/b.stream" >"$work/b.cut"
lp_implode "$work/a.txt" "$work/a.stream"
{
    cat "$TESTBED_WIN32/setup.exe"
    lp_marker
    lp_implode "$work/damaged/setup.script" "$work/script.stream"
    cat "$work/script.stream"
    lp_marker
    cat "$work/a.stream"
    lp_marker
    cat "$work/b.cut"
    lp_marker
} >"$work/damaged.exe"
lp_seal "$work/damaged.exe"
run_auto damaged "$work/damaged.exe"
en_box "damaged segment" "Cannot write file $target\\second.txt"
en_answer OK
en_box "damaged segment" "The installation was undone."
en_answer OK
end_run damaged 7
en_absent "damaged segment rolled back" "$target\\a.txt" "$target\\second.txt" "$target"

# A folder and a shortcut that cannot be made; the other items go in.
declare -A menu=([nt]='C:\ProgramData\Microsoft\Windows\Start Menu\Programs'
                 [98]="C:\\users\\$(id -un)\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs")
mkdir -p "$(tb_unix_path "${menu[$platform]}\\Engine\\Go.lnk")"
echo "a file, not a folder" >"$(tb_unix_path 'C:\Blocked')"
en_script "$work/passed" 'DirTarget = Engine Test' 'Uninstaller = N' 'NeededRestartNT = Y' 'NeededRestart95 = Y' \
    'Item01 = F|C:\Blocked\Sub\x.txt, src=x.txt' 'Item02 = P|Engine\Go.lnk, T|a.txt' 'Item03 = T|a.txt'
en_file "$work/passed/x.txt" "blocked"
en_file "$work/passed/T/a.txt" "first file"
en_pack "$work/passed" "$work/passed.exe"
run_auto passed "$work/passed.exe"
en_box "folder not made" 'Cannot create folder C:\Blocked\Sub'
en_answer OK
en_box "shortcut not saved" "Cannot create shortcut ${menu[$platform]}\\Engine\\Go.lnk"
en_answer OK
end_run passed 11
en_same_file "after the failures" "$target\\a.txt" "$work/passed/T/a.txt"
en_absent "blocked item" 'C:\Blocked\Sub'

# The log's room: the script fills the buffer but for ROOM bytes.  supack
# refuses such a script (its worst-case log does not fit), so the package
# is put together by hand.  Records: "D=C:\Program Files\Engine Test" CR LF
# is 32 bytes, "F=...\a.txt" CR LF 38, "F=...\b.txt" 38 more, and
# "U=C:\windows\Unsu.exe /U:C:\Program Files\Engine Test\Unsu.su" CR LF 63.
# full_package NAME ROOM UNINSTALLER ITEM...: $work/NAME.exe.
full_package() {
    local name=$1 room=$2 uninstaller=$3 size pad item files=()
    shift 3
    rm -rf "$(tb_unix_path "$target")"
    en_script "$work/$name" 'DirTarget = Engine Test' "Uninstaller = $uninstaller" "$@"
    size=$(stat -c %s "$work/$name/setup.script")
    pad=$((32000 - 1 - 6 - room - size - 3))   # ";" the padding CR LF
    [ $pad -gt 0 ] || tb_fail "the fixture script is too long to pad"
    { printf ';'; head -c $pad /dev/zero | tr '\0' x; printf '\r\n'; } >>"$work/$name/setup.script"
    for item in "$@"; do
        en_file "$work/$name/${item#*|}" "file ${item#*|}"
        files+=("$work/$name/${item#*|}")
    done
    lp_package "$work/$name.exe" "$work/$name/setup.script" "${files[@]}"
}

# Room for the D record and a.txt's, not for b.txt's.
full_package full 80 Y 'Item01 = T|a.txt' 'Item02 = T|b.txt'
run_auto full "$work/full.exe"
en_box "log full" "Cannot write file $target\\b.txt"
en_answer OK
en_box "log full" "The installation was undone."
en_answer OK
end_run full 7
en_absent "log full: nothing left" "$target\\a.txt" "$target\\b.txt" "$target"

# Room for every record but the U record, short by one byte: the
# registration names the uninstaller, writes nothing, and the installation
# stops and rolls back without asking anything.
full_package nouninst $((32 + 38 + 63 - 1)) Y 'Item01 = T|a.txt'
run_auto nouninst "$work/nouninst.exe"
en_box "no room for U" "Cannot write file $EN_WIN\\Unsu.exe"
en_answer OK
en_box "no room for U" "The installation was undone."
en_answer OK
end_run nouninst 7
en_absent "no room for U: nothing left" "$target\\a.txt" "$target" "$EN_WIN\\Unsu.exe"
tb_reg_query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\EngineTest' &&
    tb_fail "no room for U: the uninstall key was created"

# Room for the U record exactly: it is logged last and the log file written.
full_package justfits $((32 + 38 + 63)) Y 'Item01 = T|a.txt'
run_auto justfits "$work/justfits.exe"
end_run justfits 0
en_same_file "U record fits" "$target\\a.txt" "$work/justfits/a.txt"
[ -f "$(en_unix_path "$target\\Unsu.su")" ] || tb_fail "U record fits: no log file was written"
echo "sequence failures on $platform: no space, damaged segment, folder and shortcut passed over, full log"
