#!/usr/bin/env bash
# loading_floppy.sh -- with "TryOnFloppy" on, a newer package of the
# same name in the root of drive A is started instead (exit code 4); an
# older one, or the option off, lets the package load itself: its wizard
# opens, and a cancel on the welcome page ends it (exit 5).
#
# Drive A: is a folder of the test.  The two packages differ in caption
# and notice text, so the notice and the wizard tell which one runs.  The
# package started from A: loads and opens its wizard too; it is cancelled,
# so that no wizard is left for the next installer to wait for.  The file
# name has a blank: the floppy program must be started by its whole name.
# Shift held at start also suppresses the hand-over; Wine gives a new
# process no way to see a key held before it starts, so that case is left
# to the unit test.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../testbed.sh"
source "$(dirname "${BASH_SOURCE[0]}")/loading_packages.sh"
tb_begin loading_floppy
tb_new_prefix nt
exit_declined=5    # EXIT_DECLINED in startup/exit_codes.h
exit_handed_over=4 # EXIT_HANDED_OVER
work=$TB_LOG/packages
floppy=$TB_LOG/floppy
mkdir -p "$work" "$floppy"
echo "Read me first." >"$work/readme.txt"
probe=$(tb_put "$TESTBED_WIN32/notice_probe.exe")
tb_map_drive a "$floppy"

starting="Starting the newer package on the floppy..."
lp_script "$work/disk.su" "Title = Acme Tool" "Banner = Acme Setup" "TryOnFloppy = Yes" \
    "MsgInit = Checking the hard disk package" "MsgStartingFloppy = $starting" "Item01 = T|readme.txt"
lp_script "$work/off.su" "Title = Acme Tool" "Banner = Acme Setup" "TryOnFloppy = no" \
    "MsgInit = Checking the hard disk package" "MsgStartingFloppy = $starting" "Item01 = T|readme.txt"
lp_script "$work/floppy.su" "Title = Acme Tool" "Banner = Acme Floppy" "TryOnFloppy = Yes" \
    "MsgInit = Checking the floppy package" "Item01 = T|readme.txt"
lp_package "$work/disk.exe" "$work/disk.su" "$work/readme.txt"
lp_package "$work/off.exe" "$work/off.su" "$work/readme.txt"
lp_package "$work/floppy.exe" "$work/floppy.su" "$work/readme.txt"
cp "$work/floppy.exe" "$floppy/acme setup.exe"
installer=$(tb_unix_path 'C:\Install\acme setup.exe')
mkdir -p "$(dirname "$installer")"

# Read a probe started with tb_start NAME: its output, CR removed.
probe_output() { tr -d '\r' <"$TB_LOG/$1.out"; }

# A newer copy on A: is started; the package on C: says so and ends.  The
# probes run beside it: WinExec waits until the new program is idle, and
# that one sleeps through its notice, so the notice of C: stays until A:'s
# has come and gone.
cp "$work/disk.exe" "$installer"
touch -d '2001-05-01 12:00' "$installer"
touch -d '2001-06-01 12:00' "$floppy/acme setup.exe"
tb_start floppy_notice "$probe" "Acme Floppy" 1001 30000
tb_start disk_notice "$probe" "Acme Setup" 1001 30000 "$starting"
tb_start disk 'C:\Install\acme setup.exe'
tb_wait disk
tb_expect "exit code after the hand-over" "$exit_handed_over" "$?"
tb_wait disk_notice || tb_fail "no notice from the package on C:"
tb_expect "notice before the hand-over" "$starting" "$(probe_output disk_notice | tb_value text)"
tb_wait floppy_notice || tb_fail "the package on A: was not started"
tb_expect "notice of the package on A:" "Checking the floppy package" "$(probe_output floppy_notice | tb_value text)"
lp_cancel_welcome "Acme Floppy"
echo "newer package on A: started, exit $exit_handed_over; its wizard shown and cancelled"

# An older copy on A: is left alone, and so is a newer one with the option
# off: no notice of A: within the run (the probe gives up with 3).
check_no_hand_over() {
    local name=$1
    tb_start floppy_notice "$probe" "Acme Floppy" 1001 6000
    tb_start disk_notice "$probe" "Acme Setup" 1001 30000
    tb_start "$name" 'C:\Install\acme setup.exe'
    tb_wait disk_notice || tb_fail "$name: no notice from the package on C:"
    tb_expect "$name: notice" "Checking the hard disk package" "$(probe_output disk_notice | tb_value text)"
    lp_cancel_welcome "Acme Setup"
    tb_wait "$name"
    tb_expect "$name: exit code after a cancel on the welcome page" "$exit_declined" "$?"
    tb_wait floppy_notice
    tb_expect "$name: the package on A: was not started (probe result)" 3 "$?"
    echo "$name: loaded from C:, wizard cancelled, exit $exit_declined"
}
touch -d '2001-04-01 12:00' "$floppy/acme setup.exe"
check_no_hand_over older_on_a
cp "$work/off.exe" "$installer"
touch -d '2001-05-01 12:00' "$installer"
touch -d '2001-06-01 12:00' "$floppy/acme setup.exe"
check_no_hand_over option_off
