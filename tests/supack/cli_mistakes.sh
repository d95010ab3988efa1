#!/usr/bin/env bash
# cli_mistakes.sh -- each packaging mistake fed to lint and to build, one
# row each: the finding names the file, the line and the fix, and the exit
# codes follow its level (an error refuses; a warning refuses only with
# --strict and is shown under -q; a note is what build changed, hidden by
# -q).  The starter project and the example product lint clean under
# --strict.
. "$(dirname "$0")/cli_common.sh"
make_image "$WORK/image.exe"
"$SUPACK" new "$WORK/base" >/dev/null || fail "supack new failed"
base=$WORK/base/setup.script

expect_rc 0 "$SUPACK" lint --strict "$base"
[ ! -s "$WORK/out" ] || fail "lint --strict is not silent on the starter: $(cat "$WORK/out")"
expect_rc 0 "$SUPACK" lint --strict "$TESTDIR/../../example/acme.script"
[ ! -s "$WORK/out" ] || fail "lint --strict is not silent on the example: $(cat "$WORK/out")"

# Columns: name | sed script applied to the starter's setup.script | the
# first line matching this pattern is the finding's line | level | what
# the finding says.
while IFS='|' read -r name edit probe level fragment; do
    [ -n "$name" ] || continue
    edit=${edit//'{bar}'/|}
    script=$WORK/base/$name.script
    sed "$edit" "$base" > "$script"
    line=$(grep -na -m1 -- "$probe" "$script" | cut -d: -f1)
    [ -n "$line" ] || { fail "$name: no line matches $probe"; continue; }
    at="$script:$line: "
    case $level in
        error)   rc=1; strict=1 ;;
        warning) rc=0; strict=1 ;;
        note)    rc=0; strict=0 ;;
    esac
    expect_rc $rc "$SUPACK" lint "$script"
    grep -aF -- "$level: $at" "$WORK/out" | grep -qaF -- "$fragment" ||
        fail "lint $name: no $level at $at\"$fragment\": $(cat "$WORK/out")"
    expect_rc $strict "$SUPACK" lint --strict "$script"

    rm -f "$WORK/out.exe"
    expect_rc $rc "$SUPACK" build "$script" -o "$WORK/out.exe" --image "$WORK/image.exe"
    grep -aF -- "$at" "$WORK/err" | grep -qaF -- "$fragment" || fail "build $name: no \"$fragment\" at $at: $(cat "$WORK/err")"
    [ $rc = 1 ] && [ -e "$WORK/out.exe" ] && fail "build $name wrote a package"
    rm -f "$WORK/out.exe"
    expect_rc $strict "$SUPACK" build "$script" -o "$WORK/out.exe" --image "$WORK/image.exe" --strict -q
    if [ $level = note ]; then
        ! grep -qaF -- "$fragment" "$WORK/err" || fail "build -q $name shows the note: $(cat "$WORK/err")"
    else
        grep -qaF -- "$at" "$WORK/err" || fail "build -q --strict $name hides the $level: $(cat "$WORK/err")"
    fi
    [ $strict = 1 ] && [ -e "$WORK/out.exe" ] && fail "build --strict $name wrote a package"
