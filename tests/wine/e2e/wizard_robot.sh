#!/usr/bin/env bash
# wizard_robot.sh nt|98 -- the robot's dialog commands on a two-page wizard:
# read, set and check controls, press the sheet's buttons, read only the
# visible page, and tell the wizard from a message box with the same caption
# by the child each holds (Next 0x3024, text 65535).
set -u
platform=${1:?usage: wizard_robot.sh nt|98}
source "$(dirname "${BASH_SOURCE[0]}")/../testbed.sh"
tb_begin "wizard_robot_$platform"
tb_new_prefix "$platform"
wizard=$(tb_put "$TESTBED_WIN32/wizard_fixture.exe")
folder='D:\Other Place\App'
W=(-c 0x3024)  # the wizard, never a message box
B=(-c 65535)   # a message box, never the wizard

tb_start wizard "$wizard"
out=$(tb_robot "${W[@]}" dump '#32770' Welcome) || tb_fail "no wizard"
grep -q '^control: .* id=12324 class=Button visible=1 enabled=1 text=&Next >$' <<<"$out" ||
    tb_fail "the dump shows no enabled Next button"
tb_expect "first text of the folder" 'C:\Program Files\Fixture' \
    "$(tb_robot "${W[@]}" gettext '#32770' Welcome 1001 | tb_value text)"
tb_expect "folder set" "$folder" "$(tb_robot "${W[@]}" settext '#32770' Welcome 1001 "$folder" | tb_value text)"
tb_expect "check box set" 1 "$(tb_robot "${W[@]}" check '#32770' Welcome 1002 1 | tb_value checked)"
TB_ROBOT_DIAG=0 TB_ROBOT_WAIT_MS=500 tb_robot "${W[@]}" click '#32770' Welcome '< &Back' >/dev/null 2>&1
tb_expect "pressing the disabled Back" 5 "$?"

# "Ask" opens a message box captioned like the wizard, in front of it.
tb_robot "${W[@]}" click '#32770' Welcome Ask >/dev/null || tb_fail "Ask could not be pressed"
out=$(tb_robot msgbox Welcome) || tb_fail "no message box after Ask"
tb_expect "question text" "Do you really want to be asked?" "$(tb_value text <<<"$out")"
tb_expect "question icon" question "$(tb_value icon <<<"$out")"
tb_expect "top-level windows captioned Welcome" 2 "$(tb_robot list | grep -c 'class=#32770 caption=Welcome$')"
TB_ROBOT_DIAG=0 TB_ROBOT_WAIT_MS=500 tb_robot "${W[@]}" click '#32770' Welcome '&Yes' >/dev/null 2>&1
tb_expect "looking for Yes in the wizard, not the box" 4 "$?"
tb_robot "${B[@]}" click '#32770' Welcome '&Yes' >/dev/null || tb_fail "Yes could not be pressed"
tb_robot "${B[@]}" gone '#32770' Welcome >/dev/null || tb_fail "the message box stayed"
tb_robot "${W[@]}" wait '#32770' Welcome >/dev/null || tb_fail "the wizard went with the message box"

# Next: page Ready sums up page Welcome, whose controls are now hidden.
tb_robot "${W[@]}" psbtn '#32770' Welcome next >/dev/null || tb_fail "Next could not be pressed"
tb_expect "summary on page Ready" "folder=$folder shortcut=1 asked=6" \
    "$(tb_robot "${W[@]}" gettext '#32770' Ready 1003 | tb_value text)"
TB_ROBOT_DIAG=0 TB_ROBOT_WAIT_MS=500 tb_robot "${W[@]}" gettext '#32770' Ready 1001 >/dev/null 2>&1
tb_expect "reading a control of the hidden page" 4 "$?"

# Back keeps what was set; Next again, then Finish.
tb_robot "${W[@]}" psbtn '#32770' Ready back >/dev/null || tb_fail "Back could not be pressed"
tb_expect "folder after Back" "$folder" "$(tb_robot "${W[@]}" gettext '#32770' Welcome 1001 | tb_value text)"
tb_expect "check box clear again" 0 "$(tb_robot "${W[@]}" check '#32770' Welcome 1002 0 | tb_value checked)"
tb_robot "${W[@]}" psbtn '#32770' Welcome next >/dev/null || tb_fail "Next could not be pressed again"
tb_robot "${W[@]}" gettext '#32770' Ready 1003 >/dev/null || tb_fail "page Ready did not come back"
tb_robot "${W[@]}" psbtn '#32770' Ready finish >/dev/null || tb_fail "Finish could not be pressed"
tb_wait wizard
tb_expect "exit code (finished)" 10 "$?"
tb_expect "what the wizard read" "folder: $folder
shortcut: 0
asked: 6" "$(tr -d '\r' <"$TB_LOG/wizard.out")"
echo "wizard on $platform: dump, gettext, settext, check, click, psbtn and the -c selector proved"
