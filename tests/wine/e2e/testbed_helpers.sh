#!/usr/bin/env bash
# testbed_helpers.sh -- the test bed's own helpers do what later tests rely on:
# registry values read while the prefix is up and from its saved files
# agree, a mapped drive shows its folder both ways, drive Z: is gone, and
# stopping a prefix ends its programs and catches anything left running.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../testbed.sh"
tb_begin testbed_helpers
tb_new_prefix nt

# Registry: written with reg add, read back with reg query, then from the files.
#   key | name | type | data given to reg add | data as read
values=(
    'HKCU\Software\TestVendor\TestApp|Path|REG_SZ|C:\Program Files\Test App|C:\Program Files\Test App'
    'HKCU\Software\TestVendor\TestApp|Quote "and" tab|REG_SZ|say "hi"|say "hi"'
    'HKCU\Software\TestVendor\TestApp|@|REG_SZ|default text|default text'
    'HKLM\Software\TestVendor\TestApp|Count|REG_DWORD|1234|0x4d2'
    'HKLM\Software\TestVendor\TestApp|Zero|REG_DWORD|0|0x0'
    'HKLM\Software\TestVendor\TestApp|Expand|REG_EXPAND_SZ|%SystemRoot%\x.dll|%SystemRoot%\x.dll'
    'HKLM\Software\TestVendor\TestApp|Multi|REG_MULTI_SZ|first\0second|first\0second'
    'HKLM\Software\TestVendor\TestApp|Blob|REG_BINARY|deadbeef00|DEADBEEF00'
    'HKLM\Software\TestVendor\Test[App]|Bracket|REG_SZ|in a key with brackets|in a key with brackets'
)
for row in "${values[@]}"; do
    IFS='|' read -r key name type data _ <<<"$row"
    if [ "$name" = @ ]; then
        tb_wine reg add "$key" /ve /t "$type" /d "$data" /f >/dev/null || tb_fail "reg add $key @"
    else
        tb_wine reg add "$key" /v "$name" /t "$type" /d "$data" /f >/dev/null || tb_fail "reg add $key $name"
    fi
done
for row in "${values[@]}"; do
    IFS='|' read -r key name _ _ want <<<"$row"
    got=$(tb_reg_query "$key" "$name") || tb_fail "reg query found no $key $name"
    tb_expect "reg query $key $name" "$want" "$got"
done
tb_reg_query 'HKCU\Software\TestVendor\TestApp' Missing && tb_fail "reg query found a missing value"
tb_reg_query 'HKCU\Software\TestVendor\NoSuchKey' Path && tb_fail "reg query found a value of a missing key"
tb_reg_query 'HKCU\Software\TestVendor\TestApp' || tb_fail "reg query does not see an existing key"
tb_reg_query 'HKCU\Software\TestVendor\NoSuchKey' && tb_fail "reg query sees a missing key"
tb_regfile_query 'HKCU\Software\TestVendor\TestApp' Path 2>/dev/null
tb_expect "reading the files of a running prefix is refused" 2 "$?"

# Drive A: mapped to a folder on the host.
floppy=$TB_LOG/floppy
mkdir -p "$floppy" && echo "from the host" >"$floppy/hello.txt"
tb_map_drive a "$floppy"
tb_expect "A:\\hello.txt seen by a program" "from the host" "$(tb_wine cmd /c 'type A:\hello.txt' | tr -d '\r')"
tb_wine cmd /c 'echo from the prefix> A:\written.txt' || tb_fail "cannot write to A:"
tb_expect "A:\\written.txt on the host" "from the prefix" "$(tr -d '\r' <"$floppy/written.txt")"
tb_expect "tb_unix_path of A:" "$floppy/hello.txt" "$(readlink -f "$(tb_unix_path 'A:\hello.txt')")"

# No drive Z: a program cannot reach the host's / through it.
tb_wine cmd /c 'dir Z:\' >/dev/null 2>&1 && tb_fail "drive Z: is still there"
[ -e "$WINEPREFIX/dosdevices/z:" ] && tb_fail "dosdevices/z: exists"

# Stopping the prefix ends a program that is still showing a window...
fixture=$(tb_put "$TESTBED_WIN32/msgbox_fixture.exe")
tb_start box "$fixture" "Left Open" "Nobody answers this" ok
tb_robot wait '#32770' "Left Open" >/dev/null || tb_fail "the fixture showed no window"
tb_stop_prefix || tb_fail "stopping a prefix with a program running was not clean"
[ -z "${TB_JOBS[box]:-}" ] || tb_fail "tb_stop_prefix did not collect the program"

# ...and saves the registry, which the file parser then reads like reg query.
for row in "${values[@]}"; do
    IFS='|' read -r key name _ _ want <<<"$row"
    got=$(tb_regfile_query "$key" "$name") || tb_fail "the registry files hold no $key $name"
    tb_expect "registry file $key $name" "$want" "$got"
done
tb_regfile_query 'HKCU\Software\TestVendor\TestApp' Missing && tb_fail "the parser found a missing value"
tb_regfile_query 'HKCU\Software\TestVendor\NoSuchKey' Path && tb_fail "the parser found a value of a missing key"
tb_expect "a value set by the template, from the files" 0x0 \
    "$(tb_regfile_query 'HKCU\Software\Wine\WineDbg' ShowCrashDialog)"
tb_expect "key names compare without case" 'C:\Program Files\Test App' \
    "$(tb_regfile_query 'HKCU\SOFTWARE\testvendor\TESTAPP' path)"

# A process left behind in the prefix is found, killed and reported.
WINEPREFIX=$TB_PREFIX sleep 300 &
stray=$!
# shellcheck disable=SC2034 # read by tb_stop_prefix
TB_PREFIX_UP=1 # as if the prefix were up again, so that tb_stop_prefix checks
TB_LEFTOVER_WAIT=1 tb_stop_prefix 2>"$TB_LOG/leftover.err"
tb_expect "tb_stop_prefix with a process left behind" 1 "$?"
wait "$stray" 2>/dev/null
tb_alive "$stray" && tb_fail "the leftover process was not killed"
grep -q "LEFT RUNNING" "$TB_LOG/leftover.err" || tb_fail "the leftover was not reported"
echo "test bed helpers: ${#values[@]} registry values both ways, drive A:, no Z:, clean stop, leftover caught"
