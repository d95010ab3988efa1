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
# headers carry no time stamp, and no build folder is named inside.  The
# package (with the product's icon and version resource) is then signed in
# each folder with osslsigncode: apart from what the signer adds, the bytes
# stay those of the unsigned package.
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

# The example's package carries the product's icon and version resource,
# so the bytes compared above include them.
wrestool -l "$first/build/example/AcmeSetup.exe" 2>/dev/null | grep -q -- '--type=16 ' ||
    { echo "the example package has no version resource" >&2; bad=1; }

# Signed, each package still gives the same bytes as built: the signer's
# table, padding and header fields aside (a signature holds its time).
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$work/key.pem" -out "$work/cert.pem" -days 30 \
    -subj "/CN=Reproducible" >/dev/null 2>&1 || fail "openssl cannot make a certificate"
# as_built SIGNED OUT: the signed package up to its certificate table, with
# the CheckSum and the certificate entry zero, as build wrote them.
as_built() {
    local pe table
    pe=$(od -A n -t u4 -j 60 -N 4 "$1" | tr -d ' ')
    table=$(od -A n -t u4 -j $((pe + 24 + 128)) -N 4 "$1" | tr -d ' ')
    [ "$table" -gt 0 ] || return 1
    head -c "$table" "$1" >"$2" &&
        dd if=/dev/zero of="$2" bs=1 seek=$((pe + 24 + 64)) count=4 conv=notrunc status=none &&
        dd if=/dev/zero of="$2" bs=1 seek=$((pe + 24 + 128)) count=8 conv=notrunc status=none
}
for tree in "$first" "$second"; do
    pkg=$tree/build/example/AcmeSetup.exe
    osslsigncode sign -certs "$work/cert.pem" -key "$work/key.pem" -in "$pkg" -out "$pkg.signed" >/dev/null ||
        fail "osslsigncode cannot sign $pkg"
    osslsigncode verify -CAfile "$work/cert.pem" -in "$pkg.signed" >/dev/null 2>&1 || fail "the signature of $pkg does not verify"
    "$tree/build/native/supack" verify "$pkg.signed" >/dev/null || fail "supack verify refuses the signed $pkg"
    as_built "$pkg.signed" "$pkg.built" || fail "$pkg.signed names no certificate table"
done
a=$first/build/example/AcmeSetup.exe b=$second/build/example/AcmeSetup.exe
size=$(stat -c %s "$a")
if cmp -s -n "$size" "$a.built" "$b.built" && cmp -s -n "$size" "$a.built" "$a" &&
    [ -z "$(tail -c +$((size + 1)) "$a.built" | tr -d '\0')" ]; then
    echo "same bytes signed, signing aside: build/example/AcmeSetup.exe"
else
    echo "the signed packages differ from each other or from the unsigned one, signing aside" >&2
    bad=1
fi

[ $bad = 0 ] || fail "the package is not reproducible (see above)"
echo "reproducible: two builds in different folders give the same package"
