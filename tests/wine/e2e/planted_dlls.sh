#!/usr/bin/env bash
# planted_dlls.sh nt|98 -- setup.exe started from a folder that holds DLLs
# named like the system DLLs it uses (comctl32, ole32, shell32, lz32) never
# loads them: it takes each from the System folder by its full path.  Wine
# normally prefers its own copy of a system DLL, so the test asks it to
# prefer a native DLL (WINEDLLOVERRIDES=name=n,b), which it then looks for
# in the program's folder first, as Windows does for a DLL outside its
# known set.  Each planted DLL is a probe that records every process that
# loads it.
#
# version.dll, which setup.exe loads the same way, is not planted: Wine's
# own user32 imports it, so with the override every program started from
# that folder gets a planted version.dll before its first instruction.
# Windows 95/98's user32 does not import it, and NT has it among its known
# DLLs.
#
# The control: a program in that folder that loads the four by name gets
# the probes.  Then the example product is installed unattended from there
# and removed again with the same program and /U:, both with exit code 0,
# and no probe was loaded.  Last, a System folder whose lz32.dll lacks its
# functions: setup.exe shows the invalid-package message (closed by itself
# under /A) and ends with exit code 15, having changed nothing.
set -u
platform=${1:?usage: planted_dlls.sh nt|98}
source "$(dirname "${BASH_SOURCE[0]}")/../testbed.sh"
source "$(dirname "${BASH_SOURCE[0]}")/registration_lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/roundtrip_lib.sh"
tb_begin "planted_dlls_$platform"
tb_new_prefix "$platform"

names=(comctl32.dll ole32.dll shell32.dll lz32.dll)
native='comctl32,ole32,shell32,lz32=n,b'
for f in planted_probe.dll load_by_name_fixture.exe; do
    [ -f "$TESTBED_WIN32/$f" ] || tb_fail "$TESTBED_WIN32/$f is missing; build first (make build)"
done
rt_example_package "$TB_LOG/pkg"
pkg=$(rg_put_package)
folder=$(tb_unix_path 'C:\Install')
for name in "${names[@]}"; do
    cp "$TESTBED_WIN32/planted_probe.dll" "$folder/$name" || tb_fail "cannot plant $name"
done
marks=$(tb_unix_path 'C:\planted')

# with_planted CMD...: run a tb_ function with Wine preferring the planted DLLs.
with_planted() { WINEDLLOVERRIDES="$TB_OVERRIDES;$native" "$@"; }

# The control: loaded by name from that folder, every probe is taken.
loader=$(tb_put "$TESTBED_WIN32/load_by_name_fixture.exe" 'C:\Install')
with_planted tb_wine "$loader" "${names[@]}" >"$TB_LOG/control.out" 2>&1 ||
    tb_fail "the control could not load the DLLs by name: $(cat "$TB_LOG/control.out")"
for name in "${names[@]}"; do
    [ -f "$marks/$name.loaded" ] ||
        tb_fail "control: $name loaded by name did not load the planted probe; the test would show nothing"
done
echo "control: loaded by name from C:\\Install, all ${#names[@]} planted DLLs were taken"
rm -rf "$marks"

# The installation, unattended, and the removal with the same program.
with_planted rt_install_auto install "$pkg" 0
title=$(rt_text Title)
command=$(rt_registered "$title")
log=$(rt_log_of "$command")
rt_exists "$log" || tb_fail "the installation wrote no log file $log"
mapfile -t records < <(rt_log_records "$log")
grep -q '^P=' < <(printf '%s\n' "${records[@]}") || tb_fail "no shortcut was made (ole32, shell32): ${records[*]}"
with_planted tb_start uninstall cmd /c "$pkg /U:$log"   # unquoted, as the system starts it
rt_uninstaller_boxes uninstall "$(rt_text UninstallTitle)"
tb_wait uninstall
tb_expect "uninstall: exit code" 0 "$?"
rt_expect_removed "uninstall" "${records[@]}"

if [ -d "$marks" ]; then
    for mark in "$marks"/*.loaded; do
        echo "$(basename "$mark" .loaded) was loaded by $(cat "$mark")"
    done
    tb_fail "a planted DLL was loaded"
fi
echo "installed and removed from C:\\Install on $platform; no planted DLL was loaded"

# The System folder's own lz32.dll without its functions (the probe, taken
# as native): nothing can run.
exit_no_system_dll=15 # EXIT_NO_SYSTEM_DLL in startup/exit_codes.h
system_lz=$(tb_unix_path 'C:\windows\system32')/lz32.dll
cp "$TESTBED_WIN32/planted_probe.dll" "$system_lz" || tb_fail "cannot replace the System folder's lz32.dll"
rm -rf "$marks"
WINEDLLOVERRIDES="$TB_OVERRIDES;lz32=n" tb_start broken "$pkg"
out=$(tb_robot msgbox Setup) || tb_fail "no message box from setup.exe without lz32's functions"
tb_expect "text" "The setup file is invalid, corrupted or a virus has modified it. The installer/uninstaller must abort." \
    "$(tb_value text <<<"$out")"
tb_expect "icon" error "$(tb_value icon <<<"$out")"
tb_robot click '#32770' Setup OK >/dev/null || tb_fail "OK could not be pressed"
tb_wait broken
tb_expect "exit code without lz32's functions" "$exit_no_system_dll" "$?"
[ -f "$marks/lz32.dll.loaded" ] || tb_fail "the System folder's stand-in lz32.dll was not what setup.exe loaded"
# Unattended, the message closes by itself.
WINEDLLOVERRIDES="$TB_OVERRIDES;lz32=n" tb_start broken-auto "$pkg" /A
tb_wait broken-auto
tb_expect "exit code without lz32's functions, unattended, nobody answering" "$exit_no_system_dll" "$?"
tb_reg_query "$(rt_key "$title")" DisplayName >/dev/null && tb_fail "setup.exe without lz32's functions registered the product"
echo "with the System folder's lz32.dll lacking its functions: the invalid-package message and exit code 15"
