#!/usr/bin/env bash
# install_bench.sh -- the installer benchmark: our package against an NSIS
# installer (zlib, silent mode) with the same files, and both against a
# plain copy of the files, the disk floor.  Prints the figures as Markdown
# tables.  Not a test: it measures.
#
#   make bench-install            (builds, installs NSIS, runs this in the test bed)
#   tests/wine/with-testbed.sh bash bench/install_bench.sh [--reps N]
#
# Two payloads of at most 64 files from the machine (Win32 programs and
# libraries from Wine, C headers from mingw-w64 as text, .gz files from the
# documentation as already-compressed data), about 5 MB and 50 MB, so that
# the cost per megabyte (the slope between the two) and the fixed cost (what
# is left at 0 MB) show apart.  Built natively (supack build, makensis),
# then installed, uninstalled and checked in one warm Wine prefix (Windows
# XP), each figure the median of --reps runs after one warm-up run.  Every
# command under Wine runs through cmd /c, so that each side pays the same
# start and paths with blanks reach the program as written.
#
# Our install is `setup.exe /S`, silent as NSIS's `/S`: no window and none
# of the unattended wizard's timers (`/A` adds 7.165 s of them: notice
# 2,000 ms, welcome, directory and finish pages 1,555 ms each, copy start
# 500 ms).  Our uninstall is the registration's "QuietUninstallString", the
# silent uninstall command.  When setup.exe /S does not install (its parts
# not built yet), our install and uninstall columns say so instead of
# showing a figure.
#
# The package check is the installer's own check of its file at start (our
# sum, NSIS's CRC), measured on a copy whose last byte is changed: the time
# from start to the refusal (our message box, seen by the robot; NSIS
# exits silently with code 2), its slope between the two payloads in MB/s.
set -u

usage() {
    sed -n '2,18s/^# \{0,1\}//p' "$0"
    echo "options: --reps N   measured runs per figure (default 5; BENCH_REPS)"
}
REPS=${BENCH_REPS:-5}
while [ $# -gt 0 ]; do
    case $1 in
    --reps) REPS=${2:?--reps needs a number}; shift 2 ;;
    -h | --help) usage; exit 0 ;;
    *) echo "install_bench: unknown argument '$1'" >&2; usage >&2; exit 2 ;;
    esac
done
[[ $REPS =~ ^[1-9][0-9]*$ ]] || { echo "install_bench: --reps wants a positive number, not '$REPS'" >&2; exit 2; }

if [ -z "${TESTBED_LIB:-}" ]; then
    echo "install_bench: run it inside the test bed: make bench-install" >&2
    echo "  (or tests/wine/with-testbed.sh bash bench/install_bench.sh)" >&2
    exit 2
fi
# shellcheck source=tests/wine/testbed.sh
source "$TESTBED_LIB"
command -v makensis >/dev/null || {
    echo "install_bench: makensis is missing: run scripts/install-deps.sh --bench (make bench-install does)" >&2
    exit 2
}

BENCH_SOURCE=$TB_SOURCE_DIR
SUPACK=$TB_BUILD_DIR/native/supack
SETUP=$TESTBED_WIN32/setup.exe
WORK=$TB_BUILD_DIR/bench-install
SIZES="5 50"                 # the two payloads, in MB
MB=1048576
WIN32_DIRS="/usr/lib/i386-linux-gnu/wine/i386-windows /usr/lib/wine/i386-windows"
TEXT_DIR=/usr/share/mingw-w64/include
GZ_DIRS="/usr/share/doc /usr/share/man"
UNINSTALL_KEY='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
OUR_TITLE='Bench Product'    # UninstallKeyName: BenchProduct
OUR_DIR='C:\Program Files\Bench Ours'
NSIS_DIR='C:\Program Files\BenchNSIS'
PLAIN_DIR='C:\Program Files\BenchPlain'
OUR_TIMEOUT=${BENCH_OUR_TIMEOUT:-90}   # a silent install that takes longer has stalled

