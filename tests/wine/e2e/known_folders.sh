#!/usr/bin/env bash
# known_folders.sh nt|98 -- the program-menu and Program Files folders from
# registry values at the 127-character edge.
#
# NT reads HKLM "Common Programs", 98 reads HKCU "Programs"; both read
# "ProgramFilesDir".  A folder text holds 127 characters with its trailing
# backslash, so:
#  - a value of 126 characters is used with its backslash appended;
#  - a value of 127 characters cannot take its backslash: the folder's
#    short path is used instead, and it leads to the same folder;
#  - a value of 127 characters whose folder does not exist has no short
#    path: the folder is "\", as for a value that cannot be read.
# No text is ever left without its backslash.  known_folders_probe resolves
# the folders with start-up's own code and prints them.
set -u
platform=${1:?usage: known_folders.sh nt|98}
source "$(dirname "${BASH_SOURCE[0]}")/../testbed.sh"
tb_begin "known_folders_$platform"
tb_new_prefix "$platform"
probe=$(tb_put "$TESTBED_WIN32/known_folders_probe.exe")

shell_folders='Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders'
if [ "$platform" = nt ]; then programs_key="HKLM\\$shell_folders" programs_value='Common Programs'
else programs_key="HKCU\\$shell_folders" programs_value='Programs'; fi
files_key='HKLM\Software\Microsoft\Windows\CurrentVersion'

# A folder path of exactly N characters under BASE (names with blanks).
folder_of() {
    local base=$1 n=$2 f=$1
    while [ $((${#f} + 16)) -lt "$n" ]; do f+='\Program Group'; done
    f+='\'$(printf 'g%.0s' $(seq $((n - ${#f} - 1))))
    tb_expect "length of $f" "$n" "${#f}"
    printf '%s\n' "$f"
}

# set_values PROGRAMS PROGRAM_FILES [make] -- store both values; with
# "make", create both folders with a marker.txt in each.
set_values() {
    tb_wine reg add "$programs_key" /v "$programs_value" /d "$1" /f >/dev/null 2>&1 || tb_fail "cannot set $programs_value"
    tb_wine reg add "$files_key" /v ProgramFilesDir /d "$2" /f >/dev/null 2>&1 || tb_fail "cannot set ProgramFilesDir"
    if [ "${3-}" = make ]; then
        local f unix
        for f in "$1" "$2"; do
            unix=$(tb_unix_path "$f") && mkdir -p "$unix" && echo marker >"$unix/marker.txt" || tb_fail "cannot make $f"
        done
    fi
}

resolve() {
    OUT=$(tb_wine "$probe") || tb_fail "the probe failed"
    local name text
    for name in windows system programs program_files; do
        text=$(tb_value "$name" <<<"$OUT")
        [[ $text == *'\' ]] || tb_fail "$name folder [$text] has no trailing backslash"
        [ ${#text} -le 127 ] || tb_fail "$name folder [$text] is longer than 127 characters"
    done
}

programs_base='C:\Documents and Settings\All Users\Start Menu\Programs'
files_base='C:\Program Files'

# 126 characters: used as they are, with the backslash.
p126=$(folder_of "$programs_base" 126)
f126=$(folder_of "$files_base" 126)
set_values "$p126" "$f126" make
resolve
tb_expect "126: programs" "$p126\\" "$(tb_value programs <<<"$OUT")"
tb_expect "126: program files" "$f126\\" "$(tb_value program_files <<<"$OUT")"

# 127 characters of existing folders: their short paths, which lead there.
p127=$(folder_of "$programs_base" 127)
f127=$(folder_of "$files_base" 127)
set_values "$p127" "$f127" make
resolve
for name in programs program_files; do
    text=$(tb_value $name <<<"$OUT")
    [ "$text" != '\' ] || tb_fail "127: the $name folder became the root"
    [ ${#text} -lt 127 ] || tb_fail "127: the $name folder [$text] is no short form"
    tb_expect "127: $name folder [$text] leads to its marker" 1 "$(tb_value ${name}_marker <<<"$OUT")"
done
echo "127 characters on $platform: $(tb_value programs <<<"$OUT") and $(tb_value program_files <<<"$OUT")"

# 127 characters of folders that do not exist: no short path, so "\".
set_values "${p127%g}h" "${f127%g}h"
resolve
tb_expect "127, no folder: programs" '\' "$(tb_value programs <<<"$OUT")"
tb_expect "127, no folder: program files" '\' "$(tb_value program_files <<<"$OUT")"
echo "known folders on $platform: 126 characters kept, 127 by their short path, or the root without one"
