# wizard_lib.sh -- shared steps of the wizard's end-to-end tests.
# shellcheck shell=bash
#
# Sourced after testbed.sh.  A test packs a small product with supack build
# (wz_package: a script of every text the wizard shows, with the test's own
# lines put first so that they win), starts it, and drives the wizard with
# the robot: the wizard is the "#32770" captioned WZ_CAPTION that holds a
# Next button, a message box the one that holds a text control.
#
#   wz_package NAME [LINE...]   build $TB_LOG/packages/NAME.exe, put it in
#                               C:\Install and print its Windows path
#                               (program image: WZ_IMAGE, default setup.exe)
#   wz_wait_page ID             wait until the visible page has control ID
#   wz_text ID                  the text of the visible page's control ID
#   wz_expect_enabled WHAT ID 0|1   wait (5 s) for control ID to be so
#   wz_message                  read the message box: "text|icon|default"
#   wz_answer BUTTON            press a message box's button ('&Yes', OK ...)
#   wz_gone                     wait until the wizard has gone

WZ_SUPACK=${WZ_SUPACK:-$TB_BUILD_DIR/native/supack}
WZ_TITLE='Wizard Test'
WZ_CAPTION="$WZ_TITLE Setup"
WZ_W=(-c 0x3024) # the wizard, never a message box
WZ_B=(-c 65535)  # a message box, never the wizard
# Exit codes of startup/exit_codes.h.
WZ_EXIT_DONE=0 WZ_EXIT_DECLINED=5 WZ_EXIT_REFUSED=6 WZ_EXIT_ROLLED_BACK=7
# Control ids of resources/resource.h.
WZ_FOLDER=1002 WZ_STATUS=1006 WZ_EXPLANATION=1007 WZ_PERCENT=1009 WZ_DETAILS_BUTTON=1011
WZ_PICTURE=1012 WZ_DETAILS=1013 WZ_BROWSE=1014 WZ_DEFAULT=1017
WZ_BACK=12323 WZ_NEXT=12324 WZ_FINISH=12325 WZ_CANCEL=2

# The wizard's texts; a key's text names the key, so a test can tell them apart.
wz_base_script() {
    printf '%s\r\n' \
        "Title = $WZ_TITLE" \
        'Banner = \b Setup' \
        'BannerFontFace = Arial' \
        'DialogsFontFace = DEFAULT' \
        'DirTarget = Wizard Test' \
        'Uninstaller = Y' \
        'NeededSpace = 1000' \
        'UninstallTitle = Remove \b' \
        'MsgInit = Preparing \b' \
        'MsgExpl1 = Welcome to \b.' \
        'MsgStatus1a = Status 1a' \
        'MsgStatus1b = Status 1b' \
        'MsgNotInstalled = Not installed' \
        'UnistalErr5 = Upgrade file locked' \
        'MsgNoKXOnLumo = No reader edition over the product' \
        'MsgNoOnNT = Not on NT' \
        'MsgDirectCDHere = DirectCD is running' \
        'MsgNoLumoOnKX = No product over the reader edition' \
        'MsgQueryCancel = Cancel \b?' \
        'MsgExpl2a = Choose a folder.' \
        'MsgExpl2b = Browse for the folder of \b' \
        'MsgGetDir2 = Folder label' \
        'MsgBrowseButt = Browse...' \
        'MsgDefDirButt = Default' \
        'MsgStatus2a = Status 2a' \
        'MsgStatus2b = Status 2b' \
        'MsgBadDirName = Bad folder' \
        'MsgNoBackUpgrade = No way back' \
        'MsgExpl3 = Copying.' \
        'MsgStatus3a = Status 3a' \
        'MsgStatus3b = Status 3b' \
        'MsgCopying3 = Copying %s to %s' \
        'MsgExpl4 = Done.' \
        'MsgStatus4 = Status 4' \
        'MsgDetailButt4 = Details >>' \
        'MsgUndetailButt4 = << Details' \
        'MsgQueryReboot = Restart now?' \
        'MsgCancelling = Cancelled and undone' \
        'MsgDetail4d = dir %s' \
        'MsgDetail4f = file %s' \
        'MsgDetail4s = link %s' \
        'MsgDetail4r = reg %s' \
        'MsgDetail4xy = key %s' \
        'MsgDetail4ntsys = service %s' \
        'MsgDetail4v = vxd %s' \
        'MsgDetail4u = uninstaller %s for %s' \
        'MsgErrCreateDir = Cannot create %s' \
        'MsgErrShortcut = Cannot link %s' \
        'MsgErrCopyFile = Cannot write %s' \
        'MsgNoSpace = No space on %c:'
}

