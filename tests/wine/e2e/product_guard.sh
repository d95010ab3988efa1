#!/usr/bin/env bash
# product_guard.sh nt|98 -- one run of a product at a time, and an
# uninstall that trusts only the log its installer stored.
#
# In one prefix, one after the other:
#   1. two unattended runs of the same package started 0.5 s apart: one
#      installs (0), the other ends with EXIT_ALREADY_RUNNING (3) having
#      written nothing (no second log, Unsu01.su);
#   2. while the uninstaller asks its question, an unattended install and
#      a second uninstaller each end with 3; the question answered No, the
#      product stays as installed.
#   3. a log changed after its installer stored it (one F record made to
#      name win.ini) is refused as damaged, exit 12, nothing removed; the
#      stored log as written uninstalls; a log whose registration holds no
#      sum (an older installation) reads as before; installed again, the
#      product never carries a changed log's records into its new log;
#   4. two C (version-compared) files in use: on 98 WININIT.INI gets two
#      "NUL=" lines, each before its rename, after what a stopped run left
#      beside the file; on NT each is one pending
#      rename over the old file, with no delete of it scheduled on its own.
#      After the restart both files are the new ones.
set -u
platform=${1:?usage: product_guard.sh nt|98}
here=$(dirname "${BASH_SOURCE[0]}")
source "$here/../testbed.sh"
source "$here/wizard_lib.sh"
source "$here/engine_lib.sh"
tb_begin "product_guard_$platform"
tb_new_prefix "$platform"
exit_already_running=3 # EXIT_ALREADY_RUNNING in startup/exit_codes.h
target='C:\Program Files\Wizard Test'
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\WizardTest'
caption='Remove Wizard Test'
uninstall_texts=('UninstallConfirm = Remove \b and all of its parts?' 'UnistallFinish = \b has been removed.'
    'UnistalErr1 = %d missing: %s' 'UnistalErr2 = %d in use: %s' 'UnistalErr3 = Cannot delete %s'
    'UnistalErr4 = %s still holds %s')
# guard_package NAME LINE... -- as wz_package, with the base script's
# lines of the keys given here left out (supack build refuses a second
# line of a key).
guard_package() {
    local name=$1 dir=$TB_LOG/packages line keys=()
    shift
    mkdir -p "$dir/src/T" || tb_fail "cannot make $dir"
    [ -f "$dir/src/T/Readme.txt" ] || echo "Read me: the wizard test's product." >"$dir/src/T/Readme.txt"
    for line in "$@"; do keys+=("${line%% *}"); done
    {
        for line in "$@"; do printf '%s\r\n' "$line"; done
        wz_base_script | grep -v -E "^($(IFS='|'; echo "${keys[*]}")) "
    } >"$dir/$name.su"
    "$WZ_SUPACK" build "$dir/$name.su" -o "$dir/$name.exe" --source "$dir/src" --quiet ||
        tb_fail "supack build $name failed"
    tb_put "$dir/$name.exe" 'C:\Install'
}
exe=$(guard_package guard "${uninstall_texts[@]}" 'Item01 = T|Readme.txt')

# The product is installed as one run left it.
expect_installed() {
    en_same_file "$1: the product's file" "$target\\Readme.txt" "$TB_LOG/packages/src/T/Readme.txt"
    [ -e "$(tb_unix_path "$target\\Unsu.su")" ] || tb_fail "$1: no log Unsu.su"
    en_absent "$1: a second installation's log" "$target\\Unsu01.su"
    tb_reg_query "$key" UninstallString >/dev/null || tb_fail "$1: no registration"
}

# 1. Two unattended runs 0.5 s apart.
tb_start first "$exe" /A
sleep 0.5
tb_start second "$exe" /A
tb_wait first
rc_first=$?
tb_wait second
rc_second=$?
# Whichever loads first holds the lock; as a rule that is the first.
tb_expect "two runs 0.5 s apart: exit codes, in order" "0 $exit_already_running" \
    "$(printf '%s\n' $rc_first $rc_second | sort -n | tr '\n' ' ' | sed 's/ $//')"
expect_installed "two runs"
echo "two unattended runs 0.5 s apart: exit $rc_first and $rc_second, one installation"

# 2. Runs started while the uninstaller asks.
command=$(tb_reg_query "$key" UninstallString) || tb_fail "no uninstall command"
tb_start uninstaller cmd /c "$command"
box=$(tb_robot -c 65535 msgbox "$caption") || tb_fail "no uninstall question"
tb_expect "the uninstall question" 'Remove Wizard Test and all of its parts?' "$(tb_value text <<<"$box")"
tb_start install "$exe" /A
tb_wait install
tb_expect "an install during the uninstall question: exit code" "$exit_already_running" "$?"
tb_start uninstaller2 cmd /c "$command"
tb_wait uninstaller2
tb_expect "a second uninstall during the question: exit code" "$exit_already_running" "$?"
tb_robot -c 65535 click '#32770' "$caption" '&No' >/dev/null || tb_fail "cannot answer No"
tb_wait uninstaller
tb_expect "the uninstall answered No: exit code" 5 "$?"
expect_installed "after No"
echo "during the uninstall question: install and uninstall ended with 3; No kept the product"

