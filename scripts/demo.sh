#!/usr/bin/env bash
# demo.sh -- the whole job, under Wine: pack the example product, install
# it, look at what was installed and registered, and remove it again
# through the command the system's list of installed software holds.
#
# make demo builds everything and packs build/example/AcmeSetup.exe first.
# Then, each in a fresh prefix of the test bed:
#   1. the package is checked with supack verify;
#   2. Windows 98: it is installed unattended ("/A"), what it installed and
#      registered is shown, and Wine's own list of installed software
#      removes it ("uninstaller --remove");
#   3. Windows XP: it is installed by hand, the robot clicking through the
#      wizard (screenshots of the banner and of every page go to
#      build/demo/); the registration and the driver service are shown; the
#      command stored in "UninstallString" is started as the system starts
#      it, confirmed, and the demo shows that everything the log named is
#      gone except what a plain uninstall leaves;
#   4. Windows 10: it is deployed silently ("/S /D=..."), as a deployment
#      tool would, with the robot watching for any window, and removed by
#      the command stored in "QuietUninstallString".
# Exits 0 when everything behaved as described, 1 otherwise.
set -u
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
if [ -z "${TESTBED_RUN:-}" ]; then
    # Not inside the test bed yet: start one (X server, templates) around this script.
    exec bash "$root/tests/wine/with-testbed.sh" bash "${BASH_SOURCE[0]}" "$@"
fi
source "$root/tests/wine/testbed.sh"
source "$root/tests/wine/e2e/registration_lib.sh"
source "$root/tests/wine/e2e/roundtrip_lib.sh"
tb_begin demo
RT_SHOTS=$TB_BUILD_DIR/demo
rm -rf "$RT_SHOTS" && mkdir -p "$RT_SHOTS"
package=$TB_BUILD_DIR/example/AcmeSetup.exe
[ -f "$package" ] || tb_fail "$package is missing; run make demo (it packs the example first)"
RG_SCRIPT=$root/example/acme.script
RG_PACKAGE=$package
title=$(rt_text Title)
key=$(rt_key "$title")
services='HKLM\System\CurrentControlSet\Services'

# show_records LOGFILE -- what a log records, one line each, in words.
show_records() {
    local r
    while IFS= read -r r; do
        case ${r:0:1} in
        D) echo "      folder created      ${r:2}" ;;
        F) echo "      file                ${r:2}" ;;
        C) echo "      system file         ${r:2}  (version-compared; stays on removal)" ;;
        S | Q) echo "      system file         ${r:2}  (this platform only; stays unless Shift+Ctrl)" ;;
        P) echo "      shortcut            ${r:2}" ;;
        R) echo "      registry key        HKEY_CURRENT_USER\\Software\\${r:2}" ;;
        X | Y) echo "      registry key        HKEY_CLASSES_ROOT\\${r:2}  (removed on uninstall)" ;;
        N) echo "      driver service      ${r:2}  (created by this installation)" ;;
        n) echo "      driver service      ${r:2}  (existed already)" ;;
        V) echo "      static VxD          ${r:2}" ;;
        U) echo "      uninstaller         ${r:2}" ;;
        esac
    done < <(rt_log_records "$1")
}

echo "== 1. The example package =="
"$RG_SUPACK" verify "$package" | sed 's/^/   /' || tb_fail "the example package does not verify"
echo

echo "== 2. Unattended installation on Windows 98, removed through the system's list =="
tb_new_prefix 98
pkg=$(tb_put "$package" 'C:\Install')
echo "   Running: $pkg /A"
start=$(date +%s%N)
rt_install_auto auto98 "$pkg" 0
ms=$((($(date +%s%N) - start) / 1000000))
printf '   It ran by itself and ended after %d.%d s with exit code 0.\n' $((ms / 1000)) $((ms % 1000 / 100))
command=$(rt_registered "$title")
echo "   Registered as: $command"
echo "   The log $(rt_log_of "$command") records:"
show_records "$(rt_log_of "$command")"
echo "   Static VxD value: StaticVxd = $(tb_reg_query "$services\\Vxd\\$(rt_text RegistryFsd)" StaticVxd)"
echo "   Wine's list of installed software: $(tb_wine uninstaller --list | tr -d '\r' | grep -F "$title")"
echo "   Running: uninstaller --remove ${title// /}   (it starts the stored command)"
tb_start remove98 uninstaller --remove "${title// /}"
rt_uninstaller_boxes remove98 "$(rt_text UninstallTitle)"
tb_wait remove98 || tb_fail "uninstaller --remove failed"
tb_reg_query "$key" && tb_fail "the registration is still there"
echo "   Removed; the product is no longer in the list."
echo