wz_package() {
    local name=$1 dir=$TB_LOG/packages line
    shift
    mkdir -p "$dir/src/T" || tb_fail "cannot make $dir"
    [ -f "$dir/src/T/Readme.txt" ] || echo "Read me: the wizard test's product." >"$dir/src/T/Readme.txt"
    {
        for line in "$@"; do printf '%s\r\n' "$line"; done
        wz_base_script
    } >"$dir/$name.su"
    "$WZ_SUPACK" build "$dir/$name.su" -o "$dir/$name.exe" --source "$dir/src" --quiet \
        ${WZ_IMAGE:+--image "$WZ_IMAGE"} ||
        tb_fail "supack build $name failed"
    tb_put "$dir/$name.exe" 'C:\Install'
}

# The robot on the wizard.
wz_robot() {
    local command=$1
    shift
    tb_robot "${WZ_W[@]}" "$command" '#32770' "$WZ_CAPTION" "$@"
}

wz_wait_page() {
    wz_robot gettext "$1" >/dev/null || tb_fail "no page with control $1 in view"
}

# wz_to_copy_page -- from the welcome page, press Next there and on the
# directory page (each with Next enabled) and wait for the copy page.
wz_to_copy_page() {
    wz_wait_page "$WZ_EXPLANATION"
    wz_expect_enabled "welcome: Next" $WZ_NEXT 1
    wz_robot click '#12324' >/dev/null || tb_fail "cannot press Next on the welcome page"
    wz_wait_page "$WZ_FOLDER"
    wz_expect_enabled "directory: Next" $WZ_NEXT 1
    wz_robot click '#12324' >/dev/null || tb_fail "cannot press Next on the directory page"
    wz_wait_page "$WZ_PERCENT"
}

# A robot run in the background that must already be running when what it
# waits for happens: wz_watch_start OUT ROBOT-ARGS... starts it (its output
# to OUT) and returns once its program is up, so that its own start (a
# second or more on a busy machine) is not taken from the time it has;
# wz_watch_wait then waits for it and returns its exit code.
wz_watch_start() {
    local out=$1
    shift
    wz_robot "$@" >"$out" 2>&1 &
    WZ_WATCH=$!
    wz_watch_up
}
# The same for a robot that looks at the message box: wz_box_watch_start OUT COMMAND.
wz_box_watch_start() {
    tb_robot "${WZ_B[@]}" "$2" '#32770' "$WZ_CAPTION" >"$1" 2>&1 &
    WZ_WATCH=$!
    wz_watch_up
}
wz_watch_up() {
    local n pid
    for ((n = 0; n < 600; n++)); do
        # The robot's own process: a descendant whose command line Wine has
        # made the Windows one (it begins with the drive).
        for pid in $(wz_descendants "$WZ_WATCH"); do
            grep -qa '^[A-Za-z]:' "/proc/$pid/cmdline" 2>/dev/null && { sleep 0.3; return 0; }
        done
        kill -0 "$WZ_WATCH" 2>/dev/null || return 0   # it has ended already: wz_watch_wait tells
        sleep 0.05
    done
    tb_fail "the watching robot did not start"
}
wz_descendants() {
    local child
    for child in $(pgrep -P "$1"); do
        echo "$child"
        wz_descendants "$child"
    done
}
wz_watch_wait() {
    wait "$WZ_WATCH"
}

