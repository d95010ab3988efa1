#!/usr/bin/env bash
# roundtrip_signed.sh nt|98 -- one package for new users and upgrades,
# with the product's icon and version resource, signed after the build, in
# one prefix:
#   - the package ("Upgrade = A app.exe") is signed with a self-signed
#     certificate made here, and osslsigncode verifies the signature;
#   - run by hand where nothing is installed, it installs fresh through the
#     directory page into the folder typed there; the uninstaller program it
#     writes is the unsigned package's program image (no certificate entry);
#   - run by hand again, it finds its own installation and upgrades it as an
#     upgrade package does: from the welcome page straight to the copy page,
#     into the same folder, the registration naming the new log; and so
#     once more unattended;
#   - with one payload byte changed, the signature no longer verifies and
#     setup.exe refuses the package as damaged (exit 2), changing nothing.
set -u
platform=${1:?usage: roundtrip_signed.sh nt|98}
source "$(dirname "${BASH_SOURCE[0]}")/../testbed.sh"
source "$(dirname "${BASH_SOURCE[0]}")/registration_lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/roundtrip_lib.sh"
tb_begin "roundtrip_signed_$platform"
tb_new_prefix "$platform"
unsu='C:\windows\Unsu.exe'
folder='C:\Chosen Place\Face Test'

mkdir -p "$TB_LOG/pkg" && cp "$TB_SOURCE_DIR/example/acme.ico" "$TB_LOG/pkg/face.ico" || tb_fail "no example icon"
rg_small_package "$TB_LOG/pkg" 'Face Test' 'DirTarget = Face Test' 'Upgrade = A app.exe' \
    'MsgNotInstalled = \b is not installed.' 'MsgNoBackUpgrade = No way back.' \
    'ProductIcon = face.ico' 'ProductVersion = 5.4.3' 'CompanyName = Face Corp' \
    'Item01 = T|app.exe' 'Item02 = T|readme.txt'
unsigned=$RG_PACKAGE
wrestool -l "$unsigned" | grep -q -- '--type=16 ' || tb_fail "the package has no version resource"

# A self-signed code-signing certificate, and the package signed with it.
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$TB_LOG/key.pem" -out "$TB_LOG/cert.pem" -days 3650 \
    -subj "/CN=Face Test Publisher" -addext "extendedKeyUsage=codeSigning" >"$TB_LOG/openssl.out" 2>&1 ||
    tb_fail "openssl could not make a certificate: $(cat "$TB_LOG/openssl.out")"
signed=$TB_LOG/FaceSetup.exe
osslsigncode sign -certs "$TB_LOG/cert.pem" -key "$TB_LOG/key.pem" -n 'Face Test' \
    -in "$unsigned" -out "$signed" >"$TB_LOG/sign.out" 2>&1 || tb_fail "osslsigncode sign: $(cat "$TB_LOG/sign.out")"
osslsigncode verify -CAfile "$TB_LOG/cert.pem" -in "$signed" >"$TB_LOG/verify.out" 2>&1 ||
    tb_fail "osslsigncode verify of the signed package: $(tail -5 "$TB_LOG/verify.out")"
"$RG_SUPACK" verify "$signed" >"$TB_LOG/supack-verify.out" || tb_fail "supack verify: $(cat "$TB_LOG/supack-verify.out")"
grep -q '^signed: a certificate table' "$TB_LOG/supack-verify.out" || tb_fail "supack verify does not name the signature"
RG_PACKAGE=$signed
touch -d "$RG_PACKAGE_TIME" "$signed"
winpkg=$(rg_put_package 'C:\Download') || tb_fail "cannot put the package into the prefix"

# Fresh: nothing installed, so the directory page is shown and its folder taken.
rt_install_by_hand fresh "$winpkg" "$folder"
tb_expect "fresh: exit code" 0 "$RT_RC"
tb_expect "fresh: UninstallString" "$unsu /U:$folder\\Unsu.su" "$(rt_registered 'Face Test')"
tb_expect "fresh: app.exe" "Face Test: T|app.exe" "$(tr -d '\r' <"$(tb_unix_path "$folder\\app.exe")")"
RG_PACKAGE=$unsigned rg_expect_program_image "Unsu.exe of the signed package" "$unsu"

