# testbed.sh -- the Wine test bed: a bash library for the end-to-end tests.
# shellcheck shell=bash
#
# Sourced by tests/wine/with-testbed.sh, which sets the bed up around one
# command (make test runs ctest that way), by every script in tests/wine/e2e/
# and by scripts/demo.sh.
#
# The bed (tb_bed_run, called by with-testbed.sh):
#   - one Xvfb on a free display, stopped by its PID; DISPLAY is exported
#     before any wine call, because Wine fixes the display when a session starts;
#   - one template prefix per platform ("nt": Windows XP, "98": Windows 98,
#     "win10": Windows 10, to show the program on a current system too),
#     32-bit, built once and kept in build/wine-templates/{nt,98,win10}
#     (TESTBED_TEMPLATE_DIR chooses another place, e.g. a CI cache).  A
#     template is rebuilt when the wine package, wine.inf or the recipe
#     (TB_RECIPE below) changes.  Nothing ever runs in a template after it is built;
#   - when the command ends, a check that nothing of this run is left: a
#     process whose environment holds TESTBED_RUN=<this run> or a WINEPREFIX
#     under this run's area or the templates.  Leftovers are killed and make
#     the run fail.  Zombies are ignored (they are dead; PID 1 reaps them late).
#   The command sees DISPLAY, WINEDEBUG=-all, WINEDLLOVERRIDES and the TESTBED_
#   variables exported in tb_bed_run.
#
# A test (see tests/wine/e2e/ for real ones):
#   source "$TESTBED_LIB"            # or the path of this file
#   tb_begin NAME                    # logs go to build/wine-logs/NAME; teardown trap
#   tb_new_prefix nt                 # a fresh copy of the template, its server up
#   exe=$(tb_put "$TESTBED_WIN32/msgbox_fixture.exe")   # -> C:\testbed\msgbox_fixture.exe
#   tb_start box "$exe" Caption Text yesno question     # in the background
#   out=$(tb_robot msgbox Caption)   # the robot's key: value lines
#   tb_value text <<<"$out"
#   tb_robot click '#32770' Caption '&Yes'
#   tb_wait box; rc=$?               # the program's exit code
#   tb_stop_prefix                   # wineserver -k, then registry files can be read
#   tb_regfile_query 'HKCU\Software\Wine\WineDbg' ShowCrashDialog
# The EXIT trap set by tb_begin stops and removes the prefix whatever happens.
#
# Drive Z: is removed from the templates.  The programs under test run as
# the Unix user, root on CI, and Z: (mapped to /) would let a wrong path in an
# installer write anywhere on the host.  Without Z: a program started by its
# Unix path still runs, but it sees its own path as "unix\..." and cannot
# open its own file (setup.exe reads its package from it), and a Unix
# current directory is on no drive.  So every program is copied into the
# prefix with tb_put and started by its Windows path, with C:\ as the current
# directory (tb_wine does that).  Map a folder to a drive with tb_map_drive.

TB_RECIPE=1 # raise when the template recipe in tb_build_template changes
TB_SOURCE_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
TB_BUILD_DIR=${TESTBED_BUILD_DIR:-$TB_SOURCE_DIR/build}
TB_OVERRIDES='winemenubuilder.exe=d;mscoree=d;mshtml=d'
TB_TIMEOUT=${TB_TIMEOUT:-120}                 # seconds one program may run
TB_ROBOT_WAIT_MS=${TB_ROBOT_WAIT_MS:-30000}   # how long the robot waits for a window
TB_LEFTOVER_WAIT=${TB_LEFTOVER_WAIT:-10}      # seconds for processes to end before they count as left
TB_IN_PREFIX='C:\testbed'                     # where tb_new_prefix puts the robot
declare -gA TB_WINVER=([nt]=winxp [98]=win98 [win10]=win10)
declare -gA TB_PLATFORM_ID=([nt]=2 [98]=1 [win10]=2)   # what GetVersionExA reports as dwPlatformId

