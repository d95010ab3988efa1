# roundtrip_lib.sh -- shared steps of the round-trip end-to-end tests and
# the demo: install a supack-built package with setup.exe (by hand through
# the robot, or unattended), read what it registered, start the stored
# uninstall command as the system would and answer the uninstaller.
# shellcheck shell=bash
#
# Sourced after testbed.sh and registration_lib.sh.

RT_EXAMPLE=$TB_SOURCE_DIR/example
RT_SCRIPT_TEXTS=()   # filled by rt_read_texts from the package's script

# rt_example_package DIR -- pack the example product into DIR/AcmeSetup.exe
# (RG_PACKAGE, RG_SCRIPT as rg_small_package sets them).
rt_example_package() {
    mkdir -p "$1"
    RG_SCRIPT=$RT_EXAMPLE/acme.script
    RG_PACKAGE=$1/AcmeSetup.exe
    "$RG_SUPACK" build "$RG_SCRIPT" -o "$RG_PACKAGE" --source "$RT_EXAMPLE/files" \
        --source "$TESTBED_WIN32/example" --image "$TESTBED_WIN32/setup.exe" -q ||
        tb_fail "supack build failed for the example product"
    touch -d "$RG_PACKAGE_TIME" "$RG_PACKAGE"
}

# rt_text KEY -- a key's value in RG_SCRIPT, \b expanded, each \n written
# as the robot prints a line break (\r\n); "<KEY>" when no line has it,
# as the program's lookup gives.
rt_text() {
    local title value
    grep -q "^$1" "$RG_SCRIPT" || { printf '<%s>\n' "$1"; return; }
    title=$(sed -n 's/^Title[ \t=]*\([^;\r]*[^;\r \t]\).*/\1/p' "$RG_SCRIPT" | head -1)
    value=$(sed -n "s/^$1[ \\t=]*\\([^;\\r]*[^;\\r \\t]\\).*/\\1/p" "$RG_SCRIPT" | head -1)
    value=${value//\\b/$title}
    printf '%s\n' "${value//\\n/\\r\\n}"
}

# rt_key TITLE -- the registration key of a Title.
rt_key() { printf '%s\\%s\n' "$RG_KEY_ROOT" "${1// /}"; }

# rt_install_auto NAME WINPKG WANT -- run the package with /A; check its exit code.
rt_install_auto() {
    tb_start "$1" "$2" /A
    tb_wait "$1"
    tb_expect "$1: exit code of the unattended run" "$3" "$?"
}

# rt_page_shot NAME TAG -- a screenshot of the wizard as build/wine-logs/.../TAG.png;
# copied into RT_SHOTS when that is set.
rt_page_shot() {
    local win rect
    win=$(tb_robot -c 0x3024 wait '#32770' "$RT_CAPTION") || tb_fail "$1: no wizard"
    rect=$(tb_value rect <<<"$win")
    sleep 0.3   # let the page paint
    tb_screenshot "$2" "$rect" >/dev/null
    [ -n "${RT_SHOTS:-}" ] && cp "$TB_LOG/$2.png" "$RT_SHOTS/$2.png"
    return 0
}

# rt_wait_text NAME ID TEXT -- wait until control ID of the wizard shows TEXT.
rt_wait_text() {
    local n got
    for ((n = 0; n < 300; n++)); do
        got=$(TB_ROBOT_DIAG=0 tb_robot -t 2000 -c 0x3024 gettext '#32770' "$RT_CAPTION" "$2" 2>/dev/null)
        [ "$(tb_value text <<<"$got")" = "$3" ] && return 0
        sleep 0.2
    done
    tb_diagnose "$1-wait"
    tb_fail "$1: control $2 never showed '$3' (last: '$(tb_value text <<<"$got")')"
}

# rt_install_by_hand NAME WINPKG [FOLDER] -- start the package and go
# through its pages as a person would: Next on the welcome page, Next on
# the directory page (after typing FOLDER, if given), wait for the copy page
# to finish, Next, Finish.  Screenshots of the banner and every page.
# Leaves the program's exit code in RT_RC.
rt_install_by_hand() {
    local name=$1 pkg=$2 folder=${3:-}
    RT_CAPTION=$(rt_text Banner)
    tb_start "$name" "$pkg"
    rt_wait_text "$name welcome" 1007 "$(rt_text MsgExpl1)"
    tb_screenshot "$name-banner" >/dev/null
    [ -n "${RT_SHOTS:-}" ] && cp "$TB_LOG/$name-banner.png" "$RT_SHOTS/$name-0-banner.png"
    rt_page_shot "$name" "$name-1-welcome"
    tb_robot -c 0x3024 psbtn '#32770' "$RT_CAPTION" next >/dev/null || tb_fail "$name: Next on the welcome page"
    if [ -n "$(rt_text DirTarget)" ]; then
        rt_wait_text "$name directory" 1007 "$(rt_text MsgExpl2a)"
        if [ -n "$folder" ]; then
            tb_robot -c 0x3024 settext '#32770' "$RT_CAPTION" 1002 "$folder" >/dev/null ||
                tb_fail "$name: cannot type the folder"
        fi
        rt_page_shot "$name" "$name-2-directory"
        tb_robot -c 0x3024 psbtn '#32770' "$RT_CAPTION" next >/dev/null || tb_fail "$name: Next on the directory page"
    fi
    rt_wait_text "$name copy" 1006 "$(rt_text MsgStatus3a)"
    rt_page_shot "$name" "$name-3-copy"
    tb_robot -c 0x3024 psbtn '#32770' "$RT_CAPTION" next >/dev/null || tb_fail "$name: Next on the copy page"
    rt_wait_text "$name finish" 1007 "$(rt_text MsgExpl4)"
    rt_page_shot "$name" "$name-4-finish"
    # The details list is hidden until its button shows it.
    tb_robot -c 0x3024 click '#32770' "$RT_CAPTION" '#1011' >/dev/null || tb_fail "$name: the details button"
    RT_DETAILS=$(tb_robot -c 0x3024 gettext '#32770' "$RT_CAPTION" 1013 | tb_value text)
    rt_page_shot "$name" "$name-5-details"
    tb_robot -c 0x3024 psbtn '#32770' "$RT_CAPTION" finish >/dev/null || tb_fail "$name: Finish"
    tb_wait "$name"
    RT_RC=$?
}

# rt_log_records WINPATH -- the records of an UninstallLogFile, one a line.
rt_log_records() {
    local plain=$TB_LOG/records.$RANDOM.txt
    "$RG_SUPACK" explode "$(tb_unix_path "$1")" "$plain" >/dev/null || tb_fail "$1 does not expand"
    tr -d '\r' <"$plain" | sed -n '/^MS$/,$p' | tail -n +2
}

# rt_registered TITLE -- print the stored uninstall command; fail when the
# registration is missing or its DisplayName is not the Title.
rt_registered() {
    local key
    key=$(rt_key "$1")
    tb_expect "DisplayName of $key" "$1" "$(tb_reg_query "$key" DisplayName)"
    tb_reg_query "$key" UninstallString || tb_fail "no UninstallString under $key"
}

# rt_log_of COMMAND -- the log file's path in an uninstall command.
rt_log_of() { printf '%s\n' "${1#*/U:}"; }

# rt_uninstaller_boxes NAME CAPTION -- answer the uninstaller: Yes to the
# confirmation, OK to any folder that stays (UnistalErr4, counted in
# RT_KEPT_FOLDERS), Yes to missing files (UnistalErr1, their count in
# RT_MISSING), OK to the finish message.
rt_uninstaller_boxes() {
    local name=$1 caption=$2 box text hwnd n
    RT_KEPT_FOLDERS=0
    RT_MISSING=0
    box=$(tb_robot -c 65535 msgbox "$caption") || tb_fail "$name: no confirmation"
    tb_expect "$name: confirmation" "$(rt_text UninstallConfirm)" "$(tb_value text <<<"$box")"
    [ -n "${RT_SHOTS:-}" ] && tb_screenshot "$name-confirm" "$(tb_value rect <<<"$box")" >/dev/null &&
        cp "$TB_LOG/$name-confirm.png" "$RT_SHOTS/$name-confirm.png"
    while :; do
        hwnd=$(tb_value hwnd <<<"$box")
        text=$(tb_value text <<<"$box")
        tb_robot -c 65535 click '#32770' "$caption" "$(tb_values button <<<"$box" | sed -n 's/.*caption=//p' | head -1)" \
            >/dev/null || tb_fail "$name: cannot answer '$text'"
        for ((n = 0; n < 100; n++)); do
            tb_robot list | grep -q "hwnd=$hwnd " || break
            sleep 0.1
        done
        [ "$text" = "$(rt_text UnistallFinish)" ] && return 0
        box=$(tb_robot -c 65535 msgbox "$caption") || tb_fail "$name: no message after '$text'"
        text=$(tb_value text <<<"$box")
        case $text in
        "$(rt_text UnistallFinish)") ;;
        *still\ holds*|*holds\ other*) RT_KEPT_FOLDERS=$((RT_KEPT_FOLDERS + 1)); echo "$name: kept: ${text//\\r\\n/ }" >>"$TB_LOG/kept.txt" ;;
        *are\ missing*) RT_MISSING=${text%% *} ;;
        *) tb_fail "$name: unexpected message '$text'" ;;
        esac
    done
}

