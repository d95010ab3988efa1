# uninstall_lib.sh -- shared steps of the uninstall end-to-end tests.
# shellcheck shell=bash
#
# Sourced after testbed.sh.  A test makes a log file the way the installer
# stores one (the script text, CR LF "MS" CR LF, the records, imploded as one
# stream with `supack implode`), puts the files, folders and registry keys
# the records name into the prefix, runs the uninstaller copy
# (C:\windows\Unsu.exe, which is setup.exe) with "/U:" and answers its
# message boxes with the robot, reading each one's text, icon and buttons.

UN_SUPACK=${UN_SUPACK:-$TB_BUILD_DIR/native/supack}
UN_EXE='C:\windows\Unsu.exe'
UN_CAPTION='Uninstall Test Product'
UN_KEY='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\TestProduct'

# The script part of every fixture log.  UnistalErr texts can be replaced
# by setting UN_ERR1..UN_ERR4 before un_make_log.
un_script() {
    printf '%s\r\n' \
        '; the texts the uninstaller shows' \
        'Title = Test Product' \
        'UninstallTitle = Uninstall \b' \
        'UninstallConfirm = Remove \b and all of its parts?' \
        'UnistallFinish = \b has been removed.' \
        "UnistalErr1 = ${UN_ERR1:-%d files are missing:\\n%s\\nRemove the rest?}" \
        "UnistalErr2 = ${UN_ERR2:-%d files are in use:\\n%s\\nClose them and try again.}" \
        "UnistalErr3 = ${UN_ERR3:-Cannot delete %s}" \
        "UnistalErr4 = ${UN_ERR4:-The folder %s holds other files:\\n%s}"
}

# un_make_log WINPATH RECORD... -- write the imploded log file at WINPATH,
# each RECORD a "letter=value" line; "-" as the only record gives no "MS"
# line at all.
un_make_log() {
    local win=$1 unix plain
    shift
    unix=$(tb_unix_path "$win") || tb_fail "no unix path for $win"
    mkdir -p "$(dirname "$unix")"
    plain=$TB_LOG/log.$RANDOM.txt
    {
        un_script
        if [ "${1-}" != - ]; then
            printf '\r\nMS\r\n'
            local r
            for r in "$@"; do printf '%s\r\n' "$r"; done
        fi
    } >"$plain"
    "$UN_SUPACK" implode "$plain" "$unix" >/dev/null || tb_fail "supack implode failed for $win"
}

# un_put WINPATH... -- create each file (and its folders) in the prefix.
un_put() {
    local win unix
    for win in "$@"; do
        unix=$(tb_unix_path "$win") || tb_fail "no unix path for $win"
        mkdir -p "$(dirname "$unix")" && echo "$win" >"$unix" || tb_fail "cannot create $win"
    done
}

# un_exists WINPATH -- 0 when the file or folder is there (any case of name
# is what Wine would find; the tests use the names as made).
un_exists() {
    local unix
    unix=$(tb_unix_path "$1") || return 1
    [ -e "$unix" ]
}

# un_expect_present WHAT WINPATH... / un_expect_absent WHAT WINPATH...
un_expect_present() {
    local what=$1 win
    shift
    for win in "$@"; do un_exists "$win" || tb_fail "$what: $win was removed"; done
}
un_expect_absent() {
    local what=$1 win
    shift
    for win in "$@"; do un_exists "$win" && tb_fail "$what: $win is still there"; done
    return 0
}

# un_key_exists KEY -- 0 when the registry key exists (prefix up).
un_key_exists() {
    tb_wine reg query "$1" >/dev/null 2>&1
}
un_expect_key() {
    un_key_exists "$2" || tb_fail "$1: key $2 is gone"
}
un_expect_no_key() {
    un_key_exists "$2" && tb_fail "$1: key $2 is still there"
    return 0
}
un_add_key() {
    tb_wine reg add "$1" /f "${@:2}" >/dev/null 2>&1 || tb_fail "cannot add key $1"
}

# Put the uninstaller copy and the product's registration in place.
un_install_uninstaller() {
    local log=$1
    tb_put "$TESTBED_WIN32/setup.exe" 'C:\windows' >/dev/null
    mv "$(tb_unix_path 'C:\windows\setup.exe')" "$(tb_unix_path "$UN_EXE")" || tb_fail "no Unsu.exe"
    un_add_key "$UN_KEY" /v DisplayName /d 'Test Product'
    un_add_key "$UN_KEY" /v UninstallString /d "$UN_EXE /U:$log"
}

# un_start NAME LOGPATH -- start the uninstaller on LOGPATH in the
# background.  Through the command interpreter, so a path with blanks
# reaches the program unquoted, as the stored uninstall command has it.
un_start() {
    tb_start "$1" cmd /c "$UN_EXE /U:$2"
}

# un_box WHAT TEXT ICON BUTTONS DEFAULT -- read the message box with the
# uninstall caption and check it; BUTTONS as the robot lists them, ";" between.
un_box() {
    local what=$1 text=$2 icon=$3 buttons=$4 default=$5 out
    out=$(tb_robot -c 65535 msgbox "$UN_CAPTION") || tb_fail "$what: no message box"
    UN_BOX=$(tb_value hwnd <<<"$out")
    tb_expect "$what: caption" "$UN_CAPTION" "$(tb_value caption <<<"$out")"
    tb_expect "$what: text" "$text" "$(tb_value text <<<"$out")"
    tb_expect "$what: icon" "$icon" "$(tb_value icon <<<"$out")"
    tb_expect "$what: buttons" "${buttons//;/$'\n'}" "$(tb_values button <<<"$out")"
    tb_expect "$what: default button" "$default" "$(tb_value default <<<"$out")"
}

UN_YESNO_NO='id=6 default=0 caption=&Yes;id=7 default=1 caption=&No'
UN_YESNO_YES='id=6 default=1 caption=&Yes;id=7 default=0 caption=&No'
UN_OK='id=1 default=1 caption=OK'

# un_answer WHAT BUTTON -- press BUTTON in the box un_box read last and wait
# until that box has gone (the next box may carry the same caption, so the
# window handle tells them apart).
un_answer() {
    local n
    tb_robot -c 65535 click '#32770' "$UN_CAPTION" "$2" >/dev/null || tb_fail "$1: cannot press $2"
    for ((n = 0; n < 100; n++)); do
        tb_robot list | grep -q "hwnd=$UN_BOX " || return 0
        sleep 0.1
    done
    tb_fail "$1: the box stayed after $2"
}

# The confirmation, answered with BUTTON.
un_confirm() {
    un_box "confirmation" 'Remove Test Product and all of its parts?' question "$UN_YESNO_NO" 7
    un_answer "confirmation" "$1"
}

# The finish message, answered.
un_finish() {
    un_box "finish message" 'Test Product has been removed.' information "$UN_OK" 1
    un_answer "finish message" OK
}

# un_end NAME WANT -- wait for the uninstaller and check its exit code.
un_end() {
    tb_wait "$1"
    tb_expect "$1: exit code" "$2" "$?"
}
