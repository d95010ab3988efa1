#!/usr/bin/env bash
# loading_notice.sh nt|98|win10 -- a package that loads shows the start-up
# notice: its caption is the script's "Banner", control 1001 holds
# "MsgInit", and it stays at least 2 s even for a tiny package.  The
# package then shows its wizard; cancelled on the welcome page, the run
# ends with exit code 5.
#
# The notice's program sleeps while the notice is up, so the robot's
# WM_GETTEXT would go unanswered; notice_probe reads the stored text.
# The 2 s are checked from the start to the notice's end, when the probe
# returns (no upper bound); the wizard then waits for a person, so the
# time to the exit says nothing about the notice.
set -u
platform=${1:?usage: loading_notice.sh nt|98|win10}
source "$(dirname "${BASH_SOURCE[0]}")/../testbed.sh"
source "$(dirname "${BASH_SOURCE[0]}")/loading_packages.sh"
tb_begin "loading_notice_$platform"
tb_new_prefix "$platform"
exit_declined=5 # EXIT_DECLINED in startup/exit_codes.h
work=$TB_LOG/packages
mkdir -p "$work"
echo "Read me first." >"$work/readme.txt"
probe=$(tb_put "$TESTBED_WIN32/notice_probe.exe")

# Two packages: the plain one, and one with a dialog font face but no size
# (the notice then uses 8 points; it must still show its text).
lp_script "$work/plain.su" "Title = Acme Tool" "Banner = Acme Setup" \
    "MsgInit = Checking the \\b package;  a comment" "DirTarget = Acme" "Item01 = T|readme.txt"
lp_script "$work/face.su" "Title = Acme Tool" "Banner = Acme Face Setup" \
    "DialogsFontFace = Tahoma" "MsgInit = Checking with a face of its own" "Item01 = T|readme.txt"
lp_package "$work/plain.exe" "$work/plain.su" "$work/readme.txt"
lp_package "$work/face.exe" "$work/face.su" "$work/readme.txt"

for row in "plain|Acme Setup|Checking the Acme Tool package" "face|Acme Face Setup|Checking with a face of its own"; do
    IFS='|' read -r name caption text <<<"$row"
    exe=$(tb_put "$work/$name.exe" 'C:\Install')
    start=$(date +%s%N)
    tb_start "$name" "$exe"
    out=$(tb_wine "$probe" "$caption" 1001 30000) || tb_fail "$name: no notice captioned '$caption'"
    ms=$((($(date +%s%N) - start) / 1000000))
    tb_expect "$name: notice text" "$text" "$(tb_value text <<<"$out")"
    [ $ms -ge 2000 ] || tb_fail "$name: the notice went $ms ms after the start; it must stay 2,000 ms"
    lp_cancel_welcome "$caption"
    tb_wait "$name"
    rc=$?
    tb_expect "$name: exit code after a cancel on the welcome page" "$exit_declined" "$rc"
    echo "$name: notice '$text' under '$caption', shown $(tb_value shown_ms <<<"$out") ms, gone $ms ms after the start, exit $rc"
done