tb_msg() { echo "testbed: $*" >&2; }

# ---------------------------------------------------------------- processes

# Print the PIDs of live processes (zombies and this shell excepted) whose
# environment holds an entry equal to one of the arguments; an argument
# ending in "*" matches entries that start with what comes before the "*".
tb_pids_with_env() {
    local dir pid stat state entry want
    local -a entries
    for dir in /proc/[0-9]*; do
        pid=${dir#/proc/}
        [ "$pid" = $$ ] || [ "$pid" = "$BASHPID" ] && continue
        read -r stat 2>/dev/null <"$dir/stat" || continue
        state=${stat##*) }
        [ "${state%% *}" = Z ] && continue
        mapfile -d "" -t entries 2>/dev/null <"$dir/environ" || continue
        for entry in "${entries[@]}"; do
            for want in "$@"; do
                if [[ $want == *'*' ]]; then
                    [[ $entry == "${want%'*'}"* ]] && { echo "$pid"; continue 3; }
                else
                    [[ $entry == "$want" ]] && { echo "$pid"; continue 3; }
                fi
            done
        done
    done
}

# True while process PID runs (a zombie has ended: it only waits to be reaped).
tb_alive() {
    local stat
    read -r stat 2>/dev/null <"/proc/$1/stat" || return 1
    stat=${stat##*) }
    [ "${stat%% *}" != Z ]
}

# Describe each PID given: "PID command line".
tb_describe_pids() {
    local pid cmd
    for pid in "$@"; do
        cmd=$(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)
        echo "  $pid ${cmd:-(gone)}"
    done
}

# Wait up to SECONDS for no process to match the environment patterns that
# follow (see tb_pids_with_env).  0 when none is left; otherwise say which
# were left, kill them and return 1.
tb_expect_no_processes() {
    local seconds=$1 what=$2
    shift 2
    local deadline=$((SECONDS + seconds)) pids
    while :; do
        pids=$(tb_pids_with_env "$@")
        [ -z "$pids" ] && return 0
        [ $SECONDS -ge $deadline ] && break
        sleep 0.2
    done
    # shellcheck disable=SC2086 # one PID per word
    {
        tb_msg "LEFT RUNNING after $what (now killed):"
        tb_describe_pids $pids >&2
        kill -9 $pids 2>/dev/null
    }
    return 1
}

# The directory that holds a prefix's wineserver socket: Wine names it in
# the prefix's "wineserver" file; inside it each prefix has server-<dev>-<inode>.
tb_server_dir() {
    local prefix=$1 name dev ino
    [ -r "$prefix/wineserver" ] || return 1
    name=$(<"$prefix/wineserver") # written without a newline
    [ -n "$name" ] || return 1
    case $name in /*) ;; *) name=${TMPDIR:-/tmp}/$name ;; esac
    read -r dev ino < <(stat -c '%d %i' "$prefix") || return 1
    printf '%s %s/server-%x-%x\n' "$name" "$name" "$dev" "$ino"
}

# ---------------------------------------------------------------- the bed

# The text a template is keyed on: rebuilt when any of it changes.
tb_template_key() {
    printf 'recipe=%s platform=%s wine=%s wine32=%s wine.inf=%s user=%s\n' "$TB_RECIPE" "$1" \
        "$(dpkg-query -W -f='${Version}' wine 2>/dev/null)" \
        "$(dpkg-query -W -f='${Version}' wine32:i386 2>/dev/null)" \
        "$(stat -c %Y /usr/share/wine/wine.inf 2>/dev/null)" "$(id -un)"
}

tb_template_fresh() {
    [ -f "$TESTBED_TEMPLATES/$1/.testbed-key" ] &&
        [ "$(cat "$TESTBED_TEMPLATES/$1/.testbed-key")" = "$(tb_template_key "$1")" ]
}

# Build the template of PLATFORM (nt or 98) beside the old one, then put it
# in place.  The recipe: create the prefix with no display (nothing in it
# needs one, and its session ends here), no window-manager wait (Managed=N:
# under Xvfb there is none, and Wine would wait 2 s whenever a window goes),
# no crash dialog (it would block a test for ever), the Windows version,
# then wait for the session to end so the registry is saved, copy the Wine
# fonts in (Debian's Wine does not find them: no Tahoma, no Marlett), remove Z:.
tb_build_template() {
    local platform=$1 ver=${TB_WINVER[$1]}
    local dir=$TESTBED_TEMPLATES/$1 new=$TESTBED_TEMPLATES/$1.new log=$TESTBED_TEMPLATES/$1.log
    local old_server server
    rm -rf "$new" && mkdir -p "$new" || return 1
    (
        exec {TB_LOCK_FD}>&- </dev/null
        step() { "$@" || { echo "FAILED (rc=$?): $*"; exit 1; }; }
        export WINEPREFIX=$new WINEDEBUG=-all WINEDLLOVERRIDES=$TB_OVERRIDES
        unset DISPLAY
        cd / || exit 1
        step timeout 300 wine wineboot -i
        step timeout 60 wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f
        step timeout 60 wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f
        step timeout 60 wine winecfg -v "$ver"
        reported=$(timeout 60 wine winecfg -v | tr -d '\r')
        [ "$reported" = "$ver" ] || { echo "FAILED: winecfg -v reports '$reported', not '$ver'"; exit 1; }
        step timeout 300 wineserver -w
        step cp /usr/share/wine/fonts/*.ttf "$new/drive_c/windows/Fonts/"
        step rm "$new/dosdevices/z:"
    ) >"$log" 2>&1
    local rc=$?
    tb_expect_no_processes "$TB_LEFTOVER_WAIT" "building the $platform template" "WINEPREFIX=$new" || rc=1
    if [ $rc != 0 ]; then
        tb_msg "building the $platform template failed; its log:"
        sed 's/^/  /' "$log" >&2
        rm -rf "$new"
        return 1
    fi
    read -r _ server < <(tb_server_dir "$new") && rm -rf "$server"
    tb_template_key "$platform" >"$new/.testbed-key"
    if [ -d "$dir" ]; then
        # The old template's socket folder is used by nothing now (we hold the lock).
        read -r old_server _ < <(tb_server_dir "$dir") && rm -rf "$old_server"
        rm -rf "$dir"
    fi
    mv "$new" "$dir"
}

# Make sure every template is fresh, building the stale ones in parallel.
# Holds a shared lock on the templates for the rest of the run, so that a
# second run (another make test in this worktree) neither rebuilds a template
# in use nor removes it; it is held exclusively only while building.
tb_bed_templates() {
    local p stale='' rc=0
    local -A pids=()
    mkdir -p "$TESTBED_TEMPLATES" || return 1
    exec {TB_LOCK_FD}>"$TESTBED_TEMPLATES/.lock"
    flock -s "$TB_LOCK_FD"
    for p in "${!TB_WINVER[@]}"; do tb_template_fresh $p || stale="$stale $p"; done
    if [ -n "$stale" ]; then
        flock -u "$TB_LOCK_FD"
        flock -x "$TB_LOCK_FD"
        stale=''
        for p in "${!TB_WINVER[@]}"; do tb_template_fresh $p || stale="$stale $p"; done
        for p in $stale; do
            tb_msg "building the $p template (${TB_WINVER[$p]}) in $TESTBED_TEMPLATES/$p"
            tb_build_template "$p" &
            pids[$p]=$!
        done
        for p in "${!pids[@]}"; do
            wait "${pids[$p]}" || rc=1
        done
        flock -s "$TB_LOCK_FD"
        [ $rc = 0 ] || return 1
    fi
    export TESTBED_TEMPLATE_NT=$TESTBED_TEMPLATES/nt TESTBED_TEMPLATE_98=$TESTBED_TEMPLATES/98 \
        TESTBED_TEMPLATE_WIN10=$TESTBED_TEMPLATES/win10
}

# Start the X server and export DISPLAY.
tb_bed_start_x() {
    local dispfile=$TESTBED_AREA/display n
    : >"$dispfile"
    # A plain command, so that $! is Xvfb itself and kill reaches it.
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$dispfile" >"$TESTBED_AREA/xvfb.log" 2>&1 </dev/null &
    TB_XVFB_PID=$!
    for ((n = 0; n < 200; n++)); do
        [ -s "$dispfile" ] && break
        kill -0 "$TB_XVFB_PID" 2>/dev/null || break
        sleep 0.05
    done
    if [ ! -s "$dispfile" ]; then
        tb_msg "Xvfb did not start; its log:"
        sed 's/^/  /' "$TESTBED_AREA/xvfb.log" >&2
        return 1
    fi
    read -r n <"$dispfile"
    export DISPLAY=:$n TESTBED_XVFB_PID=$TB_XVFB_PID
}

# Stop the X server by its PID: TERM, then KILL if it has not gone in 5 s.
# 1 if it could not be stopped.
tb_bed_stop_x() {
    local n
    [ -n "${TB_XVFB_PID:-}" ] || return 0
    kill -TERM "$TB_XVFB_PID" 2>/dev/null
    for ((n = 0; n < 100; n++)); do
        kill -0 "$TB_XVFB_PID" 2>/dev/null || break
        sleep 0.05
    done
    if kill -0 "$TB_XVFB_PID" 2>/dev/null; then
        tb_msg "Xvfb ($TB_XVFB_PID) ignored TERM, killing it"
        kill -KILL "$TB_XVFB_PID" 2>/dev/null
    fi
    wait "$TB_XVFB_PID" 2>/dev/null
    if tb_alive "$TB_XVFB_PID"; then
        tb_msg "Xvfb ($TB_XVFB_PID) is still running"
        return 1
    fi
    TB_XVFB_PID=
}

# The EXIT trap of tb_bed_run: stop X, check for leftovers, tidy up.
tb_bed_exit() {
    local rc=$? bad=0
    trap - EXIT INT TERM
    tb_bed_stop_x || bad=1
    tb_expect_no_processes "$TB_LEFTOVER_WAIT" "the test bed's command" "TESTBED_RUN=$TESTBED_RUN" \
        "WINEPREFIX=$TESTBED_AREA/*" "WINEPREFIX=$TESTBED_TEMPLATES/*" || bad=1
    # Prefixes a killed test left: their wineserver socket folders go too.
    local prefix server
    for prefix in "$TESTBED_AREA"/*/; do
        read -r _ server < <(tb_server_dir "${prefix%/}") && rm -rf "$server"
    done
    rm -rf "$TESTBED_AREA"
    if [ $bad != 0 ]; then
        tb_msg "FAILED: the test bed was not left clean (see above)"
        [ $rc = 0 ] && rc=1
    fi
    exit $rc
}

# Run a command inside the bed and return its status (or 1 if anything was
# left running).  Used by with-testbed.sh.
tb_bed_run() {
    TESTBED_RUN="$(date +%s).$$"
    export TESTBED_RUN
    export TESTBED_TEMPLATES=${TESTBED_TEMPLATE_DIR:-$TB_BUILD_DIR/wine-templates}
    export TESTBED_AREA=$TB_BUILD_DIR/wine-run/$TESTBED_RUN
    export TESTBED_LOGS=${TESTBED_LOGS:-$TB_BUILD_DIR/wine-logs}
    export TESTBED_WIN32=${TESTBED_WIN32:-$TB_BUILD_DIR/win32}
    export TESTBED_LIB=$TB_SOURCE_DIR/tests/wine/testbed.sh
    export WINEDEBUG=-all WINEDLLOVERRIDES=$TB_OVERRIDES
    unset WINEPREFIX
    local missing=
    for tool in wine wineserver Xvfb import flock timeout; do
        command -v "$tool" >/dev/null || missing="$missing $tool"
    done
    if [ -n "$missing" ]; then
        tb_msg "missing:$missing; run scripts/install-deps.sh (make does) first"
        return 1
    fi
    mkdir -p "$TESTBED_AREA" "$TESTBED_LOGS" || return 1
    trap tb_bed_exit EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM
    tb_bed_start_x || exit 1
    tb_bed_templates || exit 1
    "$@" {TB_LOCK_FD}>&-
    exit $?
}

# ---------------------------------------------------------------- one test

# Fail at once unless run inside the bed.
tb_require_bed() {
    local why=
    [ -n "${TESTBED_RUN:-}" ] || why="TESTBED_RUN is not set"
    [ -z "$why" ] && [ -z "${DISPLAY:-}" ] && why="DISPLAY is not set"
    [ -z "$why" ] && [ ! -f "${TESTBED_TEMPLATE_NT:-/nonexistent}/.testbed-key" ] && why="no template prefix"
    if [ -n "$why" ]; then
        echo "error: this test needs the Wine test bed ($why)." >&2
        echo "Run it through 'make test', or: tests/wine/with-testbed.sh ctest --test-dir build/native -L wine" >&2
        exit 1
    fi
}

# Start a test: its log folder (emptied), and the trap that tears down.
tb_begin() {
    tb_require_bed
    TB_NAME=$1
    TB_LOG=$TESTBED_LOGS/$1
    TB_PREFIX=
    TB_PREFIX_UP=0
    declare -gA TB_JOBS=()
    rm -rf "$TB_LOG" && mkdir -p "$TB_LOG" || exit 1
    trap tb_on_exit EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM
}

tb_on_exit() {
    local rc=$?
    trap - EXIT INT TERM
    tb_end_prefix || { [ $rc = 0 ] && rc=1; }
    [ $rc = 0 ] || echo "$TB_NAME FAILED (rc=$rc); logs, screenshots and window dumps in $TB_LOG" >&2
    exit $rc
}

# Print a failure and end the test (the trap tears down).
tb_fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Compare: tb_expect WHAT EXPECTED ACTUAL; fail the test on a difference.
tb_expect() {
    [ "$2" = "$3" ] && return 0
    tb_fail "$1: expected [$2], got [$3]"
}

# Make a fresh prefix for PLATFORM (nt, 98 or win10) from its template, start its
# server (persistent: later wine calls start in milliseconds), put the robot
# in C:\testbed and check that the prefix reports the platform.  Sets and
# exports WINEPREFIX; TB_PREFIX is the same path.  Any previous prefix of
# this test is torn down first.
tb_new_prefix() {
    local platform=$1 template
    case $platform in nt) template=$TESTBED_TEMPLATE_NT ;; 98) template=$TESTBED_TEMPLATE_98 ;;
    win10) template=$TESTBED_TEMPLATE_WIN10 ;;
    *) tb_fail "tb_new_prefix: unknown platform '$platform' (nt, 98 or win10)" ;; esac
    tb_end_prefix || tb_fail "the previous prefix was not left clean"
    TB_PREFIX=$(mktemp -d "$TESTBED_AREA/$TB_NAME.$platform.XXXXXX") || tb_fail "cannot make a prefix folder"
    TB_PLATFORM=$platform
    export WINEPREFIX=$TB_PREFIX
    cp -a --reflink=auto "$template/." "$TB_PREFIX/" || tb_fail "cannot copy the $platform template"
    local f
    for f in robot.exe robot_hook.dll; do
        [ -f "$TESTBED_WIN32/$f" ] || tb_fail "$TESTBED_WIN32/$f is missing; build first (make build)"
        tb_put "$TESTBED_WIN32/$f" >/dev/null
    done
    TB_PREFIX_UP=1
    (cd "$TB_PREFIX/drive_c" && wineserver -p) || tb_fail "wineserver -p failed in $TB_PREFIX"
    local out
    out=$(tb_robot osversion) || tb_fail "the robot does not run in the new $platform prefix"
    tb_expect "platform of the new $platform prefix" "${TB_PLATFORM_ID[$platform]}" "$(tb_value platform <<<"$out")"
}

