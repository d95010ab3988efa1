# starter_lib.sh -- the starter project of `supack new` in the end-to-end
# tests: built exactly as it is written, and what its installation leaves.
# shellcheck shell=bash
#
# Sourced after testbed.sh, registration_lib.sh and roundtrip_lib.sh.
#
#   st_package DIR        supack new DIR/starter, then supack build with no
#                         options into DIR/MyProductSetup.exe (RG_SCRIPT,
#                         RG_PACKAGE; its file time RG_PACKAGE_TIME)
#   st_expect_installed PLATFORM
#                         the starter's items, its "Registry" value, its
#                         registration and its log are in place; leaves the
#                         stored uninstall command in ST_COMMAND and the
#                         log's records in ST_RECORDS

ST_TITLE='My Product'                   # the starter's Title
ST_TARGET='C:\Program Files\My Product' # the Program Files folder and its DirTarget
ST_UNSU='C:\windows\Unsu.exe'
declare -gA ST_MENU=([nt]='C:\ProgramData\Microsoft\Windows\Start Menu\Programs'
                     [98]="C:\\users\\$(id -un)\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs")

st_package() {
    local dir=$1
    mkdir -p "$dir" || tb_fail "cannot make $dir"
    "$RG_SUPACK" new "$dir/starter" >/dev/null || tb_fail "supack new failed"
    RG_SCRIPT=$dir/starter/setup.script
    RG_PACKAGE=$dir/MyProductSetup.exe
    "$RG_SUPACK" build "$RG_SCRIPT" -o "$RG_PACKAGE" --quiet || tb_fail "the starter project does not build"
    touch -d "$RG_PACKAGE_TIME" "$RG_PACKAGE"
}

st_expect_installed() {
    local platform=$1 menu unix src
    src=$(dirname "$RG_SCRIPT")
    menu="${ST_MENU[$platform]}\\$ST_TITLE"
    # Item01 and Item02: the two text files, their bytes and the package's time.
    cmp -s "$src/T/ReadMe.txt" "$(tb_unix_path "$ST_TARGET\\ReadMe.txt")" ||
        tb_fail "$ST_TARGET\\ReadMe.txt is not the starter's T/ReadMe.txt"
    cmp -s "$src/licence.txt" "$(tb_unix_path "$ST_TARGET\\Docs\\Licence.txt")" ||
        tb_fail "$ST_TARGET\\Docs\\Licence.txt is not the starter's licence.txt"
    rg_expect_file_time "starter item" "$ST_TARGET\\ReadMe.txt" "$ST_TARGET\\Docs\\Licence.txt"
    # Item03: the shortcut in the program menu, pointing at the read-me.
    unix=$(tb_unix_path "$menu\\Read Me.lnk")
    [ -f "$unix" ] || tb_fail "no shortcut $menu\\Read Me.lnk"
    grep -aqF "$ST_TARGET\\ReadMe.txt" "$unix" || tb_fail "the shortcut does not point at $ST_TARGET\\ReadMe.txt"
    # "Registry": the target folder as Path.
    tb_expect "Path under the starter's Registry key" "$ST_TARGET\\" \
        "$(tb_reg_query 'HKCU\Software\My Company\My Product' Path)"
    # The registration and the log file it names, records in the order made.
    ST_COMMAND=$(rt_registered "$ST_TITLE")
    tb_expect "UninstallString" "$ST_UNSU /U:$ST_TARGET\\Unsu.su" "$ST_COMMAND"
    rg_expect_program_image "Unsu.exe" "$ST_UNSU"
    mapfile -t ST_RECORDS < <(rt_log_records "$ST_TARGET\\Unsu.su")
    tb_expect "the log's records" \
        "D=$ST_TARGET|F=$ST_TARGET\\ReadMe.txt|D=$ST_TARGET\\Docs|F=$ST_TARGET\\Docs\\Licence.txt|D=$menu|P=$menu\\Read Me.lnk|R=My Company\\My Product|U=$ST_COMMAND" \
        "$(IFS='|'; echo "${ST_RECORDS[*]}")"
}
