#!/usr/bin/env bash
# registration_units.sh nt|98 -- the uninstaller registration called on its
# own (registration_fixture.exe loads a supack-built package as setup.exe
# loads itself, then calls RegisterUninstaller), every row of its failure
# table included.
#
#   - a first registration into C:\Prog\: Unsu.exe is the package's program
#     image, the log file is the script, "MS" and the U record imploded, the
#     key holds DisplayName (blanks kept) and UninstallString, both files
#     carry the package file time; a second one writes Unsu01.su, carries
#     the first log's records and deletes that log; an empty target folder
#     puts the log into the Windows folder, and so does a target folder too
#     long for the command's log path;
#   - when Unsu.su and Unsu01..98 all exist: "MsgErrCopyFile", nothing is
#     overwritten or written, no key, no U record;
#   - Unsu.exe cannot be created: the same;
#   - the log file cannot be created (an immutable target folder): the
#     message naming the log, and the registration rolled back: no
#     Unsu.exe (there was none), no key, no log file;
#   - the key refused (an access list that denies everything): no message, Unsu.exe and the log file written, the U
#     record, and the failure counted as passed over.
set -u
platform=${1:?usage: registration_units.sh nt|98}
source "$(dirname "${BASH_SOURCE[0]}")/../testbed.sh"
source "$(dirname "${BASH_SOURCE[0]}")/registration_lib.sh"
tb_begin "registration_units_$platform"
tb_new_prefix "$platform"
rg_small_package "$TB_LOG/pkg" 'Small Test Product'
pkg=$(rg_put_package)
fx=$(tb_put "$TESTBED_WIN32/registration_fixture.exe")
key="$RG_KEY_ROOT\\SmallTestProduct"
unsu='C:\windows\Unsu.exe'

# register NAME TARGET: run the fixture, its output in $TB_LOG/NAME.out.
register() {
    tb_start "$1" "$fx" register "$pkg" "$2"
    tb_wait "$1"
    tb_expect "$1: fixture exit code" 0 $?
    out=$(tr -d '\r' <"$TB_LOG/$1.out")
}
field() { tb_value "$1" <<<"$out"; }
records() { tb_values record <<<"$out" | tr '\n' ';'; }

# A first and a second registration into C:\Prog\, then an empty target.
mkdir -p "$(tb_unix_path 'C:\Prog')"
register first 'C:\Prog\'
tb_expect "first: result" 1 "$(field result)"
tb_expect "first: failure passed over" 0 "$(field failure_passed_over)"
tb_expect "first: log path kept for a roll-back" 'C:\Prog\Unsu.su' "$(field log_path)"
tb_expect "first: the log's records" "U=$unsu /U:C:\\Prog\\Unsu.su;" "$(records)"
rg_expect_program_image "first" "$unsu"
rg_expect_log "first" 'C:\Prog\Unsu.su' "U=$unsu /U:C:\\Prog\\Unsu.su"
rg_expect_file_time "first" "$unsu" 'C:\Prog\Unsu.su'
tb_expect "first: DisplayName" 'Small Test Product' "$(tb_reg_query "$key" DisplayName)"
tb_expect "first: UninstallString" "$unsu /U:C:\\Prog\\Unsu.su" "$(tb_reg_query "$key" UninstallString)"

register second 'C:\Prog\'
tb_expect "second: log path" 'C:\Prog\Unsu01.su' "$(field log_path)"
tb_expect "second: UninstallString" "$unsu /U:C:\\Prog\\Unsu01.su" "$(tb_reg_query "$key" UninstallString)"
rg_expect_log "second" 'C:\Prog\Unsu01.su' "U=$unsu /U:C:\\Prog\\Unsu01.su"
[ -e "$(tb_unix_path 'C:\Prog\Unsu.su')" ] && tb_fail "second: the first log was left behind"

register empty ''
tb_expect "empty target: log path" 'C:\windows\Unsu.su' "$(field log_path)"
rg_expect_log "empty target" 'C:\windows\Unsu.su' "U=$unsu /U:C:\\windows\\Unsu.su"

long="C:\\$(printf 'L%.0s' $(seq 1 118))\\"   # 122 characters: "Unsu.su" would make 129
mkdir -p "$(tb_unix_path "$long")"
register long "$long"
tb_expect "long target: log in the Windows folder" 'C:\windows\Unsu01.su' "$(field log_path)"

