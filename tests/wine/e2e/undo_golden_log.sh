#!/usr/bin/env bash
# undo_golden_log.sh nt|98 -- the stored log of a plain first installation
# (the scenario matrix's product, unattended) is byte for byte the log that
# the installer wrote before the roll-back journal existed: the journal, the
# kept copies and the write-beside-and-rename of the log change nothing in
# the stored format.  UNDO_CAPTURE_GOLDEN=1 writes the fixture instead.
set -u
platform=${1:?usage: undo_golden_log.sh nt|98}
here=$(dirname "${BASH_SOURCE[0]}")
source "$here/../testbed.sh"
source "$here/wizard_lib.sh"
source "$here/engine_lib.sh"
source "$here/uninstall_lib.sh"
source "$here/matrix_lib.sh"
mx_begin "undo_golden_log_$platform" "$platform"
golden=$here/../fixtures/golden/matrix_log_$platform.su

exe=$(mx_package golden) || tb_fail "no package"
tb_start setup "$exe" /A
tb_wait setup
tb_expect "first installation: exit code" 0 "$?"
stored=$(en_unix_path "$MX_TARGET\\Unsu.su")
[ -f "$stored" ] || tb_fail "no stored log"
if [ "${UNDO_CAPTURE_GOLDEN:-}" = 1 ]; then
    cp "$stored" "$golden"
    echo "captured $golden"
    exit 0
fi
cmp "$golden" "$stored" || tb_fail "the stored log differs from the one written before the journal"
# A journal is gone once the installation completed.
tb_expect "no journal after a completed installation" "" \
    "$(cd "$(tb_unix_path 'C:\windows')" && ls -A | grep -i '\.suj$')"
echo "golden log on $platform: the stored log is byte for byte as before"
