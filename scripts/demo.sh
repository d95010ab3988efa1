#!/usr/bin/env bash
# demo.sh -- show what setup.exe does today, under Wine (make demo builds first).
#
# Runs build/win32/setup.exe in a fresh Windows XP prefix of the test bed,
# lets the robot read the message it shows, takes a screenshot of it
# (build/demo/), answers it and explains the outcome.  Exits 0 when the
# program behaved as described, 1 otherwise.
set -u
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
if [ -z "${TESTBED_RUN:-}" ]; then
    # Not inside the test bed yet: start one (X server, templates) around this script.
    exec bash "$root/tests/wine/with-testbed.sh" bash "${BASH_SOURCE[0]}" "$@"
fi
source "$root/tests/wine/testbed.sh"
tb_begin demo
demo_dir=$TB_BUILD_DIR/demo
mkdir -p "$demo_dir"

echo "== setup.exe under Wine, in a fresh Windows XP prefix =="
[ -f "$TESTBED_WIN32/setup.exe" ] || tb_fail "$TESTBED_WIN32/setup.exe is missing; run make build"
tb_new_prefix nt
setup=$(tb_put "$TESTBED_WIN32/setup.exe" 'C:\Install')
echo "Starting $setup (a copy of build/win32/setup.exe, $(stat -c %s "$TESTBED_WIN32/setup.exe") bytes)."
tb_start setup "$setup"

out=$(tb_robot msgbox Setup) || tb_fail "setup.exe showed no message box (see $TB_LOG)"
shot=$(tb_screenshot setup-message "$(tb_value rect <<<"$out")")
cp "$shot" "$demo_dir/setup-message.png"
tb_screenshot screen >/dev/null && cp "$TB_LOG/screen.png" "$demo_dir/screen.png"
echo
echo "It shows a message box:"
echo "  caption: $(tb_value caption <<<"$out")"
echo "  icon:    $(tb_value icon <<<"$out")"
echo "  text:    $(tb_value text <<<"$out")"
while IFS= read -r button; do
    # id=1 default=1 caption=OK
    read -r id default caption <<<"$button"
    printf '  button:  %s (id %s%s)\n' "${caption#caption=}" "${id#id=}" \
        "$([ "$default" = default=1 ] && echo ', the default')"
done < <(tb_values button <<<"$out")
echo "  (screenshot: build/demo/setup-message.png; whole screen: build/demo/screen.png)"
echo
echo "The robot presses OK."
tb_robot click '#32770' Setup OK >/dev/null || tb_fail "OK could not be pressed"
tb_wait setup
rc=$?
echo "setup.exe ended with exit code $rc."
echo
if [ $rc = 2 ] && [ "$(tb_value icon <<<"$out")" = error ]; then
    cat <<'EOF'
What happened: setup.exe is an installer that carries what it installs
behind its own program image: a setup script and the product's files,
compressed and separated by a marker.  On start it opens its own file and
looks for that package.  This build is the bare program image, with no
package appended, so it finds no marker, shows the invalid-package message
with the error icon and ends with exit code 2 (the invalid-package code)
without touching the system.  Later steps pack an example product into it
with supack; then the same program will open its wizard and install it.
EOF
    exit 0
fi
tb_fail "expected the invalid-package message (error icon) and exit code 2"
