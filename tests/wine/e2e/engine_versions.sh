#!/usr/bin/env bash
# engine_versions.sh nt|98 -- C items against the files installed before,
# by hand through the wizard.
#
# The package's DLL is version 1.2.3.4.  Installed 1.2.3.4 (other bytes) and
# 2.0.0.0 stay and get no record; 1.0.0.0, an unversioned file and no file
# at all are replaced; one held open is replaced at the next restart
# (MoveFileExA's pending rename over it on NT, WININIT.INI's "Rename" section on
# 98), its temporary waiting beside it.  The finish page lists the records
# in log order with their keys, and Finish asks to restart: Cancel stays on
# the page, No closes with exit 0.  (A read-only file cannot stand for one
# in use here: the tests run as root, and Wine lets root write it.)
set -u
platform=${1:?usage: engine_versions.sh nt|98}
source "$(dirname "${BASH_SOURCE[0]}")/../testbed.sh"
source "$(dirname "${BASH_SOURCE[0]}")/wizard_lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/engine_lib.sh"
tb_begin "engine_versions_$platform"
tb_new_prefix "$platform"
sys=$EN_SYS
target='C:\Program Files\Wizard Test'
fixtures=$TESTBED_WIN32/engine
src=$TB_LOG/packages/src
mkdir -p "$src"
cp "$fixtures/ver1234.dll" "$src/"

# What is installed before.
put() { mkdir -p "$(dirname "$(tb_unix_path "$2")")" && cp "$1" "$(tb_unix_path "$2")"; }
put "$fixtures/ver1234b.dll" "$sys\\Same.dll"
put "$fixtures/ver2000.dll" "$sys\\Newer.dll"
put "$fixtures/ver1000.dll" "$sys\\Older.dll"
echo "no version resource" >"$(tb_unix_path "$sys\\Plain.dll")"
put "$fixtures/ver1000.dll" "$sys\\Held.dll"
holder=$(tb_put "$TESTBED_WIN32/hold_file_fixture.exe")
tb_start holder "$holder" "$sys\\Held.dll" 'C:\release'
for ((n = 0; n < 100; n++)); do grep -q holding "$TB_LOG/holder.out" 2>/dev/null && break; sleep 0.1; done
grep -q holding "$TB_LOG/holder.out" || tb_fail "the file holder did not start"

names=(Same Newer Older Plain Fresh Held)
lines=('Uninstaller = N')
for i in "${!names[@]}"; do lines+=("Item0$((i + 1)) = C|${names[$i]}.dll, src=ver1234.dll"); done
exe=$(wz_package versions "${lines[@]}")
package_time=$(stat -c %Y "$(tb_unix_path "$exe")")

tb_start_code setup "$exe"
wz_to_copy_page
wz_expect_enabled "copy page done: Next" $WZ_NEXT 1
tb_expect "copy page: percentage" "100%" "$(wz_text "$WZ_PERCENT")"
tb_expect "copy page: status" "Status 3a" "$(wz_text "$WZ_STATUS")"
wz_robot click '#12324' >/dev/null || tb_fail "cannot press Next on the copy page"
wz_wait_page "$WZ_DETAILS_BUTTON"
wz_robot click "#$WZ_DETAILS_BUTTON" >/dev/null || tb_fail "cannot show the details"
want=("dir $target" "file $sys\\Older.dll" "file $sys\\Plain.dll" "file $sys\\Fresh.dll"
      "file $sys\\Held.dll")
details=$(wz_text "$WZ_DETAILS")
tb_expect "details: the target folder made, then the C records of replaced files" \
    "$(printf '%s\n' "${want[@]}")" "$(printf '%s' "$details" | sed 's/\\r\\n/\n/g; s/\r//g' | sed '/^$/d')"

wz_robot click "#$WZ_FINISH" >/dev/null || tb_fail "cannot press Finish"
wz_expect_message "restart question" "Restart now?" question 6
wz_answer Cancel
wz_wait_page "$WZ_DETAILS_BUTTON"
wz_robot click "#$WZ_FINISH" >/dev/null || tb_fail "cannot press Finish again"
wz_expect_message "restart question again" "Restart now?" question 6
wz_answer '&No'
wz_gone
tb_wait_code setup
tb_expect "exit code after No to the restart (done, restart required)" 3010 "$TB_CODE"

# Before the holder lets go: what stayed, what was replaced, what waits.
en_same_file "same version kept" "$sys\\Same.dll" "$fixtures/ver1234b.dll"
en_same_file "newer version kept" "$sys\\Newer.dll" "$fixtures/ver2000.dll"
for name in Older Plain Fresh; do
    en_same_file "$name replaced" "$sys\\$name.dll" "$fixtures/ver1234.dll"
    en_time_is "$name replaced" "$sys\\$name.dll" "$package_time"
done
for name in Held; do
    en_same_file "$name waits for the restart" "$sys\\$name.dll" "$fixtures/ver1000.dll"
    en_same_file "$name's temporary" "$sys\\$name.dl\$" "$fixtures/ver1234.dll"
done
en_absent "no temporary left" "$sys\\Same.dl\$" "$sys\\Newer.dl\$" "$sys\\Older.dl\$" "$sys\\Plain.dl\$" "$sys\\Fresh.dl\$"
if [ "$platform" = nt ]; then
    pending=$(tb_reg_query 'HKLM\System\CurrentControlSet\Control\Session Manager' PendingFileRenameOperations) ||
        tb_fail "no renames pending for the restart"
    for name in Held; do
        # One rename of the temporary over the installed file ("!": replace it).
        [[ $pending == *"\\??\\$sys\\$name.dl\$\\0!\\??\\$sys\\$name.dll"* ]] ||
            tb_fail "no rename of $name.dl\$ over $name.dll pending: $pending"
    done
else
    ini=$(tr -d '\r' <"$(en_unix_path "$EN_WIN\\WININIT.INI")") || tb_fail "no WININIT.INI"
    for name in Held; do
        grep -qixF "$sys\\$name.dll=$sys\\$name.dl\$" <<<"$ini" || tb_fail "WININIT.INI renames no $name.dll: $ini"
    done
    grep -qi '^\[Rename\]$' <<<"$ini" || tb_fail "WININIT.INI has no [Rename] section: $ini"
    grep -qi '^NUL=' <<<"$ini" || tb_fail "WININIT.INI deletes nothing first: $ini"
fi
touch "$(tb_unix_path 'C:\release')"
tb_wait holder
echo "C items on $platform: same and newer kept, older and unversioned replaced, in use at the restart"
