#!/usr/bin/env bash
# msgbox_robot.sh nt|98 -- the robot reads and answers message boxes exactly.
#
# Round after round the fixture shows a Yes/No box; the rounds change the
# icon, the default button, the answer (Yes, No) and the way of pressing
# (BM_CLICK, WM_COMMAND), so that a robot which misreads any of them fails.
# The fixture's exit code is the button it saw pressed.  Then a few other
# boxes: no icon, three buttons, a button chosen by id, several lines.
set -u
platform=${1:?usage: msgbox_robot.sh nt|98}
source "$(dirname "${BASH_SOURCE[0]}")/../testbed.sh"
tb_begin "msgbox_robot_$platform"
tb_new_prefix "$platform"
fixture=$(tb_put "$TESTBED_WIN32/msgbox_fixture.exe")
rounds=${TB_ROUNDS:-20}
caption="Fixture Question"
icons=(error question warning information)

passed=0
for ((i = 1; i <= rounds; i++)); do
    icon=${icons[(i + i / 4) % 4]}
    if ((i % 2)); then answer='&Yes' want=6; else answer='&No' want=7; fi
    if (((i / 2) % 2)); then method=cmd; else method=bm; fi
    if (((i / 4) % 2)); then default=2 default_id=7; else default=1 default_id=6; fi
    text="Round $i of $rounds\\nAnswer $answer by $method."

    tb_start box "$fixture" "$caption" "$text" yesno "$icon" "$default"
    out=$(tb_robot msgbox "$caption") || tb_fail "round $i: the robot did not read the box"
    tb_expect "round $i caption" "$caption" "$(tb_value caption <<<"$out")"
    tb_expect "round $i text" "$text" "$(tb_value text <<<"$out")"
    tb_expect "round $i icon" "$icon" "$(tb_value icon <<<"$out")"
    tb_expect "round $i buttons" "id=6 default=$((default_id == 6)) caption=&Yes
id=7 default=$((default_id == 7)) caption=&No" "$(tb_values button <<<"$out")"
    tb_expect "round $i default" "$default_id" "$(tb_value default <<<"$out")"
    tb_robot click '#32770' "$caption" "$answer" "$method" >/dev/null || tb_fail "round $i: click failed"
    tb_wait box
    tb_expect "round $i exit code (button pressed)" "$want" "$?"
    passed=$((passed + 1))
done
echo "msgbox rounds passed on $platform: $passed of $rounds"

# Other boxes: buttons, icon, default, what to press and how, exit code.
#   name | fixture buttons | icon | default | press | method | buttons seen | default seen | icon seen | exit
cases=(
    "ok-cancel, no icon, press by id|okcancel|none|2|#2|cmd|id=1 default=0 caption=OK;id=2 default=1 caption=Cancel|2|none|2"
    "three buttons, third default|yesnocancel|warning|3|Cancel|bm|id=6 default=0 caption=&Yes;id=7 default=0 caption=&No;id=2 default=1 caption=Cancel|2|warning|2"
    "retry-cancel, retry by id|retrycancel|information|1|#4|bm|id=4 default=1 caption=&Retry;id=2 default=0 caption=Cancel|4|information|4"
)
for row in "${cases[@]}"; do
    IFS='|' read -r name buttons icon default press method seen seen_default seen_icon want <<<"$row"
    tb_start box "$fixture" "Fixture Case" "Case: $name\\nSecond line" "$buttons" "$icon" "$default"
    out=$(tb_robot msgbox "Fixture Case") || tb_fail "$name: the robot did not read the box"
    tb_expect "$name: text" "Case: $name\\nSecond line" "$(tb_value text <<<"$out")"
    tb_expect "$name: icon" "$seen_icon" "$(tb_value icon <<<"$out")"
    tb_expect "$name: buttons" "${seen//;/$'\n'}" "$(tb_values button <<<"$out")"
    tb_expect "$name: default" "$seen_default" "$(tb_value default <<<"$out")"
    tb_robot click '#32770' "Fixture Case" "$press" "$method" >/dev/null || tb_fail "$name: click failed"
    tb_robot gone '#32770' "Fixture Case" >/dev/null || tb_fail "$name: the box did not go"
    tb_wait box
    tb_expect "$name: exit code" "$want" "$?"
done

# The robot's own failures have their codes: no such window (3), no such
# button (4), a bad command line (2).
tb_start box "$fixture" "Fixture Case" "Still here" ok
tb_robot msgbox "Fixture Case" >/dev/null || tb_fail "the last box was not read"
TB_ROBOT_DIAG=0 TB_ROBOT_WAIT_MS=500 tb_robot msgbox "No Such Caption" >/dev/null 2>&1
tb_expect "exit code when no window comes" 3 "$?"
TB_ROBOT_DIAG=0 TB_ROBOT_WAIT_MS=500 tb_robot click '#32770' "Fixture Case" "&Maybe" >/dev/null 2>&1
tb_expect "exit code when the button is missing" 4 "$?"
TB_ROBOT_DIAG=0 tb_robot frobnicate >/dev/null 2>&1
tb_expect "exit code of an unknown command" 2 "$?"
tb_robot --help | grep -q '^usage: robot ' || tb_fail "robot --help shows no usage"
tb_robot click '#32770' "Fixture Case" OK >/dev/null || tb_fail "OK could not be pressed"
tb_wait box
tb_expect "exit code of the last box" 1 "$?"
echo "other boxes on $platform: ${#cases[@]} cases and 3 failure codes checked"