# rt_uninstall NAME COMMAND WANT -- start COMMAND through the command
# interpreter, as the system starts a stored command (blanks unquoted),
# answer it and check the exit code.
rt_uninstall() {
    tb_start "$1" cmd /c "$2"
    rt_uninstaller_boxes "$1" "$(rt_text UninstallTitle)"
    tb_wait "$1"
    tb_expect "$1: exit code of the uninstaller" "$3" "$?"
}

# rt_exists WINPATH -- 0 when the file or folder is there, its name in any
# letter case, as Windows finds it (the prefix's folders keep Wine's case:
# "C:\windows\system32\DRIVERS" is .../system32/drivers).
rt_exists() {
    local drive=${1:0:1} cur part match
    local -a parts
    cur=$WINEPREFIX/dosdevices/${drive,,}:
    IFS='\' read -ra parts <<<"${1:3}"
    for part in "${parts[@]}"; do
        [ -n "$part" ] || continue
        match=$(find "$cur/" -mindepth 1 -maxdepth 1 -iname "$part" -print -quit 2>/dev/null)
        [ -n "$match" ] || return 1
        cur=$match
    done
    return 0
}

# rt_expect_removed WHAT RECORD... -- after a plain uninstall: the files of
# F and P records and the logged folders are gone, C, S and Q files stay,
# R, V, X and Y keys are gone.  (N and n services: the caller checks.)
rt_expect_removed() {
    local what=$1 r letter value
    shift
    for r in "$@"; do
        letter=${r:0:1}
        value=${r:2}
        case $letter in
        F | P | D) rt_exists "$value" && tb_fail "$what: $value is still there" ;;
        C | S | Q) rt_exists "$value" || tb_fail "$what: $value was removed (a plain uninstall keeps it)" ;;
        R) tb_reg_query "HKCU\\Software\\$value" && tb_fail "$what: HKCU\\Software\\$value is still there" ;;
        V) tb_reg_query "HKLM\\System\\CurrentControlSet\\Services\\Vxd\\$value" &&
            tb_fail "$what: the VxD key $value is still there" ;;
        X | Y) tb_reg_query "HKCR\\$value" && tb_fail "$what: HKCR\\$value is still there" ;;
        esac
    done
    return 0
}
