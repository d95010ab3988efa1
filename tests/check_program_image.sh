#!/usr/bin/env bash
# check_program_image.sh BUILD_DIR -- setup.exe must be a PE32 program for the
# GUI subsystem on Intel 80386 that imports only DLLs every Windows 95/98 and
# NT system has: a runtime DLL of the compiler would be missing on the
# user's machine and the installer would not even start.
set -u
build=${1:?usage: check_program_image.sh BUILD_DIR}
exe="$build/win32/setup.exe"
[ -f "$exe" ] || { echo "no $exe: build the win32 target first (make build)" >&2; exit 1; }
system_dlls="ADVAPI32.DLL COMCTL32.DLL COMDLG32.DLL GDI32.DLL KERNEL32.DLL LZ32.DLL MSVCRT.DLL OLE32.DLL SHELL32.DLL USER32.DLL VERSION.DLL"
dump=$(i686-w64-mingw32-objdump -p "$exe") || exit 1
bad=0
grep -q 'file format pei-i386' <<<"$dump" || { echo "$exe is not PE32 for i386" >&2; bad=1; }
grep -Eq '^Subsystem[[:space:]]+00000002' <<<"$dump" || { echo "$exe is not a GUI-subsystem program" >&2; bad=1; }
while read -r dll; do
    upper=$(tr '[:lower:]' '[:upper:]' <<<"$dll")
    case " $system_dlls " in
        *" $upper "*) echo "imports $dll" ;;
        *) echo "$exe imports $dll, which is not a system DLL" >&2; bad=1 ;;
    esac
done < <(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$dump")
exit $bad