# 3. The stored log and the sum beside its command.
invalid='The setup file is invalid, corrupted or a virus has modified it. The installer/uninstaller must abort.'
log_win="$target\\Unsu.su"
log_unix=$(tb_unix_path "$log_win")
stored=$TB_LOG/stored.su
cp "$log_unix" "$stored"
sum=$(tb_reg_query "$key" UninstallLogSum) || tb_fail "no sum beside the uninstall command"
tb_expect "the stored sum is the log file's SHA-256" "$(sha256sum <"$stored" | cut -d' ' -f1)" "$sum"
# One record changed: the F record names win.ini.
"$WZ_SUPACK" explode "$stored" "$TB_LOG/log.txt" >/dev/null || tb_fail "the stored log does not expand"
grep -qF "F=$target\\Readme.txt" "$TB_LOG/log.txt" || tb_fail "no F record of Readme.txt in the log"
sed "s|^F=.*Readme.txt|F=C:\\\\windows\\\\win.ini|" "$TB_LOG/log.txt" >"$TB_LOG/changed.txt"
"$WZ_SUPACK" implode "$TB_LOG/changed.txt" "$log_unix" >/dev/null || tb_fail "supack implode failed"
echo "[test]" >"$(tb_unix_path 'C:\windows\win.ini')"
tb_start changed cmd /c "$command"
box=$(tb_robot -c 65535 msgbox "$caption") || tb_fail "changed log: no message"
tb_expect "changed log: the message" "$invalid" "$(tb_value text <<<"$box")"
tb_robot -c 65535 click '#32770' "$caption" OK >/dev/null || tb_fail "changed log: cannot press OK"
tb_wait changed
tb_expect "changed log: exit code (damaged)" 12 "$?"
[ -f "$(tb_unix_path 'C:\windows\win.ini')" ] || tb_fail "changed log: win.ini was removed"
cp "$stored" "$log_unix"
expect_installed "changed log"
# The log as stored uninstalls.
tb_start stored cmd /c "$command"
box=$(tb_robot -c 65535 msgbox "$caption") || tb_fail "stored log: no question"
tb_expect "stored log: the question" 'Remove Wizard Test and all of its parts?' "$(tb_value text <<<"$box")"
tb_robot -c 65535 click '#32770' "$caption" '&Yes' >/dev/null || tb_fail "stored log: cannot answer Yes"
box=$(tb_robot -c 65535 msgbox "$caption") || tb_fail "stored log: no finish message"
tb_robot -c 65535 click '#32770' "$caption" OK >/dev/null || tb_fail "stored log: cannot press OK"
tb_wait stored
tb_expect "stored log: exit code" 0 "$?"
en_absent "stored log: removed" "$target\\Readme.txt" "$log_win"
tb_reg_query "$key" UninstallString >/dev/null 2>&1 && tb_fail "stored log: the registration stayed"
# An installation whose registration holds no sum: its log reads as before,
# changed or not.
tb_start again "$exe" /A
tb_wait again
tb_expect "installed again: exit code" 0 "$?"
tb_wine reg delete "$key" /v UninstallLogSum /f >/dev/null 2>&1 || tb_fail "cannot delete the sum"
"$WZ_SUPACK" implode "$TB_LOG/changed.txt" "$log_unix" >/dev/null || tb_fail "supack implode failed"
tb_start unsummed cmd /c "$command"
box=$(tb_robot -c 65535 msgbox "$caption") || tb_fail "no sum: no question"
tb_expect "no sum: the question, as before" 'Remove Wizard Test and all of its parts?' "$(tb_value text <<<"$box")"
tb_robot -c 65535 click '#32770' "$caption" '&No' >/dev/null || tb_fail "no sum: cannot answer No"
tb_wait unsummed
tb_expect "no sum: exit code after No" 5 "$?"
# Installed again over a registration whose log was changed: the changed
# log is not carried into the new one (which gets a sum of its own), and
# stays where it was.
cp "$stored" "$log_unix"
tb_start summed "$exe" /A
tb_wait summed
tb_expect "installed over an unchanged log: exit code" 0 "$?"
command=$(tb_reg_query "$key" UninstallString) || tb_fail "no uninstall command"
earlier=${command#*/U:}
[ "$earlier" != "$log_win" ] || tb_fail "installed again, the log is still $log_win"
"$WZ_SUPACK" explode "$(tb_unix_path "$earlier")" "$TB_LOG/earlier.txt" >/dev/null || tb_fail "no log $earlier"
sed "s|^F=.*Readme.txt|F=C:\\\\windows\\\\win.ini|" "$TB_LOG/earlier.txt" >"$TB_LOG/earlier-changed.txt"
"$WZ_SUPACK" implode "$TB_LOG/earlier-changed.txt" "$(tb_unix_path "$earlier")" >/dev/null || tb_fail "supack implode failed"
tb_start over "$exe" /A
tb_wait over
tb_expect "installed over a changed log: exit code" 0 "$?"
command=$(tb_reg_query "$key" UninstallString) || tb_fail "no uninstall command"
"$WZ_SUPACK" explode "$(tb_unix_path "${command#*/U:}")" "$TB_LOG/new.txt" >/dev/null || tb_fail "no new log"
grep -qi 'win\.ini' "$TB_LOG/new.txt" && tb_fail "the changed log's record was carried into the new log"
[ -f "$(tb_unix_path "$earlier")" ] || tb_fail "the changed earlier log was deleted"
echo "stored log: a changed one refused with 12, the stored one removed, one without a sum read as before, a changed one never carried on"

# 4. Two C files in use, replaced at the restart.
sys=$EN_SYS
fixtures=$TESTBED_WIN32/engine
cp "$fixtures/ver1234.dll" "$TB_LOG/packages/src/"
holder=$(tb_put "$TESTBED_WIN32/hold_file_fixture.exe")
for name in One Two; do
    cp "$fixtures/ver1000.dll" "$(tb_unix_path "$sys\\$name.dll")"
    tb_start "hold$name" "$holder" "$sys\\$name.dll" 'C:\release'
    for ((n = 0; n < 100; n++)); do grep -q holding "$TB_LOG/hold$name.out" 2>/dev/null && break; sleep 0.1; done
    grep -q holding "$TB_LOG/hold$name.out" || tb_fail "the holder of $name.dll did not start"
done
exe=$(guard_package restart 'Title = Restart Test' 'Uninstaller = N' \
    'Item01 = C|One.dll, src=ver1234.dll' 'Item02 = C|Two.dll, src=ver1234.dll')
if [ "$platform" = 98 ]; then
    # A run stopped between deleting WININIT.INI and renaming its new text
    # in left only the file beside it: its lines are kept.
    printf '[Rename]\r\nNUL=C:\\windows\\leftover.tmp\r\n' >"$(tb_unix_path "$EN_WIN\\WININIT.IN\$")"
fi
tb_start_code setup "$exe /A"
tb_wait_code setup
tb_expect "two C files in use: exit code (done, restart required)" 3010 "$TB_CODE"
if [ "$platform" = nt ]; then
    pending=$(tb_reg_query 'HKLM\System\CurrentControlSet\Control\Session Manager' PendingFileRenameOperations) ||
        tb_fail "no renames pending for the restart"
    for name in One Two; do
        [[ $pending == *"\\??\\$sys\\$name.dl\$\\0!\\??\\$sys\\$name.dll"* ]] ||
            tb_fail "no rename of $name.dl\$ over $name.dll pending: $pending"
        [[ $pending == *"\\??\\$sys\\$name.dll\\0\\0"* ]] &&
            tb_fail "the delete of $name.dll is scheduled on its own: $pending"
    done
else
    ini=$(tr -d '\r' <"$(en_unix_path "$EN_WIN\\WININIT.INI")") || tb_fail "no WININIT.INI"
    want=$(for name in One Two; do printf 'NUL=%s\n%s=%s\n' "$sys\\$name.dll" "$sys\\$name.dll" "$sys\\$name.dl\$"; done)
    tb_expect "WININIT.INI: the lines left beside it, then a delete and a rename for each file" \
        "[Rename]"$'\n'"NUL=C:\\windows\\leftover.tmp"$'\n'"$want" "$ini"
    en_absent "the file beside WININIT.INI" "$EN_WIN\\WININIT.IN\$"
fi
touch "$(tb_unix_path 'C:\release')"
tb_wait holdOne
tb_wait holdTwo
# The restart: the session ends and a new one starts.
tb_stop_prefix || tb_fail "the session did not end cleanly"
(cd "$TB_PREFIX/drive_c" && wineserver -p) || tb_fail "wineserver -p failed in $TB_PREFIX"
TB_PREFIX_UP=1
tb_robot osversion >/dev/null || tb_fail "no program runs in the new session"
for name in One Two; do
    en_same_file "$name.dll after the restart" "$sys\\$name.dll" "$fixtures/ver1234.dll"
    en_absent "$name.dll's temporary after the restart" "$sys\\$name.dl\$"
done
echo "two C files in use on $platform: both scheduled and both replaced at the restart"