for f in "$SUPACK" "$SETUP"; do
    [ -x "$f" ] || [ -f "$f" ] || { echo "install_bench: $f is missing: make build" >&2; exit 2; }
done

msg() { echo "install_bench: $*" >&2; }
now() { date +%s.%N; }
since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.3f", b - a }'; }

# ---------------------------------------------------------------- samples

declare -A SAMPLE=()        # "what/size" -> seconds, blank-separated
declare -A NOTE=()          # "what" -> why a figure is missing
record() { SAMPLE[$1]="${SAMPLE[$1]:-} $2"; }
# The median of the samples of $1, or nothing.
median() {
    [ -n "${SAMPLE[$1]:-}" ] || return 0
    # shellcheck disable=SC2086 # one sample a word
    printf '%s\n' ${SAMPLE[$1]} | sort -g | awk '{ v[NR] = $1 }
        END { if (NR) printf "%.3f", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# ---------------------------------------------------------------- payload

# pick BUDGET CAP MIN MAX: from the "size path" lines on stdin (in path
# order), print those of MIN to MAX bytes that still fit the byte BUDGET, at
# most CAP of them; a size already taken is skipped (Debian ships some files
# twice, under two packages' names).
pick() {
    local budget=$1 cap=$2 min=$3 max=$4 total=0 n=0 path size
    local -A seen=()
    while [ $n -lt "$cap" ] && read -r size path; do
        [ "$size" -ge "$min" ] && [ "$size" -le "$max" ] && [ $((total + size)) -le "$budget" ] || continue
        [ -z "${seen[$size]:-}" ] || continue
        seen[$size]=1
        total=$((total + size))
        n=$((n + 1))
        echo "$size $path"
    done
}

# sized FIND-ARGS...: "size path" of each regular file found, in path order.
sized() { find "$@" -type f -printf '%s %p\n' 2>/dev/null | LC_ALL=C sort -k2; }

# make_payload SIZE_MB DIR: DIR/T/{Bin,Text,Data}/... (the kind folder T is
# where supack looks for target-folder items), DIR/files.txt lists
# "size category relative-path source".  About 20 % text and 20 %
# compressed data (at most 20 and 14 files), then programs and libraries up
# to the size (at most 30 files), each in file-name order with sizes scaled
# to the budget; 64 items at most, as the installer's table holds.
make_payload() {
    local size=$1 dir=$2 budget=$(($1 * MB)) d found= rest
    rm -rf "$dir" && mkdir -p "$dir/T/Bin" "$dir/T/Text" "$dir/T/Data" || return 1
    for d in $WIN32_DIRS; do [ -d "$d" ] && { found=$d; break; }; done
    [ -n "$found" ] || { msg "no Wine Win32 DLL folder ($WIN32_DIRS)"; return 1; }
    {
        sized "$TEXT_DIR" -maxdepth 1 -name '*.h' |
            pick $((budget * 2 / 10)) 20 $((budget / 200)) $((budget / 20)) | sed 's/ / Text /'
        # shellcheck disable=SC2086 # two folders
        sized $GZ_DIRS -name '*.gz' |
            pick $((budget * 2 / 10)) 14 $((budget / 200)) $((budget / 16)) | sed 's/ / Data /'
    } >"$dir/picked.txt"
    rest=$((budget - $(awk '{ s += $1 } END { print s + 0 }' "$dir/picked.txt")))
    sized "$found" -maxdepth 1 \( -name '*.dll' -o -name '*.exe' \) |
        pick $rest 30 $((budget / 50)) $((budget / 8)) | sed 's/ / Bin /' >>"$dir/picked.txt"
    while read -r bytes cat src; do
        # Names as Windows shows them; changelog.gz of many packages: prefix the package.
        local name
        name=$(basename "$src")
        [ "$cat" = Data ] && name=$(basename "$(dirname "$src")")-$name
        # The script has no escape for a backslash: "\b" and "\n" in an item's
        # path would expand to the Title and a line break.
        [[ $name == [bn]* ]] && name=_$name
        [ -e "$dir/T/$cat/$name" ] && continue # two sources of one name: keep the first
        cp "$src" "$dir/T/$cat/$name" || return 1
        echo "$bytes $cat $cat/$name $src"
    done <"$dir/picked.txt" >"$dir/files.txt"
}

# payload_bytes DIR / payload_count DIR
payload_bytes() { awk '{ s += $1 } END { print s + 0 }' "$1/files.txt"; }
payload_count() { wc -l <"$1/files.txt"; }

# Our script: the example product's keys, texts and icon, another title and
# folder, no registry values or driver, the payload as T items.  CR LF
# line ends, as the installer reads them.
make_our_script() {
    local dir=$1 n=0 rel
    sed -e '/^Item[0-9]/d' \
        -e 's/^\(Title *= \).*\r$/\1'"$OUR_TITLE"'\r/' \
        -e 's/^\(DirTarget *= \).*\r$/\1'"${OUR_DIR##*\\}"'\r/' \
        -e 's/^\(UninstallTitle *= \).*\r$/\1Remove \\b\r/' \
        -e 's/^\(Registry[A-Za-z]* *=\).*\r$/\1\r/' \
        "$BENCH_SOURCE/example/acme.script" >"$dir/bench.script" || return 1
    cp "$BENCH_SOURCE/example/acme.ico" "$dir/" || return 1   # its ProductIcon, named beside the script
    while read -r _ _ rel _; do
        n=$((n + 1))
        printf 'Item%02d = T|%s\r\n' $n "${rel//\//\\}"
    done <"$dir/files.txt" >>"$dir/bench.script"
}

# The NSIS uninstaller's list: one Delete per file, then the folders.
make_nsis_list() {
    local dir=$1 rel
    while read -r _ _ rel _; do printf 'Delete "$INSTDIR\\%s"\n' "${rel//\//\\}"; done <"$dir/files.txt"
    printf 'RMDir "$INSTDIR\\%s"\n' Bin Text Data
} >"$1/remove.nsh"

# ---------------------------------------------------------------- building

# build_packages SIZE DIR: REPS timed builds of each package, natively.
build_packages() {
    local size=$1 dir=$2 i t
    make_our_script "$dir" && make_nsis_list "$dir" || return 1
    for ((i = 0; i < REPS; i++)); do
        rm -f "$dir/ours.exe" "$dir/nsis.exe"
        t=$(now)
        "$SUPACK" build "$dir/bench.script" -o "$dir/ours.exe" --source "$dir" --quiet ||
            { msg "supack build failed on the $size MB payload"; return 1; }
        record build-ours/$size "$(since "$t")"
        t=$(now)
        makensis -V1 -DPAYLOAD="$dir" -DOUTFILE="$dir/nsis.exe" -DREMOVE_LIST="$dir/remove.nsh" \
            "$BENCH_SOURCE/bench/install_bench.nsi" >"$dir/makensis.log" 2>&1 ||
            { cat "$dir/makensis.log" >&2; msg "makensis failed on the $size MB payload"; return 1; }
        record build-nsis/$size "$(since "$t")"
    done
    # Copies whose last byte is changed: the sum (ours) and the CRC (NSIS) fail.
    local f last byte
    for f in ours nsis; do
        last=$(($(stat -c %s "$dir/$f.exe") - 1))
        byte=$(od -A n -t u1 -j $last -N 1 "$dir/$f.exe" | tr -d ' ')
        cp "$dir/$f.exe" "$dir/$f-bad.exe" &&
            printf "\\x$(printf %02x $((byte ^ 0xff)))" |
            dd of="$dir/$f-bad.exe" bs=1 seek=$last conv=notrunc 2>/dev/null || return 1
        ! cmp -s "$dir/$f.exe" "$dir/$f-bad.exe" || { msg "cannot change $f-bad.exe"; return 1; }
    done
}

# ---------------------------------------------------------------- under Wine

# A command line handed to cmd /c must hold no quotes: Wine passes
# embedded quotes on escaped, and cmd then takes them for part of a name.
# So a path with blanks is reached by changing into its folder first ("cd"
# takes the rest of its command as the path) and naming what lies there.
parent() { printf '%s\n' "${1%\\*}"; }
leaf() { printf '%s\n' "${1##*\\}"; }

# run_timed WHAT SIZE COMMAND-LINE: run it through cmd /c, record its time;
# returns the program's exit code.
run_timed() {
    local what=$1 size=$2 line=$3 t rc
    t=$(now)
    tb_wine cmd /c "$line" >>"$TB_LOG/$what.out" 2>&1 </dev/null
    rc=$?
    [ "${MEASURE:-1}" = 1 ] && record "$what/$size" "$(since "$t")"
    return $rc
}

# expect_installed WHAT SIZE WINDIR: every payload file there, byte for byte.
expect_installed() {
    local what=$1 size=$2 unix
    unix=$(tb_unix_path "$3") || return 1
    diff -rq -x Unsu.su -x uninst.exe "$WORK/payload-$size/T" "$unix" >"$TB_LOG/$what-$size.diff" 2>&1 ||
        { msg "$what: the $size MB payload is not installed as it should be ($TB_LOG/$what-$size.diff)"; return 1; }
}

# expect_removed WHAT SIZE WINDIR: no payload file left.
expect_removed() {
    local what=$1 size=$2 unix rel
    unix=$(tb_unix_path "$3") || return 1
    while read -r _ _ rel _; do
        [ -e "$unix/$rel" ] && { msg "$what: $rel is still there after the uninstall"; return 1; }
    done <"$WORK/payload-$size/files.txt"
    return 0
}

plain_round() {
    local size=$1
    run_timed install-plain "$size" "cd /d $(parent "$PLAIN_DIR") && xcopy /E /I /Q /Y C:\\bench\\src-$size $(leaf "$PLAIN_DIR")" >/dev/null ||
        { msg "xcopy failed"; return 1; }
    expect_installed plain "$size" "$PLAIN_DIR" || return 1
    run_timed uninstall-plain "$size" "cd /d $(parent "$PLAIN_DIR") && rmdir /s /q $(leaf "$PLAIN_DIR")" || { msg "rmdir failed"; return 1; }
    expect_removed plain "$size" "$PLAIN_DIR"
}

nsis_round() {
    local size=$1 rc
    run_timed install-nsis "$size" "C:\\bench\\nsis-$size.exe /S /D=$NSIS_DIR"
    rc=$?
    [ $rc = 0 ] || { msg "the NSIS installer ended with $rc"; return 1; }
    expect_installed nsis "$size" "$NSIS_DIR" || return 1
    # _?= runs the uninstaller in place and waits (without it, it copies
    # itself to TEMP, starts the copy and returns at once).  It must be last
    # and unquoted.
    run_timed uninstall-nsis "$size" "cd /d $NSIS_DIR && uninst.exe /S _?=$NSIS_DIR"
    rc=$?
    [ $rc = 0 ] || { msg "the NSIS uninstaller ended with $rc"; return 1; }
    expect_removed nsis "$size" "$NSIS_DIR" || return 1
    rm -rf "$(tb_unix_path "$NSIS_DIR")" # the uninstaller that ran in place
}

# Our uninstall: the registered "QuietUninstallString", started through
# cmd /c as the NSIS uninstaller is (its log path's blanks reach the
# program as written; the program's path has none).
our_uninstall() {
    local size=$1 cmd rc
    cmd=$(tb_reg_query "$UNINSTALL_KEY\\${OUR_TITLE// /}" QuietUninstallString) ||
        { msg "no QuietUninstallString under $UNINSTALL_KEY\\${OUR_TITLE// /}"; return 1; }
    cmd=${cmd%$'\r'}
    run_timed uninstall-ours "$size" "$cmd"
    rc=$?
    [ $rc = 0 ] || { msg "the silent uninstall ended with $rc"; return 1; }
    expect_removed ours "$size" "$OUR_DIR"
}

our_round() {
    local size=$1 rc
    TB_TIMEOUT=$OUR_TIMEOUT run_timed install-ours "$size" "C:\\bench\\ours-$size.exe /S"
    rc=$?
    OUR_WHY="setup.exe /S ended with exit code $rc"
    [ $rc = 124 ] && OUR_WHY="setup.exe /S did not end within $OUR_TIMEOUT s"
    [ $rc = 0 ] || [ $rc = 11 ] || { msg "$OUR_WHY"; return 1; }
    OUR_WHY="$OUR_WHY but did not install the payload"
    expect_installed ours "$size" "$OUR_DIR" || return 1
    OUR_WHY="the uninstall failed"
    our_uninstall "$size"
}

# check_round SIZE: both refusals of a changed package, timed.
check_round() {
    local size=$1 t rc
    t=$(now)
    tb_start chk cmd /c "C:\\bench\\ours-$size-bad.exe"
    if tb_robot -c 65535 wait '#32770' "$OUR_TITLE Setup" >/dev/null; then
        [ "${MEASURE:-1}" = 1 ] && record "check-ours/$size" "$(since "$t")"
        tb_robot -c 65535 click '#32770' "$OUR_TITLE Setup" OK >/dev/null
    else
        msg "no invalid-package message from the changed package"
    fi
    tb_wait chk
    run_timed check-nsis "$size" "C:\\bench\\nsis-$size-bad.exe /S /D=C:\\BenchNone"
    rc=$?
    [ $rc = 2 ] || msg "the changed NSIS installer ended with $rc, not 2"
}

# ---------------------------------------------------------------- report

# fit WHAT: "per-MB fixed" from the medians at both sizes (seconds per MB,
# seconds at 0 MB), or nothing when a median is missing.
fit() {
    local s5 s50
    s5=$(median "$1/5") s50=$(median "$1/50")
    [ -n "$s5" ] && [ -n "$s50" ] || return 0
    awk -v a="$s5" -v b="$s50" -v x="$MB5" -v y="$MB50" \
        'BEGIN { k = (b - a) / (y - x); printf "%.6f %.3f\n", k, a - k * x }'
}
cell() { [ -n "$1" ] && printf '%s' "$1" || printf '%s' "${2:-n/a}"; }
ratio() { [ -n "$1" ] && [ -n "$2" ] && awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b }'; }
mbps() { # SIZE-BYTES-5 SIZE-BYTES-50 T5 T50
    [ -n "$3" ] && [ -n "$4" ] &&
        awk -v a="$1" -v b="$2" -v s="$3" -v t="$4" 'BEGIN { if (t > s) printf "%.0f", (b - a) / 1048576 / (t - s) }'
}

report() {
    local what per fixed kind
    local -A PER=() FIX=()
    for what in build-ours build-nsis install-plain install-nsis install-ours uninstall-plain uninstall-nsis uninstall-ours; do
        read -r per fixed < <(fit "$what"; echo)
        PER[$what]=$per
        FIX[$what]=$fixed
    done
    local na=n/a
    echo
    echo "### Installer benchmark"
    echo
    echo "$(nproc) cores, $(wine --version 2>/dev/null) (Windows XP prefix), median of $REPS runs after a warm-up run."
    echo "Payloads: $PAYLOAD_DESC."
    echo
    echo "| figure | payload | plain copy | NSIS 3 (zlib, /S) | ours (/S) |"
    echo "|---|---|---|---|---|"
    local size bytes o n
    for size in $SIZES; do
        bytes=$(payload_bytes "$WORK/payload-$size")
        o=$(stat -c %s "$WORK/payload-$size/ours.exe") n=$(stat -c %s "$WORK/payload-$size/nsis.exe")
        printf '| package size, MB (of payload) | %s MB | | %.2f (%.0f%%) | %.2f (%.0f%%) |\n' \
            "$(awk -v b="$bytes" 'BEGIN { printf "%.1f", b / 1048576 }')" \
            "$(awk -v b="$n" 'BEGIN { print b / 1048576 }')" "$(awk -v a="$n" -v b="$bytes" 'BEGIN { print 100 * a / b }')" \
            "$(awk -v b="$o" 'BEGIN { print b / 1048576 }')" "$(awk -v a="$o" -v b="$bytes" 'BEGIN { print 100 * a / b }')"
    done
    for kind in build install uninstall; do
        for size in $SIZES; do
            printf '| %s, s | %s MB | %s | %s | %s |\n' "$kind" "$size" \
                "$( [ $kind = build ] && echo || cell "$(median $kind-plain/$size)")" \
                "$(cell "$(median $kind-nsis/$size)")" \
                "$(cell "$(median $kind-ours/$size)" "$( [ $kind = build ] && echo n/a || echo "$na")")"
        done
    done
    printf '| package check, MB/s | 5 to 50 MB | | %s | %s |\n' \
        "$(cell "$(mbps "$NSIS5" "$NSIS50" "$(median check-nsis/5)" "$(median check-nsis/50)")")" \
        "$(cell "$(mbps "$OURS5" "$OURS50" "$(median check-ours/5)" "$(median check-ours/50)")")"
    [ -n "${NOTE[ours]:-}" ] && printf '\nours: %s.\n' "${NOTE[ours]}"
    echo
    echo "Cost split: per MB is the slope between the two payloads, fixed the time left at 0 MB;"
    echo "the ratios are to NSIS's per-MB cost."
    echo
    echo "| cost | plain copy | NSIS 3 (zlib, /S) | ours (/S) | plain / NSIS | ours / NSIS |"
    echo "|---|---|---|---|---|---|"
    local ms
    ms() { [ -n "$1" ] && awk -v k="$1" 'BEGIN { printf "%.1f", k * 1000 }'; }
    for kind in build install uninstall; do
        printf '| %s per MB, ms | %s | %s | %s | %s | %s |\n' "$kind" \
            "$(ms "${PER[$kind-plain]:-}")" "$(cell "$(ms "${PER[$kind-nsis]}")")" \
            "$(cell "$(ms "${PER[$kind-ours]}")" "$( [ $kind = build ] && echo n/a || echo "$na")")" \
            "$(ratio "${PER[$kind-plain]:-}" "${PER[$kind-nsis]}")" "$(cell "$(ratio "${PER[$kind-ours]}" "${PER[$kind-nsis]}")")"
        printf '| %s fixed, s | %s | %s | %s | | |\n' "$kind" \
            "${FIX[$kind-plain]:-}" "$(cell "${FIX[$kind-nsis]}")" \
            "$(cell "${FIX[$kind-ours]}" "$( [ $kind = build ] && echo n/a || echo "$na")")"
    done
    echo
    echo "Targets:"
    echo
    target "whole silent install of the 5 MB product at most 1.5 x NSIS's (/S against /S)" \
        "$(ratio "$(median install-ours/5)" "$(median install-nsis/5)")" 1.5 x
    target "install per MB at most 0.3 x NSIS's" "$(ratio "${PER[install-ours]}" "${PER[install-nsis]}")" 0.3 x
    target "install per MB within 3 x the plain copy's" "$(ratio "${PER[install-ours]}" "${PER[install-plain]}")" 3 x
    target "supack build no slower than makensis on 50 MB" "$(median build-ours/50)" "$(median build-nsis/50)" s
}

# target TEXT VALUE LIMIT UNIT: one line, met or missed.
target() {
    local verdict
    if [ -z "$2" ]; then
        echo "- $1: n/a (${NOTE[ours]:-a per-MB cost in it is not above the noise of this run: run again, or with more --reps})"
        return
    fi
    verdict=$(awk -v v="$2" -v l="$3" 'BEGIN { print (v <= l) ? "met" : "MISSED" }')
    echo "- $1: $2 $4 against $3 $4: $verdict"
}

# ---------------------------------------------------------------- the run

mkdir -p "$WORK" || exit 1
PAYLOAD_DESC=
for size in $SIZES; do
    msg "making the $size MB payload"
    make_payload "$size" "$WORK/payload-$size" || exit 1
    PAYLOAD_DESC="$PAYLOAD_DESC${PAYLOAD_DESC:+; }$(awk -v s="$size" '
        { n++; b += $1; c[$2] += $1; k[$2]++ }
        END { printf "%s MB: %d files, %.1f MB (programs %.1f MB in %d, text %.1f MB in %d, compressed %.1f MB in %d)",
              s, n, b / 1048576, c["Bin"] / 1048576, k["Bin"], c["Text"] / 1048576, k["Text"], c["Data"] / 1048576, k["Data"] }' \
        "$WORK/payload-$size/files.txt")"
    msg "building both packages of the $size MB payload, $REPS times each"
    build_packages "$size" "$WORK/payload-$size" || exit 1
done
MB5=$(awk -v b="$(payload_bytes "$WORK/payload-5")" 'BEGIN { print b / 1048576 }')
MB50=$(awk -v b="$(payload_bytes "$WORK/payload-50")" 'BEGIN { print b / 1048576 }')
OURS5=$(stat -c %s "$WORK/payload-5/ours.exe") OURS50=$(stat -c %s "$WORK/payload-50/ours.exe")
NSIS5=$(stat -c %s "$WORK/payload-5/nsis.exe") NSIS50=$(stat -c %s "$WORK/payload-50/nsis.exe")

tb_begin bench-install
tb_new_prefix nt
BENCH_IN=$(tb_unix_path 'C:\bench') && mkdir -p "$BENCH_IN" || tb_fail "cannot make C:\bench"
for size in $SIZES; do
    for f in ours nsis ours-bad nsis-bad; do
        cp "$WORK/payload-$size/$f.exe" "$BENCH_IN/${f%-bad}-$size${f#"${f%-bad}"}.exe" ||
            tb_fail "cannot put the packages into the prefix"
    done
    cp -a "$WORK/payload-$size/T" "$BENCH_IN/src-$size" || tb_fail "cannot put the payload into the prefix"
done

# Does setup.exe /S install yet?  One try on the small payload, not measured.
msg "trying setup.exe /S on the 5 MB payload"
if MEASURE=0 our_round 5; then
    OURS_OK=1
else
    OURS_OK=0
    NOTE[ours]="not available: $OUR_WHY (its parts are not all built yet)"
    msg "${NOTE[ours]}; our install and uninstall columns are left out"
    # Whatever it left running goes, and the prefix starts again warm.
    tb_stop_prefix
    TB_PREFIX_UP=1
    (cd "$TB_PREFIX/drive_c" && wineserver -p) || tb_fail "wineserver -p failed"
fi

for ((rep = 0; rep <= REPS; rep++)); do
    MEASURE=$([ $rep = 0 ] && echo 0 || echo 1)
    msg "round $rep of $REPS$([ $rep = 0 ] && echo ' (warm-up)')"
    export MEASURE
    for size in $SIZES; do
        plain_round "$size" || tb_fail "the plain copy failed"
        nsis_round "$size" || tb_fail "the NSIS round failed"
        if [ $OURS_OK = 1 ]; then
            our_round "$size" || tb_fail "our round failed"
        fi
        check_round "$size"
    done
done
MEASURE=1
for key in "${!SAMPLE[@]}"; do echo "$key${SAMPLE[$key]}"; done | LC_ALL=C sort >"$WORK/samples.txt"
report