# All 99 names taken: nothing is overwritten, nothing written.
tb_wine reg delete "$key" /f >/dev/null 2>&1
rm -f "$(tb_unix_path "$unsu")"
full='C:\Full'
mkdir -p "$(tb_unix_path "$full")"
for n in '' $(seq -w 1 98); do echo "earlier log $n" >"$(tb_unix_path "$full\\Unsu$n.su")"; done
tb_start taken "$fx" register "$pkg" "$full\\"
box=$(tb_robot -c 65535 msgbox 'Small Test Product Setup') || tb_fail "all names taken: no message"
tb_expect "all names taken: message" "Cannot write $unsu." "$(tb_value text <<<"$box")"
tb_expect "all names taken: icon" information "$(tb_value icon <<<"$box")"
tb_robot -c 65535 click '#32770' 'Small Test Product Setup' OK >/dev/null
tb_wait taken
out=$(tr -d '\r' <"$TB_LOG/taken.out")
tb_expect "all names taken: result" 0 "$(field result)"
tb_expect "all names taken: failure passed over" 1 "$(field failure_passed_over)"
tb_expect "all names taken: no U record" "" "$(records)"
tb_expect "all names taken: Unsu98.su untouched" "earlier log 98" "$(cat "$(tb_unix_path "$full\\Unsu98.su")")"
[ -e "$(tb_unix_path "$unsu")" ] && tb_fail "all names taken: Unsu.exe was written"
tb_reg_query "$key" && tb_fail "all names taken: the key was created"

# Unsu.exe cannot be created (a folder holds its name).
mkdir -p "$(tb_unix_path "$unsu")"
tb_start noprogram "$fx" register "$pkg" 'C:\Prog\'
box=$(tb_robot -c 65535 msgbox 'Small Test Product Setup') || tb_fail "no program: no message"
tb_expect "no program: message" "Cannot write $unsu." "$(tb_value text <<<"$box")"
tb_robot -c 65535 click '#32770' 'Small Test Product Setup' OK >/dev/null
tb_wait noprogram
out=$(tr -d '\r' <"$TB_LOG/noprogram.out")
tb_expect "no program: result" 0 "$(field result)"
tb_expect "no program: no U record" "" "$(records)"
[ -e "$(tb_unix_path 'C:\Prog\Unsu.su')" ] && tb_fail "no program: a log file was written"
tb_reg_query "$key" && tb_fail "no program: the key was created"
rmdir "$(tb_unix_path "$unsu")"

# The log file cannot be created: the target folder takes no new file.
locked='C:\Locked'
mkdir -p "$(tb_unix_path "$locked")"
if rg_immutable "$(tb_unix_path "$locked")"; then
    tb_start nolog "$fx" register "$pkg" "$locked\\"
    box=$(tb_robot -c 65535 msgbox 'Small Test Product Setup') || tb_fail "no log: no message"
    tb_expect "no log: message" "Cannot write $locked\\Unsu.su." "$(tb_value text <<<"$box")"
    tb_robot -c 65535 click '#32770' 'Small Test Product Setup' OK >/dev/null
    tb_wait nolog
    rg_mutable "$(tb_unix_path "$locked")"
    out=$(tr -d '\r' <"$TB_LOG/nolog.out")
    tb_expect "no log: result" 0 "$(field result)"
    tb_expect "no log: rolled back" 1 "$(field rolled_back)"
    tb_expect "no log: log path stays empty" "" "$(field log_path)"
    # Registered without its log, the product could never be removed: the
    # registration is undone whole.
    [ -e "$(tb_unix_path "$unsu")" ] && tb_fail "no log: Unsu.exe stayed"
    tb_reg_query "$key" && tb_fail "no log: the key was created"
    [ -e "$(tb_unix_path "$locked\\Unsu.su")" ] && tb_fail "no log: a log file was written"
else
    echo "note: this file system has no immutable folders; the failed log file was not tried"
fi

# The key refused: its access list denies everything.  (Wine opens such a
# key for no access at all, so its values are what is refused.)
tb_wine reg delete "$key" /f >/dev/null 2>&1
denied=$(tb_wine "$fx" denykey "${key#HKLM\\}" | tr -d '\r')
tb_expect "the key's access list" "denied: 1" "$denied"
register refused 'C:\Prog\'
tb_expect "key refused: result" 1 "$(field result)"
tb_expect "key refused: failure passed over" 1 "$(field failure_passed_over)"
tb_expect "key refused: the U record still names the command" "U=$unsu /U:C:\\Prog\\Unsu.su;" "$(records)"
rg_expect_log "key refused" 'C:\Prog\Unsu.su' "U=$unsu /U:C:\\Prog\\Unsu.su"
tb_stop_prefix || tb_fail "the prefix did not stop cleanly"
tb_regfile_query "$key" UninstallString >/dev/null && tb_fail "key refused: UninstallString was set"
tb_regfile_query "$key" DisplayName >/dev/null && tb_fail "key refused: DisplayName was set"
echo "registration on $platform: files, names, key and every failure row as expected"
