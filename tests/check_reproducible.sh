#!/usr/bin/env bash
# check_reproducible.sh SOURCE_DIR -- the same sources, script and files give
# the same package bytes wherever and whenever they are built.
#
# Copies the source tree (without build/ and .git) into two folders of
# different names and depths, builds in each only what the example package
# needs (the native supack; setup.exe and the example's helper DLL of the
# Win32 build), the second one later, in another time zone and locale, packs
# the example product in each and compares setup.exe, the DLL and the
# package byte for byte.  Also checks what a lucky second could hide: the PE
# headers carry no time stamp, and no build folder is named inside.
set -u
src=${1:?usage: check_reproducible.sh SOURCE_DIR}
src=$(cd "$src" && pwd) || exit 1
jobs=${JOBS:-$(nproc)}
toolchain_rel=cmake/mingw-i686.cmake

work=$(mktemp -d "${TMPDIR:-/tmp}/repro.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
first=$work/one/src
second=$work/a-second-checkout/of/setup

fail() { echo "FAIL: $*" >&2; exit 1; }

# copy_tree DEST: the sources as they stand (edits not yet committed included).
copy_tree() {
    mkdir -p "$1" &&
        tar -C "$src" --exclude=./build --exclude=./.git -cf - . | tar -C "$1" -xf -
}

# build_tree DIR: the three targets, then the example package; output in DIR/build.
build_tree() {
    local dir=$1
    (
        cd "$dir" || exit 1
        cmake -S . -B build/native -DCMAKE_BUILD_TYPE=Release >/dev/null &&
            cmake --build build/native -j "$jobs" --target supack >/dev/null &&
            cmake -S . -B build/win32 -DCMAKE_BUILD_TYPE=Release \
                -DCMAKE_TOOLCHAIN_FILE="$dir/$toolchain_rel" >/dev/null &&
            cmake --build build/win32 -j "$jobs" --target setup acmehelp >/dev/null &&
            mkdir -p build/example &&
            build/native/supack build example/acme.script -o build/example/AcmeSetup.exe \
                --source example/files --source build/win32/example --quiet
    ) >"$dir.log" 2>&1 || { tail -30 "$dir.log" >&2; fail "the build in $dir failed"; }
}

copy_tree "$first" || fail "cannot copy the sources to $first"
copy_tree "$second" || fail "cannot copy the sources to $second"
build_tree "$first"
sleep 1 # so that a time stamp, were one written, would differ
TZ=Pacific/Kiritimati LC_ALL=C.UTF-8 build_tree "$second"

bad=0
for f in win32/setup.exe win32/example/acmehelp.dll example/AcmeSetup.exe; do
    a=$first/build/$f b=$second/build/$f
    if cmp -s "$a" "$b"; then
        echo "same bytes: build/$f ($(stat -c %s "$a") bytes)"
    else
        echo "build/$f differs between the two builds; first differing bytes (offset, octal):" >&2
        cmp -l "$a" "$b" | head -8 >&2
        bad=1
    fi
done

# pe_stamp FILE: the TimeDateStamp of the PE file header (the 4 bytes after
# "PE\0\0" and the machine and section count), in hex.
pe_stamp() {
    local pe
    pe=$(od -A n -t u4 -j 60 -N 4 "$1" | tr -d ' ') || return 1
    od -A n -t x4 -j $((pe + 8)) -N 4 "$1" | tr -d ' '
}
for f in win32/setup.exe win32/example/acmehelp.dll; do
    stamp=$(pe_stamp "$first/build/$f")
    [ "$stamp" = 00000000 ] || { echo "build/$f has a time stamp in its PE header: 0x$stamp" >&2; bad=1; }
done

# A build folder named inside the program or the package (e.g. by __FILE__).
for f in win32/setup.exe example/AcmeSetup.exe; do
    if grep -aqF "$work" "$first/build/$f" "$second/build/$f"; then
        echo "build/$f names its build folder ($work/...)" >&2
        bad=1
    fi
done

[ $bad = 0 ] || fail "the package is not reproducible (see above)"
echo "reproducible: two builds in different folders give the same package"
