#!/usr/bin/env bash
# demo.sh -- the main job, under Wine: pack the example product, start the
# package, and remove an installation of it with the uninstaller.
#
# make demo builds everything and packs build/example/AcmeSetup.exe first.
# Then, in a fresh Windows XP prefix of the test bed:
#   1. the package is checked with supack verify;
#   2. it is started: it loads and checks itself behind its start-up notice
#      (the robot reads the notice and a screenshot is kept in build/demo/);
#   3. an installation of the example product is laid out as the installer
#      records one (files, folders, registry keys, the imploded log file,
#      the uninstaller copy and its registration), and the uninstaller is
#      started with "/U:" on that log: the robot reads and answers its
#      confirmation and finish messages, and the demo shows what is gone.
# Exits 0 when everything behaved as described, 1 otherwise.
set -u
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
if [ -z "${TESTBED_RUN:-}" ]; then
    # Not inside the test bed yet: start one (X server, templates) around this script.
    exec bash "$root/tests/wine/with-testbed.sh" bash "${BASH_SOURCE[0]}" "$@"
fi
source "$root/tests/wine/testbed.sh"
tb_begin demo
demo_dir=$TB_BUILD_DIR/demo
mkdir -p "$demo_dir"
supack=$TB_BUILD_DIR/native/supack
package=$TB_BUILD_DIR/example/AcmeSetup.exe
[ -f "$package" ] || tb_fail "$package is missing; run make demo (it packs the example first)"

