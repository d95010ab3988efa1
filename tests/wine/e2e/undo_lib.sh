# undo_lib.sh -- shared steps of the roll-back and recovery tests (undo_*.sh).
# shellcheck shell=bash
#
# Sourced after matrix_lib.sh: the matrix product is the product.
#
#   ud_state NAME        mx_snapshot NAME, plus the bytes (md5) of every file
#                        under drive C that is no Wine or test bed file
#   ud_expect_state WHAT NAME   the prefix is as state NAME, byte for byte
#   ud_journals          the journals in the Windows folder, one a line

# Wine's own folders hold no file of the product: left out of the sums.
UD_SUM_SKIP=(./windows/system32/*.dll ./windows/system32/*.exe ./windows/syswow64 ./windows/Installer
    ./windows/winsxs ./windows/Fonts ./windows/inf)

ud_state() {
    local name=$1 prune=() p
    mx_snapshot "$name"
    for p in "${MX_SNAPSHOT_SKIP[@]}" "${UD_SUM_SKIP[@]}"; do prune+=(-path "$p" -prune -o); done
    (cd "$WINEPREFIX/drive_c" && find . "${prune[@]}" -type f -print0 | LC_ALL=C sort -z |
        xargs -0 -r md5sum) >"$TB_LOG/snapshot-$name.sums"
}

ud_expect_state() {
    local what=$1 name=$2 prune=() p
    mx_expect_snapshot "$what" "$name"
    for p in "${MX_SNAPSHOT_SKIP[@]}" "${UD_SUM_SKIP[@]}"; do prune+=(-path "$p" -prune -o); done
    (cd "$WINEPREFIX/drive_c" && find . "${prune[@]}" -type f -print0 | LC_ALL=C sort -z |
        xargs -0 -r md5sum) >"$TB_LOG/snapshot-$name.after.sums"
    if ! diff "$TB_LOG/snapshot-$name.sums" "$TB_LOG/snapshot-$name.after.sums" >"$TB_LOG/snapshot-$name.sums.diff"; then
        sed 's/^/  /' "$TB_LOG/snapshot-$name.sums.diff" | head -40 >&2
        tb_fail "$what: a file's bytes are not as before (see above)"
    fi
}

ud_journals() {
    (cd "$(tb_unix_path 'C:\windows')" && ls -A | grep -i '^Unsu.*\.suj$') || true
}

