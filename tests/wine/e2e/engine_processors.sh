#!/usr/bin/env bash
# engine_processors.sh nt|98 -- the files expanded on other threads while
# one is written, and the same run on one processor, where the sequence
# expands every file itself.  Each case runs silently ("/S") twice: with
# every processor of the machine, and pinned to one (taskset), and must end
# the same way:
#
#   sizes        files of one byte, of exactly one 1 MiB slot and one byte
#                more, several slots, and small ones, in three folders and
#                the target folder, a shortcut and an item passed over on
#                this system between them: every file installed byte for
#                byte, exit 0; the quiet uninstall then leaves nothing
#   damaged      the third of five files cut in half (a package put
#                together by hand, its sum right): exit 7, and the roll-back
#                leaves nothing of the product, the files expanded ahead of
#                the damaged one included
set -u
platform=${1:?usage: engine_processors.sh nt|98}
here=$(dirname "${BASH_SOURCE[0]}")
source "$here/../testbed.sh"
source "$here/loading_packages.sh"
source "$here/engine_lib.sh"
tb_begin "engine_processors_$platform"
tb_new_prefix "$platform"
work=$TB_LOG/work
target='C:\Program Files\Engine Test'
UNINSTALL_KEY='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\EngineTest'
MIB=1048576

# Bytes that implode to about half: a counting text with random lines among it.
mixed() {
    local size=$1 seed=$2
    { seq "$seed" 9 999999999 | head -c $((size / 2)); head -c $((size)) /dev/urandom | base64 -w 76; } |
        head -c "$size"
}

# run MODE WHAT CODE PACKAGE: the package run silently on every processor
# (MODE all) or on one (MODE one); its exit code must be CODE.
run() {
    local mode=$1 what=$2 code=$3 exe=$4
    local -a pin=()
    [ "$mode" = one ] && pin=(taskset -c "$(taskset -pc $$ | sed 's/.*: *//; s/[,-].*//')")
    (cd "$WINEPREFIX/drive_c" && exec timeout -k 10 "$TB_TIMEOUT" "${pin[@]}" wine cmd /v:on /c \
        "$exe /S & echo tb-exit-code=!ERRORLEVEL!") >"$TB_LOG/$what-$mode.out" 2>&1 </dev/null
    tb_expect "$what ($mode): exit code" "$code" \
        "$(tr -d '\r' <"$TB_LOG/$what-$mode.out" | sed -n 's/^tb-exit-code=//p' | tail -n 1)"
}

# ---------------------------------------------------------------- sizes
src=$work/sizes
files=(T/byte.bin T/Bin/one.bin T/Bin/onemore.bin T/Bin/small.txt T/Data/large.bin
       T/Data/tiny.txt T/Docs/also.bin T/last.txt)
mkdir -p "$src/T/Bin" "$src/T/Data" "$src/T/Docs"
printf x >"$src/T/byte.bin"   # the smallest file a package holds
mixed $MIB 1 >"$src/T/Bin/one.bin"
mixed $((MIB + 1)) 2 >"$src/T/Bin/onemore.bin"
en_file "$src/T/Bin/small.txt" "a small file"
mixed $((5 * MIB + 12345)) 3 >"$src/T/Data/large.bin"
en_file "$src/T/Data/tiny.txt" "tiny"
mixed $((2 * MIB)) 4 >"$src/T/Docs/also.bin"
en_file "$src/T/last.txt" "the last file"
# An item this system passes over: a 95/98 System item on NT, an NT one on 98.
other=$([ "$platform" = nt ] && echo S || echo Q)
en_file "$src/$other/EngOther.txt" "for the other system only"
en_script "$src" 'DirTarget = Engine Test' 'Uninstaller = Y' \
    'Item01 = T|byte.bin' 'Item02 = T|Bin\one.bin' 'Item03 = P|Engine\Go.lnk, T|last.txt' \
    'Item04 = T|Bin\onemore.bin' "Item05 = $other|EngOther.txt" 'Item06 = T|Bin\small.txt' \
    'Item07 = T|Data\large.bin' 'Item08 = T|Data\tiny.txt' 'Item09 = T|Docs\also.bin' 'Item10 = T|last.txt'
en_pack "$src" "$work/sizes.exe"
exe=$(tb_put "$work/sizes.exe" 'C:\Install')
for mode in all one; do
    run "$mode" sizes 0 "$exe"
    for f in "${files[@]}"; do
        rel=${f#T/}
        en_same_file "sizes ($mode)" "$target\\${rel//\//\\}" "$src/$f"
    done
    quiet=$(tb_reg_query "$UNINSTALL_KEY" QuietUninstallString) || tb_fail "sizes ($mode): not registered"
    tb_wine cmd /c "${quiet%$'\r'}" >>"$TB_LOG/uninstall.out" 2>&1 </dev/null ||
        tb_fail "sizes ($mode): the quiet uninstall failed"
    en_absent "sizes ($mode): after the uninstall" "$target"
done

# ---------------------------------------------------------------- damaged
# Five files, the third one's stream cut in half; the others are large
# enough to be expanded while the first ones are written.
d=$work/damaged
en_script "$d" 'DirTarget = Engine Test' 'Uninstaller = Y' \
    'Item01 = T|a.bin' 'Item02 = T|b.bin' 'Item03 = T|c.txt' 'Item04 = T|d.bin' 'Item05 = T|e.bin'
for n in a b d e; do mixed $((2 * MIB)) 7 >"$d/$n.bin"; lp_implode "$d/$n.bin" "$d/$n.stream"; done
seq 1 200000 >"$d/c.txt"
lp_implode "$d/c.txt" "$d/c.stream"
head -c $(($(stat -c %s "$d/c.stream") / 2)) "$d/c.stream" >"$d/c.cut"
{
    cat "$TESTBED_WIN32/setup.exe"
    lp_marker
    lp_implode "$d/setup.script" "$d/script.stream"
    cat "$d/script.stream"
    for s in a.stream b.stream c.cut d.stream e.stream; do
        lp_marker
        cat "$d/$s"
    done
    lp_marker
} >"$work/damaged.exe"
lp_seal "$work/damaged.exe"
exe=$(tb_put "$work/damaged.exe" 'C:\Install')
for mode in all one; do
    run "$mode" damaged 7 "$exe"
    en_absent "damaged ($mode): rolled back" "$target\\a.bin" "$target\\b.bin" "$target\\c.txt" \
        "$target\\d.bin" "$target\\e.bin" "$target"
    tb_reg_query "$UNINSTALL_KEY" >/dev/null && tb_fail "damaged ($mode): registered"
done
echo "expansion ahead on $platform: every processor and one install the same files and roll back the same"
