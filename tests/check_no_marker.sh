#!/usr/bin/env bash
# check_no_marker.sh BUILD_DIR -- fail if any program the project builds holds
# the 13-byte segment marker whole: such a program would find its own copy as
# the first marker of its package.
set -u
build=${1:?usage: check_no_marker.sh BUILD_DIR}
marker="<$(printf 'i%.0s' 1 2 3 4 5 6 7 8 9 10 11)>"
checked=0
bad=0
while IFS= read -r -d '' f; do
    checked=$((checked + 1))
    if grep -qaF -- "$marker" "$f"; then
        echo "marker found in $f" >&2
        bad=1
    fi
done < <(find "$build/win32" "$build/native" -maxdepth 2 -type f \( -name '*.exe' -o -name 'supack' \) -print0 2>/dev/null)
if [ ! -f "$build/win32/setup.exe" ]; then
    echo "no $build/win32/setup.exe: build the win32 target first (make build)" >&2
    exit 1
fi
echo "checked $checked programs"
exit $bad