# Stop the prefix's programs and server (wineserver -k, which also saves
# the registry files), wait for programs started with tb_start, and check
# that no process of the prefix is left.  1 if one was (it is killed).
tb_stop_prefix() {
    [ -n "${TB_PREFIX:-}" ] && [ "$TB_PREFIX_UP" = 1 ] || return 0
    local rc=0 name pid n
    (cd / && WINEPREFIX=$TB_PREFIX timeout 60 wineserver -k) >/dev/null 2>&1 # 1 when no server runs: fine
    TB_PREFIX_UP=0
    for name in "${!TB_JOBS[@]}"; do
        pid=${TB_JOBS[$name]}
        for ((n = 0; n < 100; n++)); do
            tb_alive "$pid" || break
            sleep 0.1
        done
        if tb_alive "$pid"; then
            tb_msg "program '$name' still running after wineserver -k; killing it"
            kill -9 "$pid" 2>/dev/null
            rc=1
        fi
        wait "$pid" 2>/dev/null
        unset "TB_JOBS[$name]"
    done
    tb_expect_no_processes "$TB_LEFTOVER_WAIT" "wineserver -k in $TB_PREFIX" "WINEPREFIX=$TB_PREFIX" || rc=1
    return $rc
}

# Remove the prefix (and its wineserver socket folder); stop it first.
tb_end_prefix() {
    [ -n "${TB_PREFIX:-}" ] || return 0
    local rc=0 base server
    tb_stop_prefix || rc=1
    if read -r base server < <(tb_server_dir "$TB_PREFIX"); then
        rm -rf "$server"
        # A copy makes a folder of its own if the template's has gone.
        [ "$base" = "$(tb_server_dir "$TESTBED_TEMPLATES/$TB_PLATFORM" | cut -d' ' -f1)" ] || rm -rf "$base"
    fi
    rm -rf "$TB_PREFIX"
    TB_PREFIX=
    unset WINEPREFIX
    return $rc
}

