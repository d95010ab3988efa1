#!/usr/bin/env bash
# cli_build_face.sh -- supack build gives a package built from the real
# setup.exe the product's icon and a version resource, read back with
# icoutils' wrestool and binutils' objdump; the script's keys and the
# command line; refusals with their line; verify and extract show and keep
# the face, and a signed package verifies and extracts to the unsigned one.
. "$(dirname "$0")/cli_common.sh"
setup=$(dirname "$SUPACK")/../win32/setup.exe
[ -f "$setup" ] || { echo "FAIL: no $setup: build the win32 target first (make build)" >&2; exit 1; }
icon=$TESTDIR/../../example/acme.ico
mkdir -p "$WORK/src/T"
printf 'the product\r\n' >"$WORK/src/T/app.exe"
cp "$icon" "$WORK/src/face.ico"
script() {  # script FILE EXTRA-LINE...: a small script with the lines given
    local file=$1
    shift
    printf '%s\r\n' 'Title = Face Test' 'Banner = \b Setup' 'DirTarget = Face Test' "$@" 'Item01 = T|app.exe' >"$file"
}

# version_strings PACKAGE: the version resource's texts as wrestool gives
# them, one a line (a key's line may start with its length word).
version_strings() {
    wrestool -x --raw --type=version "$1" | iconv -f UTF-16LE -t UTF-8 | tr '\0' '\n' | grep -v '^$'
}
# has_string FILE KEY VALUE: in version_strings' output, KEY is followed by VALUE.
has_string() {
    awk -v k="$2" -v v="$3" 'substr(prev, length(prev) - length(k) + 1) == k && $0 == v { f = 1 } { prev = $0 }
        END { exit !f }' "$1" || fail "the version resource lacks $2 \"$3\": $(tr '\n' ' ' <"$1")"
}

# From the script: ProductIcon beside the script, ProductVersion, CompanyName.
script "$WORK/src/setup.script" 'ProductIcon = face.ico' 'ProductVersion = 1.2' 'CompanyName = Face Corp'
expect_rc 0 "$SUPACK" build "$WORK/src/setup.script" -o "$WORK/pkg.exe" --image "$setup" -q
wrestool -l "$WORK/pkg.exe" >"$WORK/res" || fail "wrestool cannot list the package's resources"
contains "$WORK/res" "--type=14 --name=106 --language=0"   # the group the program loads its icon by
contains "$WORK/res" "--type=16 --name=1"
contains "$WORK/res" "--type=5 --name=102"                  # the dialogs stay
# Each icon image is the .ico's own, in its order.
count=$(od -A n -t u2 -j 4 -N 2 "$icon" | tr -d ' ')
[ "$(grep -c -- '--type=3 ' "$WORK/res")" = "$count" ] || fail "not $count icons: $(cat "$WORK/res")"
for ((i = 0; i < count; i++)); do
    size=$(od -A n -t u4 -j $((6 + 16 * i + 8)) -N 4 "$icon" | tr -d ' ')
    offset=$(od -A n -t u4 -j $((6 + 16 * i + 12)) -N 4 "$icon" | tr -d ' ')
    cmp -s <(wrestool -x --raw --type=icon --name=$((i + 1)) "$WORK/pkg.exe") \
        <(tail -c +$((offset + 1)) "$icon" | head -c "$size") || fail "icon $((i + 1)) is not the .ico's image $((i + 1))"
done
wrestool -x --type=group_icon "$WORK/pkg.exe" >"$WORK/group.ico" && icotool -l "$WORK/group.ico" >"$WORK/group" ||
    fail "icotool cannot read the package's icon group"
cmp -s <(icotool -l "$icon") "$WORK/group" || fail "the icon group lists other images: $(cat "$WORK/group")"
version_strings "$WORK/pkg.exe" >"$WORK/version"
has_string "$WORK/version" ProductName 'Face Test'
has_string "$WORK/version" FileDescription 'Face Test Setup'
has_string "$WORK/version" ProductVersion 1.2
has_string "$WORK/version" FileVersion 1.2
has_string "$WORK/version" CompanyName 'Face Corp'
i686-w64-mingw32-objdump -p "$WORK/pkg.exe" >"$WORK/pe" 2>&1 || fail "objdump cannot read the package"
grep -Eq '^CheckSum[[:space:]]+00000000' "$WORK/pe" || fail "the CheckSum is not zero as built"
grep -Eq 'Entry 4 00000000 00000000' "$WORK/pe" || fail "the certificate entry is not empty"
expect_rc 0 "$SUPACK" verify "$WORK/pkg.exe"
contains "$WORK/out" "image: icon 32x32 32-bit, 16x16 32-bit"
contains "$WORK/out" 'image: version 1.2.0.0: CompanyName "Face Corp", FileDescription "Face Test Setup", FileVersion "1.2", ProductName "Face Test", ProductVersion "1.2"'
expect_rc 0 "$SUPACK" build "$WORK/src/setup.script" -o "$WORK/pkg2.exe" --image "$setup" -q
cmp -s "$WORK/pkg.exe" "$WORK/pkg2.exe" || fail "two builds differ"

