#!/usr/bin/env bash
# update-guide-images.sh -- copy the screenshots the test suite took into
# docs/images/, where the packager's guide and the README show them.
#
# The Wine tests save each picture the guide shows with the test bed's
# tb_screenshot under the tag guide-NAME, so it lands in
# build/wine-logs/<test>/guide-NAME.png.  For each NAME below the picture
# of an NT-platform test (a log folder ending in _nt) is preferred, else
# the first found.  Run it after `make test`; review and commit the
# changed images.
#
#   scripts/update-guide-images.sh [LOGS_DIR]     (default build/wine-logs)
#
# Exit: 0 every picture copied, 1 some were missing (the others are
# copied all the same), 2 usage.
set -u
cd "$(dirname "$0")/.." || exit 2
case ${1:-} in -h|--help) sed -n '2,15p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;; esac
[ $# -le 1 ] || { echo "usage: $0 [LOGS_DIR]" >&2; exit 2; }
logs=${1:-build/wine-logs}
images=docs/images
# The pictures of the guide: the banner, each wizard page, the details list.
names="banner welcome directory copy finish finish-details"

[ -d "$logs" ] || { echo "update-guide-images: no folder $logs: run 'make test' first" >&2; exit 1; }
mkdir -p "$images" || exit 1
missing=
for name in $names; do
    pick=
    for shot in "$logs"/*_nt/guide-"$name".png "$logs"/*/guide-"$name".png; do
        [ -f "$shot" ] && { pick=$shot; break; }
    done
    if [ -z "$pick" ]; then
        missing="$missing $name"
        continue
    fi
    # A PNG file starts with the bytes 89 "PNG"; anything else is a failed capture.
    if [ "$(head -c 4 "$pick" | od -An -tx1 | tr -d ' \n')" != 89504e47 ]; then
        echo "update-guide-images: $pick is not a PNG picture; skipped" >&2
        missing="$missing $name"
        continue
    fi
    cp "$pick" "$images/$name.png" || exit 1
    echo "$images/$name.png <- $pick"
done
if [ -n "$missing" ]; then
    echo "update-guide-images: no picture for:$missing (looked for $logs/*/guide-NAME.png;" \
         "the Wine tests that drive the wizard take them)" >&2
    exit 1
fi