# Again: the installed copy is found, the directory page passed over.
RT_CAPTION=$(rt_text Banner)
echo changed >"$(tb_unix_path "$folder\\app.exe")"
tb_start again "$winpkg"
rt_wait_text "again welcome" 1007 "$(rt_text MsgExpl1)"
tb_robot -c 0x3024 psbtn '#32770' "$RT_CAPTION" next >/dev/null || tb_fail "again: Next on the welcome page"
rt_wait_text "again copy" 1006 "$(rt_text MsgStatus3a)"
tb_robot -c 0x3024 psbtn '#32770' "$RT_CAPTION" next >/dev/null || tb_fail "again: Next on the copy page"
rt_wait_text "again finish" 1007 "$(rt_text MsgExpl4)"
tb_robot -c 0x3024 psbtn '#32770' "$RT_CAPTION" finish >/dev/null || tb_fail "again: Finish"
tb_wait again
tb_expect "again: exit code" 0 "$?"
tb_expect "again: UninstallString names the upgrade's log" "$unsu /U:$folder\\Unsu01.su" "$(rt_registered 'Face Test')"
tb_expect "again: app.exe replaced in the installed folder" "Face Test: T|app.exe" \
    "$(tr -d '\r' <"$(tb_unix_path "$folder\\app.exe")")"
rt_exists "C:\\Program Files\\Face Test" && tb_fail "again: the default folder was used"

# Unattended, the same: the upgrade goes past the directory page, whose
# default folder an unattended run would otherwise take.
echo changed >"$(tb_unix_path "$folder\\app.exe")"
rt_install_auto unattended "$winpkg" 0
command=$(rt_registered 'Face Test')
case $command in "$unsu /U:$folder\\Unsu"*.su) ;; *) tb_fail "unattended: the log is not in the installed folder: $command" ;; esac
tb_expect "unattended: app.exe replaced in the installed folder" "Face Test: T|app.exe" \
    "$(tr -d '\r' <"$(tb_unix_path "$folder\\app.exe")")"
rt_exists "C:\\Program Files\\Face Test" && tb_fail "unattended: the default folder was used"

# One payload byte changed: a byte inside the first file segment.
marker=$(printf '<%s>' "$(printf 'i%.0s' 1 2 3 4 5 6 7 8 9 10 11)")
second=$(LC_ALL=C grep -obaF "$marker" "$signed" | sed -n 2p | cut -d: -f1)
[ -n "$second" ] || tb_fail "no second marker in the signed package"
damaged=$TB_LOG/damaged/FaceSetup.exe
mkdir -p "$TB_LOG/damaged" && cp "$signed" "$damaged"
at=$((second + 13 + 5))
old=$(od -A n -t u1 -j "$at" -N 1 "$damaged" | tr -d ' ')
printf "$(printf '\\%03o' $(((old + 1) % 256)))" | dd of="$damaged" bs=1 seek="$at" conv=notrunc status=none
cmp -s "$signed" "$damaged" && tb_fail "the byte was not changed"
osslsigncode verify -CAfile "$TB_LOG/cert.pem" -in "$damaged" >"$TB_LOG/verify-damaged.out" 2>&1 &&
    tb_fail "osslsigncode verifies the changed package"
"$RG_SUPACK" verify "$damaged" >/dev/null && tb_fail "supack verifies the changed package"
RG_PACKAGE=$damaged
windamaged=$(rg_put_package 'C:\Damaged') || tb_fail "cannot put the changed package into the prefix"
before=$(tb_reg_query "$(rt_key 'Face Test')" UninstallString)
echo kept >"$(tb_unix_path "$folder\\app.exe")"
rt_install_auto damaged "$windamaged" 2
tb_expect "damaged: registration unchanged" "$before" "$(tb_reg_query "$(rt_key 'Face Test')" UninstallString)"
tb_expect "damaged: app.exe untouched" kept "$(cat "$(tb_unix_path "$folder\\app.exe")")"
echo "signed package on $platform: verified, installed fresh into '$folder', upgraded there, refused when changed"