# The command line wins over the script.
expect_rc 1 "$SUPACK" build "$WORK/src/setup.script" -o "$WORK/cmd.exe" --image "$setup" -q --icon "$WORK/none.ico"
contains "$WORK/err" "--icon: cannot read the icon $WORK/none.ico"
expect_rc 0 "$SUPACK" build "$WORK/src/setup.script" -o "$WORK/cmd.exe" --image "$setup" -q \
    --product-version 4.3.2.1 --company 'Other Corp'
version_strings "$WORK/cmd.exe" >"$WORK/version"
has_string "$WORK/version" ProductVersion 4.3.2.1
has_string "$WORK/version" CompanyName 'Other Corp'

# Refusals name the line (or the option) and leave no package.
while IFS='|' read -r name line option says; do
    script "$WORK/src/bad.script" "$line"
    # shellcheck disable=SC2086
    expect_rc 1 "$SUPACK" build "$WORK/src/bad.script" -o "$WORK/bad.exe" --image "$setup" -q $option
    contains "$WORK/err" "$says"
    [ -e "$WORK/bad.exe" ] && fail "$name: a package was written"
done <<'EOF'
bad version|ProductVersion = 1.2 beta||bad.script:4: ProductVersion: the product version "1.2 beta" is not 1 to 4 numbers
missing icon|ProductIcon = gone.ico||bad.script:4: ProductIcon: cannot read the icon
not an icon|ProductIcon = setup.script||setup.script: not an icon file (.ico)
bad version option|Uninstaller = Y|--product-version 1.2.3.4.5|build: --product-version: the product version "1.2.3.4.5"
EOF

# An image whose resource section cannot be rewritten (a section other than
# .reloc behind it): a face asked for is refused, the Title's version
# resource alone is passed over with a warning.
cp "$setup" "$WORK/fixed.exe"
at=$(LC_ALL=C grep -obaF '.reloc' "$WORK/fixed.exe" | head -1 | cut -d: -f1)
[ -n "$at" ] && [ "$at" -lt 1024 ] || fail "no .reloc section header in $setup"
printf 'x' | dd of="$WORK/fixed.exe" bs=1 seek=$((at + 5)) conv=notrunc status=none
expect_rc 1 "$SUPACK" build "$WORK/src/setup.script" -o "$WORK/fixed-pkg.exe" --image "$WORK/fixed.exe" -q
contains "$WORK/err" 'followed by section ".relox", which cannot be moved'
script "$WORK/src/plain.script"
expect_rc 0 "$SUPACK" build "$WORK/src/plain.script" -o "$WORK/fixed-pkg.exe" --image "$WORK/fixed.exe"
contains "$WORK/err" "warning: $WORK/fixed.exe: the package gets no version resource"
wrestool -l "$WORK/fixed-pkg.exe" | grep -q -- '--type=16 ' && fail "a version resource was written all the same"
[ "$(wrestool -l "$WORK/fixed-pkg.exe" | wc -l)" = "$(wrestool -l "$setup" | wc -l)" ] ||
    fail "the image's resources changed although they could not be rewritten"

# Extract writes the script's icon back; the rebuild gives the same bytes.
expect_rc 0 "$SUPACK" extract "$WORK/pkg.exe" "$WORK/ex"
cmp -s "$WORK/ex/face.ico" "$icon" || fail "extract did not write face.ico as it was"
expect_rc 0 "$SUPACK" build "$WORK/ex/setup.script" --image "$WORK/ex/program-image.exe" -o "$WORK/again.exe" -q
cmp -s "$WORK/pkg.exe" "$WORK/again.exe" || fail "extract then build gave other bytes"
# Values given on the command line are named in the rebuild command.
expect_rc 0 "$SUPACK" extract "$WORK/cmd.exe" "$WORK/ex2"
contains "$WORK/out" "--image $WORK/ex2/program-image.exe -o PACKAGE"
expect_rc 0 "$SUPACK" build "$WORK/src/plain.script" -o "$WORK/plain.exe" --image "$setup" -q --product-version 3.1 --company ACME
expect_rc 0 "$SUPACK" extract "$WORK/plain.exe" "$WORK/ex3"
contains "$WORK/out" '--company "ACME" --product-version "3.1" -o PACKAGE'

# Signed: verify names the table and reads the face; extract gives the unsigned project back.
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$WORK/key.pem" -out "$WORK/cert.pem" -days 30 \
    -subj "/CN=Face Test" >/dev/null 2>&1 || fail "openssl cannot make a certificate"
osslsigncode sign -certs "$WORK/cert.pem" -key "$WORK/key.pem" -in "$WORK/pkg.exe" -out "$WORK/signed.exe" >/dev/null ||
    fail "osslsigncode cannot sign the package"
expect_rc 0 "$SUPACK" verify "$WORK/signed.exe"
contains "$WORK/out" "signed: a certificate table of"
contains "$WORK/out" "image: version 1.2.0.0"
expect_rc 0 "$SUPACK" extract "$WORK/signed.exe" "$WORK/ex4"
expect_rc 0 "$SUPACK" build "$WORK/ex4/setup.script" --image "$WORK/ex4/program-image.exe" -o "$WORK/unsigned.exe" -q
cmp -s "$WORK/pkg.exe" "$WORK/unsigned.exe" || fail "a signed package did not extract to the unsigned one"
finish