done <<'ROWS'
item_twice|$a Item01 = T{bar}Other.txt\r|^Item01 = T.Other|error|Item01 has a line already
item_blank|$a Item 9 = T{bar}Nine.txt\r|^Item 9|error|write Item09
item_one_digit|$a Item4 = T{bar}Four.txt\r|^Item4 |error|"Item4" is never read
registry_root|s/^Registry .*/Registry = HKEY_CURRENT_USER\\Software\\My Company\r/|^Registry |error|write the part below it ("My Company")
space_unit|s/^NeededSpace .*/NeededSpace = 200 KB\r/|^NeededSpace|error|(204800 for 200 KB)
shortcut_no_lnk|s/Read Me.lnk/Read Me/|^Item03|error|does not end in ".lnk"
driver_extension|s/^RegistryNTSys .*/RegistryNTSys = AcmePkt.sys\r/|^RegistryNTSys|error|write AcmePkt
backcolor_case|s/^BackColor .*/BackColor = blue\r/|^BackColor|warning|"blue" gives black: write Blue
mistyped_key|s/^MsgQueryCancel /MsgQueryCancl /|^MsgQueryCancl|warning|did you mean MsgQueryCancel?
key_case_text|s/^MsgExpl3 /msgexpl3 /|^msgexpl3|warning|differs from the key MsgExpl3 only in case
key_case_option|s/^DirTarget /dirtarget /|^dirtarget|error|write DirTarget
upgrade_blank|s/^Upgrade .*/Upgrade = Y, ReadMe.txt\r/|^Upgrade|error|blank first
upgrade_no_name|s/^Upgrade .*/Upgrade = Y\r/|^Upgrade|error|names no file of the installed copy
upgrade_yes|s/^Upgrade .*/Upgrade = Yes\r/|^Upgrade|error|the file name "s"
upgrade_not_installed|s/^Upgrade .*/Upgrade = Y bin\\chrt.exe\r/|^Upgrade|error|"bin\chrt.exe", which no item installs
upgrade_fresh_not_installed|s/^Upgrade .*/Upgrade = A,Setup.exe\r/|^Upgrade|error|"Setup.exe", which no item installs
page_text_long|s/^MsgStatus1a .*/MsgStatus1a = Click Next to go on with the installation of this product on your computer, or click Cancel to leave Setup now.\r/|^MsgStatus1a|warning|needs about 3 line(s)
font_tiny|s/^DialogsFontFace .*/DialogsFontFace = Arial\r/; s/^DialogsFontSize .*/DialogsFontSize = 8\r/|^DialogsFontSize|warning|is a height in pixels
font_large|s/^DialogsFontFace .*/DialogsFontFace = Arial\r/; s/^DialogsFontSize .*/DialogsFontSize = 26\r/|^MsgExpl2a|warning|or choose a smaller DialogsFontSize
placeholder_crash|s/^UnistalErr1 .*/UnistalErr1 = %s files missing: %d\r/|^UnistalErr1|error|takes the arguments "ds"
kind_unknown|s/^Item01 .*/Item01 = X{bar}Docs\\Manual.txt\r/|^Item01|error|its kind letter "X"
slash_in_path|s/^Item01 .*/Item01 = T{bar}Docs\/ReadMe.txt, src=T\/ReadMe.txt\r/|^Item01|error|holds "/"
climbs_with_src|s/^Item02 .*/Item02 = T{bar}..\\..\\Licence.txt, src=licence.txt\r/|^Item02|error|climbs with ".." out of its base folder
tab_in_path|s/^Item01 .*/Item01 = T{bar}Read\tMe.txt\r/|^Item01|error|a tab ends the path of Item01
dirtarget_drive|s/^DirTarget .*/DirTarget = C:\\My Product\r/|^DirTarget|error|holds a drive
dirtarget_rooted|s/^DirTarget .*/DirTarget = \\My Product\r/|^DirTarget|error|begins with a backslash
registry_backslash|s/^Registry .*/Registry = \\\r/|^Registry |error|nothing but backslashes
byte_order_mark|1s/^/\xef\xbb\xbf/|^|note|UTF-8 byte order mark
utf8_text|s/^MsgExpl4 .*/MsgExpl4 = \\b a été installé – fini\r/|^MsgExpl4|note|its 4 character(s) beyond ASCII were converted
utf8_not_1252|s/^MsgExpl4 .*/MsgExpl4 = \\b 安装\r/|^MsgExpl4|error|column 15 holds "安" (U+5B89)
lf_line_ends|s/\r$//|^|note|the script has LF line ends
mixed_line_ends|/^; ---- Options/,+10s/\r$//|^; ---- Options|note|mixed line ends (11 LF
ROWS

# The one missing-keys finding points at the line that was meant.
line=$(grep -n '^MsgQueryCancl' "$WORK/base/mistyped_key.script" | cut -d: -f1)
expect_rc 0 "$SUPACK" lint "$WORK/base/mistyped_key.script"
contains "$WORK/out" "missing keys: 1 key the installer looks up is missing"
contains "$WORK/out" "MsgQueryCancel (line $line has \"MsgQueryCancl\")"

# What build made of a UTF-8 script with LF line ends: the package's script
# is 1252 text with CR LF line ends.
sed 's/^MsgExpl4 .*/MsgExpl4 = \\b a été installé\r/; s/\r$//' "$base" > "$WORK/base/u8lf.script"
expect_rc 0 "$SUPACK" build "$WORK/base/u8lf.script" -o "$WORK/u8lf.exe" --image "$WORK/image.exe"
expect_rc 0 "$SUPACK" extract "$WORK/u8lf.exe" "$WORK/u8lf"
grep -qa $'^MsgExpl4 = \\\\b a \xe9t\xe9 install\xe9\r$' "$WORK/u8lf/setup.script" ||
    fail "the packed script is not 1252 with CR LF: $(grep -a MsgExpl4 "$WORK/u8lf/setup.script" | od -c | head -3)"
[ "$(grep -c $'\r$' "$WORK/u8lf/setup.script")" = "$(wc -l < "$WORK/u8lf/setup.script")" ] ||
    fail "the packed script has lines without CR"

# UTF-16 is refused as a whole.
printf '\xff\xfeT\0i\0' > "$WORK/u16.script"
expect_rc 1 "$SUPACK" lint "$WORK/u16.script"
contains "$WORK/out" "u16.script:1: encoding: the script is UTF-16 text"
finish
