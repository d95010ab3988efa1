# engine_lib.sh -- shared steps of the copy sequence's end-to-end tests.
# shellcheck shell=bash
#
# Sourced after testbed.sh.  A test writes a setup script and the files it
# names into a folder (en_script, en_file), packs them with `supack build`
# (en_pack), runs the package in the prefix, answers its message boxes with
# the robot and checks the files, their times and the registry.
#
#   en_script DIR LINE...      DIR/setup.script from the lines (CR LF); the
#                              texts the sequence shows are added (EN_TEXTS)
#   en_file DIR/REL [TEXT|-]   a source file (TEXT, or stdin for "-")
#   en_pack DIR OUT            supack build DIR/setup.script --source DIR -o OUT
#   en_box WHAT TEXT           the message box captioned EN_CAPTION shows TEXT
#   en_answer BUTTON           press BUTTON of that box
#   en_same_file WHAT WINPATH SOURCE     the installed file equals SOURCE
#   en_time_is WHAT WINPATH SECONDS      its last-write time (Unix seconds)

EN_SUPACK=${EN_SUPACK:-$TB_BUILD_DIR/native/supack}
[ -x "$EN_SUPACK" ] || tb_fail "$EN_SUPACK is missing; build first (make build)"
EN_CAPTION='Engine Test Setup'
EN_SYS='C:\windows\system32'
EN_WIN='C:\windows'

# The texts every fixture script carries: the ones the sequence formats,
# with plain markers so a test can match them whole.
EN_TEXTS=(
    'Title = Engine Test'
    'Banner = Engine Test Setup'
    'BackColor = N'
    'DialogsFontFace = DEFAULT'
    'MsgCopying3 = Copying %s into %s'
    'MsgNoSpace = No space on drive %c:'
    'MsgErrCreateDir = Cannot create folder %s'
    'MsgErrShortcut = Cannot create shortcut %s'
    'MsgErrCopyFile = Cannot write file %s'
    'MsgQueryCancel = Cancel the installation?'
    'MsgCancelling = The installation was undone.'
    'MsgQueryReboot = Restart now?'
    'MsgExpl1 = Welcome.'
    'MsgExpl2a = Choose a folder.'
    'MsgExpl3 = Copying.'
    'MsgExpl4 = Done.'
    'MsgStatus3a = Copied.'
    'MsgStatus3b = Copied already.'
    'MsgDetail4d = D %s%s'
    'MsgDetail4f = F %s%s'
    'MsgDetail4s = P %s%s'
    'MsgDetail4r = R %s%s'
    'MsgDetail4xy = XY %s%s'
    'MsgDetail4ntsys = N %s%s'
    'MsgDetail4v = V %s%s'
    'MsgDetail4u = U %s (%s)'
    'MsgBadDirName = Bad folder.'
    'UnistalErr1 = %d missing:\n%s'
    'UnistalErr2 = %d in use:\n%s'
    'UnistalErr3 = Cannot remove %s'
    'UnistalErr4 = Folder %s kept:\n%s'
)

en_script() {
    local dir=$1
    shift
    mkdir -p "$dir"
    printf '%s\r\n' "$@" "${EN_TEXTS[@]}" >"$dir/setup.script"
}

en_file() {
    local file=$1
    mkdir -p "$(dirname "$file")"
    if [ "${2:--}" = - ]; then cat >"$file"; else printf '%s\r\n' "$2" >"$file"; fi
}

en_pack() {
    "$EN_SUPACK" build "$1/setup.script" --source "$1" -o "$2" --quiet >"$TB_LOG/supack.out" 2>&1 ||
        { cat "$TB_LOG/supack.out" >&2; tb_fail "supack build $1/setup.script failed"; }
}

# Wait for the box captioned EN_CAPTION that shows TEXT.  Boxes of one run
# share class and caption and follow each other at once, so the box is
# told by its text: the one before it may still be closing.
en_box() {
    local what=$1 want=$2 out text= n
    for ((n = 0; n < 40; n++)); do
        out=$(TB_ROBOT_DIAG=0 tb_robot -t 500 -c 65535 msgbox "$EN_CAPTION" 2>/dev/null)
        text=$(tb_value text <<<"$out")
        [ "$text" = "$want" ] && return 0
        sleep 0.25
    done
    tb_diagnose "box-$RANDOM"
    tb_expect "$what: message" "$want" "$text"
}

en_answer() {
    tb_robot -c 65535 click '#32770' "$EN_CAPTION" "$1" >/dev/null || tb_fail "cannot press $1"
}

# The Unix path of a Windows path, each part matched without regard to
# case as Windows matches it (Wine's system32 holds "drivers"; an item may
# name it "DRIVERS").  Prints the path with the case found on disk, the
# parts that do not exist as written; 1 when the path has no drive.
en_unix_path() {
    local win=$1 dir part found
    [ "${win:1:1}" = : ] || return 1
    local letter=${win:0:1}
    dir=$WINEPREFIX/dosdevices/${letter,,}:
    IFS='\' read -ra parts <<<"${win:3}"
    for part in "${parts[@]}"; do
        [ -n "$part" ] || continue
        found=$(find "$dir/" -maxdepth 1 -mindepth 1 -iname "$part" -print -quit 2>/dev/null)
        dir=${found:-$dir/$part}
    done
    printf '%s\n' "$dir"
}

en_same_file() {
    local unix
    unix=$(en_unix_path "$2") || tb_fail "$1: no unix path for $2"
    [ -f "$unix" ] || tb_fail "$1: $2 was not installed"
    cmp -s "$unix" "$3" || tb_fail "$1: $2 differs from $3"
}

en_time_is() {
    local unix
    unix=$(en_unix_path "$2") || tb_fail "$1: no unix path for $2"
    tb_expect "$1: last-write time of $2" "$3" "$(stat -c %Y "$unix")"
}

en_absent() {
    local what=$1 win unix
    shift
    for win in "$@"; do
        unix=$(en_unix_path "$win") || tb_fail "$what: no unix path for $win"
        [ -e "$unix" ] && tb_fail "$what: $win is there"
    done
    return 0
}
