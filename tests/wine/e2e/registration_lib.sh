# registration_lib.sh -- shared steps of the registration end-to-end tests.
# shellcheck shell=bash
#
# Sourced after testbed.sh.  Builds small packages with supack, and checks
# what the uninstaller registration leaves: the uninstaller program, the
# imploded log file (expanded with supack explode), file times.

RG_SUPACK=${RG_SUPACK:-$TB_BUILD_DIR/native/supack}
RG_KEY_ROOT='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
RG_PACKAGE_TIME='2001-02-03 04:05:06 UTC'   # the package file's time; FileDateTime DEFAULT gives it to every file

# rg_small_package DIR TITLE [LINE...] -- a package with the texts the
# registration and the uninstaller need and the script lines given (item
# lines included; without any, one T|readme.txt), built with supack into
# DIR/setup.exe (RG_PACKAGE, RG_SCRIPT), its file time RG_PACKAGE_TIME.
# Each file item's source is made in DIR, holding its own spec; an item's
# ", src=NAME" is looked for in RG_EXTRA_SOURCE (a folder) first.
rg_small_package() {
    local dir=$1 title=$2 line spec kind path folder
    shift 2
    mkdir -p "$dir"
    RG_SCRIPT=$dir/setup.script
    printf '%s\r\n' "Title = $title" 'Banner = \b Setup' 'Uninstaller = Y' 'FileDateTime = DEFAULT' \
        'MsgErrCopyFile = Cannot write %s.' 'UninstallTitle = Remove \b' \
        'UninstallConfirm = Remove \b?' 'UnistallFinish = \b is removed.' \
        'MsgDetail4u = Uninstaller: %s (%s)' \
        'UnistalErr1 = %d files of \b are missing:\n%s\nRemove the rest?' \
        'UnistalErr2 = %d files of \b are in use:\n%s' 'UnistalErr4 = The folder %s holds other files:\n%s' "$@" >"$RG_SCRIPT"
    grep -q '^Item' "$RG_SCRIPT" || printf '%s\r\n' 'Item01 = T|readme.txt' >>"$RG_SCRIPT"
    while IFS= read -r line; do
        spec=${line#*= }
        spec=${spec%%,*}
        spec=${spec%$'\r'}
        kind=${spec:0:1}
        [ "$kind" = P ] && continue
        path=${spec:2}
        path=${path#\\}
        case $kind in [A-Z]) folder=$kind ;; *) folder=${kind}_ ;; esac
        mkdir -p "$(dirname "$dir/$folder/${path//\\//}")"
        echo "$title: $spec" >"$dir/$folder/${path//\\//}"
    done < <(grep '^Item' "$RG_SCRIPT")
    RG_PACKAGE=$dir/setup.exe
    local -a sources=(--source "$dir")
    [ -n "${RG_EXTRA_SOURCE:-}" ] && sources=(--source "$RG_EXTRA_SOURCE" "${sources[@]}")
    "$RG_SUPACK" build "$RG_SCRIPT" -o "$RG_PACKAGE" "${sources[@]}" --image "$TESTBED_WIN32/setup.exe" -q ||
        tb_fail "supack build failed for $RG_SCRIPT"
    touch -d "$RG_PACKAGE_TIME" "$RG_PACKAGE"
}

# rg_put_package [DIR] -- copy RG_PACKAGE into the prefix (default
# C:\Install), keeping its file time; print its Windows path.
rg_put_package() {
    local win
    win=$(tb_put "$RG_PACKAGE" "${1:-C:\Install}") || return 1
    touch -d "$RG_PACKAGE_TIME" "$(tb_unix_path "$win")"
    printf '%s\n' "$win"
}

# rg_image_length PACKAGE -- the program image's length: the offset of the
# first marker.
rg_image_length() {
    local marker
    marker=$(printf '<%s>' "$(printf 'i%.0s' 1 2 3 4 5 6 7 8 9 10 11)")
    LC_ALL=C grep -obaF "$marker" "$1" | head -1 | cut -d: -f1
}

# rg_expect_program_image WHAT WINPATH -- the file is the program image of RG_PACKAGE.
rg_expect_program_image() {
    local unix length
    unix=$(tb_unix_path "$2")
    length=$(rg_image_length "$RG_PACKAGE")
    [ -n "$length" ] || tb_fail "$1: no marker in $RG_PACKAGE"
    cmp -s <(head -c "$length" "$RG_PACKAGE") "$unix" || tb_fail "$1: $2 is not the package's program image"
}

# rg_expect_log WHAT WINPATH RECORD... -- the log file expands to the
# script, CR LF "MS" CR LF and exactly these records.
rg_expect_log() {
    local what=$1 win=$2 unix plain want
    shift 2
    unix=$(tb_unix_path "$win")
    [ -f "$unix" ] || tb_fail "$what: no log file $win"
    plain=$TB_LOG/log.$RANDOM.txt
    "$RG_SUPACK" explode "$unix" "$plain" >/dev/null || tb_fail "$what: $win does not expand"
    want=$TB_LOG/want.$RANDOM.txt
    { cat "$RG_SCRIPT"; printf '\r\nMS\r\n'; printf '%s\r\n' "$@"; } >"$want"
    cmp -s "$want" "$plain" || tb_fail "$what: $win holds $(tr '\r\n' '  ' <"$plain" | tail -c 300)"
}

# rg_expect_file_time WHAT WINPATH... -- each file's time is the package's.
rg_expect_file_time() {
    local what=$1 win want
    shift
    want=$(date -d "$RG_PACKAGE_TIME" +%s)
    for win in "$@"; do
        tb_expect "$what: time of $win" "$want" "$(stat -c %Y "$(tb_unix_path "$win")")"
    done
}

# rg_immutable DIR / rg_mutable DIR -- make a folder take no new file, even
# for root (the tests run as root, whom permissions do not stop), and undo
# it.  rg_immutable fails where the file system has no such attribute.
rg_immutable() {
    command -v chattr >/dev/null && chattr +i "$1" 2>/dev/null || return 1
    RG_IMMUTABLE+=("$1")
    trap 'rc=$?; rg_release_immutable; (exit $rc); tb_on_exit' EXIT
}
rg_mutable() { chattr -i "$1" 2>/dev/null; }
rg_release_immutable() {
    local d
    for d in "${RG_IMMUTABLE[@]}"; do chattr -i "$d" 2>/dev/null; done
    return 0
}
declare -ga RG_IMMUTABLE=()