# The Unix path of a Windows path in the current prefix ("C:\a\b" -> .../dosdevices/c:/a/b).
tb_unix_path() {
    local win=$1 letter rest
    letter=${win:0:1}
    rest=${win:2}
    [ "${win:1:1}" = : ] || { tb_msg "tb_unix_path: '$win' has no drive letter"; return 1; }
    rest=${rest//\\//}
    printf '%s/dosdevices/%s:%s\n' "$WINEPREFIX" "${letter,,}" "$rest"
}

# Copy FILE into the prefix, into the Windows folder DIR (default C:\testbed);
# print its Windows path.
tb_put() {
    local file=$1 dir=${2:-$TB_IN_PREFIX} unix
    unix=$(tb_unix_path "$dir") || return 1
    mkdir -p "$unix" && cp "$file" "$unix/" || tb_fail "cannot copy $file to $dir"
    printf '%s\\%s\n' "$dir" "$(basename "$file")"
}

# Make drive LETTER show the Unix folder DIR (a dosdevices link), e.g. tb_map_drive a "$dir".
tb_map_drive() {
    local letter=${1,,} dir=$2
    [[ $letter == [a-y] ]] || tb_fail "tb_map_drive: bad drive letter '$1'"
    [ -d "$dir" ] || tb_fail "tb_map_drive: no folder $dir"
    ln -sfn "$(cd "$dir" && pwd)" "$WINEPREFIX/dosdevices/$letter:" || tb_fail "cannot map drive $letter:"
}

# Run wine with ARGS in the current prefix, C:\ as current directory, at
# most TB_TIMEOUT seconds (then rc 124, as timeout gives).
tb_wine() {
    [ "${TB_PREFIX_UP:-0}" = 1 ] || tb_fail "tb_wine: no prefix is up (tb_new_prefix first)"
    (cd "$WINEPREFIX/drive_c" && exec timeout -k 10 "$TB_TIMEOUT" wine "$@")
}

# Start a program in the background under NAME: tb_start NAME WINPATH ARGS...
# Its stdout and stderr go to the log folder as NAME.out.
tb_start() {
    local name=$1
    shift
    [ -z "${TB_JOBS[$name]:-}" ] || tb_fail "tb_start: a program named '$name' is still running"
    tb_wine "$@" >"$TB_LOG/$name.out" 2>&1 </dev/null &
    TB_JOBS[$name]=$!
}

# Wait for the program started as NAME; return its exit code (124: it timed out).
tb_wait() {
    local name=$1 pid rc
    pid=${TB_JOBS[$name]:-}
    [ -n "$pid" ] || tb_fail "tb_wait: no program named '$name'"
    wait "$pid"
    rc=$?
    unset "TB_JOBS[$name]"
    [ $rc = 124 ] && tb_msg "program '$name' ran longer than $TB_TIMEOUT s and was stopped"
    return $rc
}

# A program's whole exit code.  Wine hands Linux only the low byte (3010
# arrives as 194), so tb_start_code NAME COMMANDLINE starts the command
# line (one string, as the command interpreter takes it: no blanks in the
# program's path) under the command interpreter, which prints the code.
# tb_wait_code NAME waits and sets TB_CODE to it (empty when none was
# printed: the interpreter itself was stopped); its result is tb_wait's.
tb_start_code() {
    tb_start "$1" cmd /v:on /c "$2 & echo tb-exit-code=!ERRORLEVEL!"
}
tb_wait_code() {
    local rc
    tb_wait "$1"
    rc=$?
    TB_CODE=$(tr -d '\r' <"$TB_LOG/$1.out" | sed -n 's/^tb-exit-code=//p' | tail -n 1)
    return $rc
}

# Run the robot (see `robot --help`) with ARGS; print its output and return
# its exit code.  Each call is logged to robot.log.  When it fails (3 timeout,
# 4 not found, 5 no answer) the windows shown are dumped and a screenshot is
# taken into the log folder, unless TB_ROBOT_DIAG=0.
tb_robot() {
    local out rc call=0 err
    # Counted in a file: tests mostly call this in $(...), a subshell.
    [ -f "$TB_LOG/.robot-calls" ] && read -r call <"$TB_LOG/.robot-calls"
    call=$((call + 1))
    echo $call >"$TB_LOG/.robot-calls"
    err=$TB_LOG/.robot-$call.err
    out=$(TB_TIMEOUT=$((TB_ROBOT_WAIT_MS / 1000 + 60)) tb_wine "$TB_IN_PREFIX\\robot.exe" -t "$TB_ROBOT_WAIT_MS" "$@" 2>"$err")
    rc=$?
    {
        echo "--- robot $call: $* (rc=$rc)"
        printf '%s\n' "$out"
        cat "$err"
    } >>"$TB_LOG/robot.log"
    cat "$err" >&2
    rm -f "$err"
    [ -n "$out" ] && printf '%s\n' "$out"
    if [ $rc != 0 ] && [ "${TB_ROBOT_DIAG:-1}" != 0 ]; then
        tb_diagnose "robot-$call"
        tb_msg "robot $* failed (rc=$rc); windows in $TB_LOG/robot-$call.windows, screen in $TB_LOG/robot-$call.png"
    fi
    return $rc
}

# Save what is on screen: every shown window with its controls, and a screenshot.
tb_diagnose() {
    local tag=$1
    (cd "$WINEPREFIX/drive_c" && timeout 60 wine "$TB_IN_PREFIX\\robot.exe" dumpall) >"$TB_LOG/$tag.windows" 2>&1
    tb_screenshot "$tag" >/dev/null
}

# Take a screenshot as TAG.png in the log folder, cropped to "LEFT TOP RIGHT
# BOTTOM" if given (the robot's rect: line).  Prints the file's path.
tb_screenshot() {
    local tag=$1 rect=${2:-} file=$TB_LOG/$1.png l t r b
    if [ -n "$rect" ]; then
        read -r l t r b <<<"$rect"
        import -window root -crop "$((r - l))x$((b - t))+$l+$t" +repage "$file" 2>>"$TB_LOG/import.err"
    else
        import -window root "$file" 2>>"$TB_LOG/import.err"
    fi
    echo "$file"
}

# The value of the first "KEY: value" line on stdin.
tb_value() {
    local line
    while IFS= read -r line; do
        [[ $line == "$1: "* ]] && { printf '%s\n' "${line#"$1: "}"; return 0; }
    done
    return 1
}

# The values of every "KEY: value" line on stdin, one a line.
tb_values() {
    local line
    while IFS= read -r line; do
        [[ $line == "$1: "* ]] && printf '%s\n' "${line#"$1: "}"
    done
    return 0
}

# ---------------------------------------------------------------- registry

# Read a registry value while the prefix is up: tb_reg_query KEY [NAME].
# Prints the data as `reg query` shows it (REG_DWORD as 0x4d2, REG_MULTI_SZ
# as a\0b, REG_BINARY as DEADBEEF); NAME "@" is the key's default value.
# Without NAME it only tells whether the key exists.  1 if the key or
# value is missing.  (A first `reg query` in a stopped prefix is a session
# start: pending renames and RunOnce run first.  Use tb_regfile_query then.)
tb_reg_query() {
    local key=$1 name=${2-} out line rest
    if [ $# -lt 2 ]; then
        tb_wine reg query "$key" >/dev/null 2>&1
        return
    fi
    if [ "$name" = @ ]; then
        out=$(tb_wine reg query "$key" /ve 2>/dev/null) || return 1
    else
        out=$(tb_wine reg query "$key" /v "$name" 2>/dev/null) || return 1
    fi
    while IFS= read -r line; do
        line=${line%$'\r'}
        [[ $line == '    '*'    REG_'* ]] || continue
        rest=${line#*    REG_}   # TYPE    DATA
        [[ $rest == *'    '* ]] && printf '%s\n' "${rest#*    }" || echo
        return 0
    done <<<"$out"
    return 1
}

# Read a registry value from the prefix's saved files (system.reg for
# HKLM, user.reg for HKCU) after tb_stop_prefix: tb_regfile_query KEY NAME.
# Prints the data as tb_reg_query does; 1 if the key or value is missing,
# 2 if the prefix is still up (a running server saves only every 30 s or so).
tb_regfile_query() {
    local key=$1 name=$2 file
    if [ "${TB_PREFIX_UP:-0}" = 1 ]; then
        tb_msg "tb_regfile_query: stop the prefix first (tb_stop_prefix)"
        return 2
    fi
    case ${key%%\\*} in
    HKLM | HKEY_LOCAL_MACHINE) file=${TB_PREFIX:-}/system.reg ;;
    HKCU | HKEY_CURRENT_USER) file=${TB_PREFIX:-}/user.reg ;;
    *) tb_msg "tb_regfile_query: only HKLM and HKCU keys"; return 2 ;;
    esac
    if [ -z "${TB_PREFIX:-}" ] || [ ! -f "$file" ]; then
        tb_msg "tb_regfile_query: no prefix (read the files before it is removed)"
        return 2
    fi
    # Through the environment: awk -v would take "\t" in "Software\test" for a tab.
    REGFILE_KEY=${key#*\\} REGFILE_NAME=$name LC_ALL=C awk -f "$TB_SOURCE_DIR/tests/wine/regfile.awk" "$file"
}