echo "== 3. Installation by hand on Windows XP =="
tb_new_prefix nt
pkg=$(tb_put "$package" 'C:\Install')
echo "   Starting $pkg; the robot presses Next on each page, then Finish."
rt_install_by_hand install "$pkg"
[ "$RT_RC" = 0 ] || tb_fail "the installation ended with exit code $RT_RC"
echo "   Pages: banner, welcome, target folder, copying, finish (and its details list):"
for f in "$RT_SHOTS"/install-*.png; do echo "      build/demo/$(basename "$f")"; done
echo "   The finish page's details list:"
printf '%s\n' "${RT_DETAILS//\\r\\n/$'\n'}" | sed '/^$/d; s/^/      /'
command=$(rt_registered "$title")
log=$(rt_log_of "$command")
echo "   Registration under HKEY_LOCAL_MACHINE\\${key#HKLM\\}:"
echo "      DisplayName     = $(tb_reg_query "$key" DisplayName)"
echo "      UninstallString = $command"
driver=$(rt_text RegistryNTSys)
echo "   Driver service $driver: type $(tb_reg_query "$services\\$driver" Type), start $(tb_reg_query "$services\\$driver" Start)" \
    "(boot), group $(tb_reg_query "$services\\$driver" Group), tag $(tb_reg_query "$services\\$driver" Tag)"
mapfile -t records < <(rt_log_records "$log")
echo

echo "== 4. Removing it with the stored command =="
echo "   Running, as the system starts it: $command"
rt_uninstall uninstall "$command" 0
echo "   The uninstaller asked for confirmation (build/demo/uninstall-confirm.png); the robot said Yes."
gone=0 kept=()
for r in "${records[@]}"; do
    case ${r:0:1} in
    F | P | D) rt_exists "${r:2}" && tb_fail "${r:2} is still there"; gone=$((gone + 1)) ;;
    C) rt_exists "${r:2}" || tb_fail "${r:2} was removed, but an uninstall leaves it"
       kept+=("${r:2}  (version-compared system file: always stays)") ;;
    S | Q) rt_exists "${r:2}" || tb_fail "${r:2} was removed, but a plain uninstall leaves it"
       kept+=("${r:2}  (driver file: Shift+Ctrl held while confirming removes it too)") ;;
    esac
done
rt_expect_removed "after the uninstall" "${records[@]}"
rt_exists "$log" && tb_fail "the log file is still there"
tb_reg_query "$key" && tb_fail "the registration is still there"
tb_reg_query "$services\\$driver" Type >/dev/null || tb_fail "the driver service was removed by a plain uninstall"
echo "   Gone: $gone files, shortcuts and folders the log named, the log file, the registry keys"
echo "   and the registration.  Left, as a plain uninstall does:"
for k in "${kept[@]}"; do echo "      $k"; done
echo "      the driver service $driver (with Shift+Ctrl it is deleted once it can be stopped)"
echo "      C:\\windows\\Unsu.exe (shared by every installation of this kind)"
echo

echo "== 5. Silent deployment on Windows 10, as a deployment tool runs it =="
tb_new_prefix win10
pkg=$(tb_put "$package" 'C:\Install')
folder='C:\Tools\Acme Disc'
echo "   Running: $pkg /S /D=$folder   (the robot watches for any window)"
start=$(date +%s%N)
out=$(tb_robot watch "$pkg" /S "/D=$folder") || tb_fail "the robot could not watch the silent install"
ms=$((($(date +%s%N) - start) / 1000000))
[ "$(tb_value exit <<<"$out")" = 0 ] || tb_fail "the silent install ended with exit code $(tb_value exit <<<"$out")"
[ "$(tb_value windows <<<"$out")" = 0 ] || tb_fail "the silent install showed windows: $(tb_values shown <<<"$out")"
printf '   No window was shown; it ended after %d.%d s with exit code 0.\n' $((ms / 1000)) $((ms % 1000 / 100))
command=$(rt_registered "$title")
[[ $command == *" /U:$folder\\Unsu.su" ]] || tb_fail "the registration does not name $folder: $command"
quiet=$(tb_reg_query "$key" QuietUninstallString) || tb_fail "no QuietUninstallString"
echo "      UninstallString      = $command"
echo "      QuietUninstallString = $quiet"
echo "   Running: $quiet"
out=$(tb_robot watch "$quiet") || tb_fail "the robot could not watch the silent removal"
[ "$(tb_value exit <<<"$out")" = 0 ] || tb_fail "the silent removal ended with exit code $(tb_value exit <<<"$out")"
[ "$(tb_value windows <<<"$out")" = 0 ] || tb_fail "the silent removal showed windows: $(tb_values shown <<<"$out")"
tb_reg_query "$key" && tb_fail "the registration is still there after the silent removal"
rt_exists "$folder" && tb_fail "$folder is still there after the silent removal"
echo "   No window was shown; exit code 0; the folder and the registration are gone."
cat <<EOT

What happened: supack packed the example product's script and files behind the
program image of setup.exe into one self-checking package.  Run unattended on
Windows 98 and by hand on Windows XP, the package installed its files, shortcuts,
registry values and driver, and registered itself: it wrote its program image
as Unsu.exe, stored its script and log as an imploded log file, and entered the
product in the system's list of installed software.  The command that list
holds started the uninstaller, which asked once and removed what the log records.
On Windows 10 the same package was deployed silently into a folder named on the
command line ("/S /D=..."), showing no window at all, and the registration's
"QuietUninstallString" removed it again without a window or a question.
Screenshots: build/demo/.
EOT
