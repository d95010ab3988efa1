#!/usr/bin/env bash
# uninstall_damaged.sh nt|98 -- a damaged log file removes nothing.
#
# Each log names C:\P\a.txt in a whole record and then C:\P\keep.txt.old,
# cut inside its value right after "keep.txt", while C:\P\keep.txt is a
# file the installation never logged.  Read as a record, the cut line would
# delete that file.
#  - short stream: the imploded log lost its last two bytes (its end code),
#    so the text ends in the middle of the record;
#  - 32,000-byte limit: the text runs on past the buffer, and the part that
#    fits (seven blocks of 4,096 bytes) ends in the middle of the record.
# Both show the program's own message (the invalid-package text, error
# icon, OK) under the "UninstallTitle" caption before anything is asked,
# end with exit 12 and leave every file, the log file and the registration.
# A whole log whose last line merely lacks its CR LF is uninstalled, and
# that line, being no record, deletes nothing.
set -u
platform=${1:?usage: uninstall_damaged.sh nt|98}
source "$(dirname "${BASH_SOURCE[0]}")/../testbed.sh"
source "$(dirname "${BASH_SOURCE[0]}")/uninstall_lib.sh"
tb_begin "uninstall_damaged_$platform"
tb_new_prefix "$platform"

invalid="The setup file is invalid, corrupted or a virus has modified it. The installer/uninstaller must abort."
exit_done=0        # EXIT_DONE in startup/exit_codes.h
exit_log_damaged=12 # EXIT_LOG_DAMAGED
log='C:\P\Unsu.su'
log_unix=$(tb_unix_path "$log")
plain=$TB_LOG/log.txt
cut_record='F=C:\P\keep.txt'   # the front of F=C:\P\keep.txt.old
files=('C:\P\a.txt' 'C:\P\keep.txt')

# The script part, the "MS" line and the whole record of a.txt.
log_head() {
    un_script
    printf '\r\nMS\r\n%s\r\n' 'F=C:\P\a.txt'
}

# C records (left alone by every uninstall) that fill exactly N bytes.
filler() {
    local n=$1 line
    while [ "$n" -gt 0 ]; do
        if [ "$n" -ge 110 ]; then line=$(printf 'C=C:\\P\\%0100d' "$n"); else line=$(printf 'C=%*s' $((n - 4)) '' | tr ' ' f); fi
        printf '%s\r\n' "$line"
        n=$((n - ${#line} - 2))
    done
}

# Start the uninstaller on the damaged log and check that it refuses it.
expect_refused() {
    local name=$1
    un_put "${files[@]}"
    un_install_uninstaller "$log"
    un_start "$name" "$log"
    un_box "$name: damaged log" "$invalid" error "$UN_OK" 1
    un_answer "$name: damaged log" OK
    un_end "$name" "$exit_log_damaged"
    un_expect_present "$name" "${files[@]}" "$log"
    un_expect_key "$name" "$UN_KEY"
    echo "$name: refused with exit $exit_log_damaged, nothing removed"
}

# ---- a short stream: the end code cut off
{ log_head; printf '%s' "$cut_record"; } >"$plain"
"$UN_SUPACK" implode "$plain" "$TB_LOG/whole.su" >/dev/null || tb_fail "supack implode failed"
mkdir -p "$(dirname "$log_unix")"
head -c -2 "$TB_LOG/whole.su" >"$log_unix"
expect_refused short_stream

# ---- the 32,000-byte limit: 28,672 bytes fit, and they end in the record
fits=$((7 * 4096))
head_bytes=$(log_head | wc -c)
{
    log_head
    filler $((fits - head_bytes - ${#cut_record}))
    printf '%s.old\r\n' "$cut_record"
    filler 5000
} >"$plain"
[ "$(head -c $fits "$plain" | tail -c ${#cut_record})" = "$cut_record" ] || tb_fail "the limit falls elsewhere"
[ "$(stat -c %s "$plain")" -gt 32000 ] || tb_fail "the text does not pass the limit"
"$UN_SUPACK" implode "$plain" "$log_unix" >/dev/null || tb_fail "supack implode failed"
expect_refused past_limit

# ---- a whole log whose last line has no CR LF: that line is no record
{ log_head; printf '%s' "$cut_record"; } >"$plain"
"$UN_SUPACK" implode "$plain" "$log_unix" >/dev/null || tb_fail "supack implode failed"
un_put "${files[@]}"
un_install_uninstaller "$log"
un_start whole "$log"
un_confirm '&Yes'
un_finish
un_end whole "$exit_done"
un_expect_absent "whole log" 'C:\P\a.txt' "$log"
un_expect_present "whole log: the unfinished line" 'C:\P\keep.txt'
echo "uninstall of damaged logs on $platform: refused and left alone; an unfinished last line passed over"