value_of() { sed -n "s/^$1[[:space:]=]*\\([^;]*[^;[:space:]]\\).*/\\1/p" "$root/example/acme.script" | head -1; }
title=$(value_of Title)
banner=$(value_of Banner)
banner=${banner//\\b/$title}
un_caption=$(value_of UninstallTitle)
un_caption=${un_caption//\\b/$title}

echo "== 1. The example package =="
"$supack" verify "$package" | sed 's/^/   /' || tb_fail "the example package does not verify"
echo

echo "== 2. Starting the package under Wine (Windows XP) =="
tb_new_prefix nt
exe=$(tb_put "$package" 'C:\Install')
start=$(date +%s%N)
tb_start setup "$exe"
# The notice's program sleeps while loading, so it answers no WM_GETTEXT:
# notice_probe reads the text the system stores for the control.
probe=$(tb_put "$TESTBED_WIN32/notice_probe.exe")
notice=$(tb_robot wait '#32770' "$banner") || tb_fail "no start-up notice with the caption '$banner'"
sleep 0.5   # painted while the package sum is checked; up for 2 s in all
tb_screenshot notice "$(tb_value rect <<<"$notice")" >/dev/null && cp "$TB_LOG/notice.png" "$demo_dir/notice.png"
text=$(tb_wine "$probe" "$banner" 1001 30000) || tb_fail "the notice has no text"
echo "   The start-up notice is up: caption '$banner', text '$(tb_value text <<<"$text")'."
tb_wait setup
rc=$?
ms=$((($(date +%s%N) - start) / 1000000))
echo "   AcmeSetup.exe checked its markers, its sum and its $(grep -c '^Item' "$root/example/acme.script") item lines,"
printf '   kept its notice up for the minimum 2 s and ended after %d.%d s with exit code %s.\n' \
    $((ms / 1000)) $((ms % 1000 / 100)) "$rc"
[ "$rc" = 0 ] || tb_fail "the package did not load (exit code $rc; see $TB_LOG)"
echo "   (The wizard that installs from here is the next step of the project; screenshot: build/demo/notice.png.)"
echo

echo "== 3. Removing an installation with the uninstaller =="
target='C:\Program Files\Acme PacketDisc'
system='C:\windows\system32'
log_win="$target\\Unsu.su"
files=("$target\\PacketDisc.exe" "$target\\PacketDisc.DBG" "$target\\Docs\\ReadMe.txt" "$target\\Samples\\Sample1.apd"
       'C:\windows\AcmePD.ini' 'C:\users\'"$(id -un)"'\AppData\Roaming\Microsoft\Windows\Start Menu\Programs\Acme PacketDisc\PacketDisc.lnk')
kept=("$system\\AcmeHelp.dll" "$system\\DRIVERS\\AcmePkt.sys")
for f in "${files[@]}" "${kept[@]}"; do
    u=$(tb_unix_path "$f") || tb_fail "no unix path for $f"
    mkdir -p "$(dirname "$u")" && echo "demo file $f" >"$u"
done
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\'"${title// /}"
uninstaller='C:\windows\Unsu.exe'
tb_put "$TESTBED_WIN32/setup.exe" 'C:\windows' >/dev/null
mv "$(tb_unix_path 'C:\windows\setup.exe')" "$(tb_unix_path "$uninstaller")"
tb_wine reg add 'HKCU\Software\Acme\PacketDisc' /v Path /d "$target\\" /f >/dev/null
tb_wine reg add "$key" /v DisplayName /d "$title" /f >/dev/null
tb_wine reg add "$key" /v UninstallString /d "$uninstaller /U:$log_win" /f >/dev/null
{
    cat "$root/example/acme.script"
    printf '\r\nMS\r\n'
    printf '%s\r\n' "D=$target" "C=$system\\AcmeHelp.dll" "Q=$system\\DRIVERS\\AcmePkt.sys" \
        "F=$target\\PacketDisc.exe" "D=$target\\Docs" "F=$target\\Docs\\ReadMe.txt" \
        "D=$target\\Samples" "F=$target\\Samples\\Sample1.apd" 'F=C:\windows\AcmePD.ini' \
        "P=${files[5]}" 'R=Acme\PacketDisc' "U=$uninstaller /U:$log_win"
} >"$TB_LOG/log.txt"
"$supack" implode "$TB_LOG/log.txt" "$(tb_unix_path "$log_win")" >/dev/null || tb_fail "cannot write the log file"
echo "   Laid out: ${#files[@]} files and their folders, 2 system files the uninstaller leaves, the"
echo "   registry keys, the log file $log_win and $uninstaller."
echo "   Starting: $uninstaller /U:$log_win"
tb_start uninstall cmd /c "$uninstaller /U:$log_win"
box=$(tb_robot -c 65535 msgbox "$un_caption") || tb_fail "no confirmation from the uninstaller"
echo "   It asks ($(tb_value icon <<<"$box") icon, caption '$un_caption'): $(tb_value text <<<"$box")"
tb_screenshot confirm "$(tb_value rect <<<"$box")" >/dev/null && cp "$TB_LOG/confirm.png" "$demo_dir/uninstall-confirm.png"
echo "   The robot answers Yes."
tb_robot -c 65535 click '#32770' "$un_caption" '&Yes' >/dev/null || tb_fail "Yes could not be pressed"
# The finish message carries the same caption: wait until this box has gone.
hwnd=$(tb_value hwnd <<<"$box")
for ((n = 0; n < 100; n++)); do
    tb_robot list | grep -q "hwnd=$hwnd " || break
    sleep 0.1
done
box=$(tb_robot -c 65535 msgbox "$un_caption") || tb_fail "no finish message from the uninstaller"
echo "   It reports: $(tb_value text <<<"$box")"
tb_robot -c 65535 click '#32770' "$un_caption" OK >/dev/null || tb_fail "OK could not be pressed"
tb_wait uninstall
rc=$?
echo "   The uninstaller ended with exit code $rc."
gone=0
for f in "${files[@]}" "$log_win" "$target" "${files[5]%\\*}"; do
    [ -e "$(tb_unix_path "$f")" ] && tb_fail "$f is still there" || gone=$((gone + 1))
done
for f in "${kept[@]}"; do
    [ -e "$(tb_unix_path "$f")" ] || tb_fail "$f was removed, but a plain uninstall leaves system files"
done
tb_wine reg query "$key" >/dev/null 2>&1 && tb_fail "the uninstall registration is still there"
tb_wine reg query 'HKCU\Software\Acme\PacketDisc' >/dev/null 2>&1 && tb_fail "the product's registry key is still there"
[ "$rc" = 0 ] || tb_fail "unexpected exit code $rc"
cat <<EOT
   Gone: $gone files and folders (the .DBG companion of PacketDisc.exe included), the
   product's registry key and its uninstall registration.  Left in place, as a plain
   uninstall does: the version-compared AcmeHelp.dll and the NT driver file.
   (Screenshot of the question: build/demo/uninstall-confirm.png.)

What happened: supack packed the example product's script and files behind the
program image of setup.exe into one self-checking package.  Started, the package
found its segments, verified its sum, read its options and item lines and ended
ready for the wizard.  The uninstaller, a bare copy of the same program, expanded
the stored log, confirmed with the user and removed exactly what the log records.
EOT