wz_text() {
    wz_robot gettext "$1" | tb_value text
}

# The enabled state (0 or 1) of the wizard's visible control ID, from a dump.
wz_enabled() {
    wz_robot dump | sed -n "s/^control: .* id=$1 class=[^ ]* visible=1 enabled=\\([01]\\) .*/\\1/p" | head -1
}

# Buttons are posted, so their state may follow a moment later.
wz_expect_enabled() {
    local what=$1 id=$2 want=$3 got n
    for ((n = 0; n < 25; n++)); do
        got=$(wz_enabled "$id")
        [ "$got" = "$want" ] && return 0
        sleep 0.2
    done
    tb_fail "$what: control $id enabled=[$got], expected $want"
}

wz_message() {
    local out
    out=$(tb_robot msgbox "$WZ_CAPTION") || tb_fail "no message box captioned '$WZ_CAPTION'"
    printf '%s|%s|%s\n' "$(tb_value text <<<"$out")" "$(tb_value icon <<<"$out")" "$(tb_value default <<<"$out")"
}

# Press BUTTON and wait until that box has gone: the next box may carry
# the same caption and follow at once, so the window handle tells them apart.
wz_answer() {
    local box n
    box=$(tb_robot msgbox "$WZ_CAPTION" | tb_value hwnd) || tb_fail "no message box to press '$1' in"
    tb_robot "${WZ_B[@]}" click '#32770' "$WZ_CAPTION" "$1" >/dev/null || tb_fail "cannot press '$1' in the message box"
    for ((n = 0; n < 300; n++)); do
        tb_robot list | grep -q "hwnd=$box " || return 0
        sleep 0.1
    done
    tb_fail "the message box stayed after '$1'"
}

# The message box shows KEY's text: wz_expect_message WHAT TEXT ICON [DEFAULT-ID]
wz_expect_message() {
    local what=$1 text=$2 icon=$3 default=${4:-1} got
    got=$(wz_message)
    tb_expect "$what" "$text|$icon|$default" "$got"
}

wz_gone() {
    tb_robot gone '#32770' "$WZ_CAPTION" >/dev/null || tb_fail "the wizard is still open"
}

# The level of row Y of a gradient HEIGHT rows high.
wz_level() {
    local y=$1 height=$2 half=$(($2 / 2))
    if [ $half = 0 ]; then echo 255; elif [ "$y" -lt $half ]; then echo $((255 - 255 * y / half)); else echo $((255 * y / half - 255)); fi
}

# Check every row of column X of the screenshot PNG against the gradient for
# CHANNELS (letters r g b): the selected channels at the row's level, the
# others 0.  Prints the number of rows checked.
wz_check_gradient() {
    local png=$1 x=$2 channels=$3 height y r g b level want bad=0 rows=0
    height=$(identify -format '%h' "$png") || tb_fail "cannot read $png"
    while IFS=' ' read -r y r g b; do
        level=$(wz_level "$y" "$height")
        want="$([[ $channels == *r* ]] && echo $level || echo 0) $([[ $channels == *g* ]] && echo $level || echo 0) $([[ $channels == *b* ]] && echo $level || echo 0)"
        if [ "$r $g $b" != "$want" ]; then
            [ $bad -lt 5 ] && tb_msg "$png: row $y is ($r $g $b), expected ($want)"
            bad=$((bad + 1))
        fi
        rows=$((rows + 1))
    done < <(convert "$png" -crop "1x$height+$x+0" +repage -depth 8 txt:- |
        sed -n 's/^0,\([0-9]*\): (\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3 \4/p')
    [ $bad = 0 ] || tb_fail "$png: $bad of $rows rows differ from the gradient"
    [ $rows = "$height" ] || tb_fail "$png: read $rows rows of $height"
    echo "$rows"
}
