#!/usr/bin/env bash
# check_program_image.sh BUILD_DIR -- setup.exe must be a PE32 program for the
# GUI subsystem on Intel 80386, at most IMAGE_LIMIT bytes (the program image
# every package carries, and the uninstaller Unsu.exe), that imports only
# KERNEL32, USER32, GDI32 and ADVAPI32.  Those four are part of every Windows
# 95/98 and NT system and are always taken from the System folder; a runtime
# DLL of the compiler would be missing on some systems and the installer would
# not even start, and any other system DLL is loaded by its full path at run
# time (docs/imports.md).  Prints the size and the DLLs either way.
set -u
build=${1:?usage: check_program_image.sh BUILD_DIR}
exe="$build/win32/setup.exe"
limit=${IMAGE_LIMIT:-91136}
[ -f "$exe" ] || { echo "no $exe: build the win32 target first (make build)" >&2; exit 1; }
allowed_dlls="ADVAPI32.DLL GDI32.DLL KERNEL32.DLL USER32.DLL"
dump=$(i686-w64-mingw32-objdump -p "$exe") || exit 1
bad=0
grep -q 'file format pei-i386' <<<"$dump" || { echo "$exe is not PE32 for i386" >&2; bad=1; }
grep -Eq '^Subsystem[[:space:]]+00000002' <<<"$dump" || { echo "$exe is not a GUI-subsystem program" >&2; bad=1; }

size=$(stat -c %s "$exe")
echo "setup.exe: $size bytes (at most $limit)"
if [ "$size" -gt "$limit" ]; then
    echo "$exe is $size bytes, $((size - limit)) more than $limit: see what grew with" \
         "i686-w64-mingw32-objdump -h $exe" >&2
    bad=1
fi

dlls=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$dump")
[ -n "$dlls" ] || { echo "$exe: no import table found" >&2; bad=1; }
echo "imports:" $dlls
while read -r dll; do
    [ -n "$dll" ] || continue
    upper=$(tr '[:lower:]' '[:upper:]' <<<"$dll")
    case " $allowed_dlls " in
        *" $upper "*) ;;
        *) echo "$exe imports $dll, which is not one of $allowed_dlls: load it from the System" \
                "folder by its full path (package/system_dll_w32.cpp), or do without it" >&2
           bad=1 ;;
    esac
done <<<"$dlls"
exit $bad
