#!/usr/bin/env bash
# check_imports.sh BUILD_DIR DOC -- setup.exe asks for subsystem and system
# version 4.0, and every function it imports must be
# listed in DOC (docs/imports.md) under its DLL with "yes" in the Import
# column: a function that Windows 95 or NT 4.0 does not export would stop
# the program on that system before it starts, and Wine, which exports
# everything, cannot show that.  Prints each import that fails, as
# DLL!Function, and what to do.  Exit 0 all listed, 1 otherwise.
set -u
build=${1:?usage: check_imports.sh BUILD_DIR DOC}
doc=${2:?usage: check_imports.sh BUILD_DIR DOC}
exe="$build/win32/setup.exe"
[ -f "$exe" ] || { echo "no $exe: build the win32 target first (make build)" >&2; exit 1; }
[ -f "$doc" ] || { echo "no $doc" >&2; exit 1; }
dump=$(i686-w64-mingw32-objdump -p "$exe") || exit 1

# Windows 95 and NT 4.0 refuse a program that asks for a later subsystem or
# system version than 4.0.
for field in MajorSubsystemVersion MajorOSystemVersion; do
    value=$(awk -v f="$field" '$1 == f { print $2 }' <<<"$dump")
    [ "$value" = 4 ] || { echo "$exe: $field is '$value', not 4 (link with --subsystem windows:4.0)" >&2; exit 1; }
done

# DLL!Function for each import; DLL names upper-cased (the table holds them
# as the linker spelled them: KERNEL32.dll, msvcrt.dll).
imports=$(awk '
    /^[[:space:]]*DLL Name:/ { dll = toupper($3); next }
    /^[[:space:]]*vma:/ { next }
    /^$/ { dll = "" }
    dll != "" && NF >= 3 && $1 ~ /^[0-9a-f]+$/ { print dll "!" $3 }
' <<<"$dump" | sort -u)
[ -n "$imports" ] || { echo "$exe: no import table found" >&2; exit 1; }

# DLL!Function<TAB>yes|no for each row of the document.
listed=$(awk -F'|' '
    /^## / { dll = toupper($0); sub(/^## */, "", dll); sub(/[[:space:]]+$/, "", dll); next }
    dll != "" && $2 ~ /`/ {
        name = $2; gsub(/[` ]/, "", name)
        allowed = $5; gsub(/ /, "", allowed)
        print dll "!" name "\t" allowed
    }
' "$doc")

bad=0
count=0
while IFS= read -r import; do
    count=$((count + 1))
    row=$(grep -F -- "$import"$'\t' <<<"$listed" | head -1)
    case ${row#*$'\t'} in
    yes) ;;
    no)
        echo "setup.exe imports $import, which $doc marks as not to be imported (see its row)" >&2
        bad=1
        ;;
    *)
        echo "setup.exe imports $import, which $doc does not list" >&2
        bad=1
        ;;
    esac
done <<<"$imports"
if [ $bad != 0 ]; then
    cat >&2 <<MSG
What to do: find the oldest Windows 95-family and NT systems that export each function named
above ($doc says where to look).  If both Windows 95 and NT 4.0 have it, add its row under its
DLL with "yes".  If not, keep it out of the import table: load it at run time from the System
folder with GetProcAddress and a fallback, or do without it, and list it with "no".
MSG
    exit 1
fi
echo "all $count imports of setup.exe are listed in $doc"
