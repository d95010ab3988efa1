#!/usr/bin/env bash
# cli_hostile_packages.sh -- packages no supack build would write, made with
# make_test_package: item destinations the installer cannot install fail
# verify, lint and build alike; extract refuses names that are one file on
# Windows before it writes anything; zero-length and damaged segments,
# packages past 2 GiB and terminal escapes in item paths are reported
# safely; a failed extract names the file and removes the folders it made.
. "$(dirname "$0")/cli_common.sh"
MAKE_PACKAGE=${3:?usage: cli_hostile_packages.sh SUPACK TESTDIR MAKE_PACKAGE}
make_image "$WORK/image.exe"
printf 'some content\r\n' > "$WORK/one.txt"
printf 'other content\r\n' > "$WORK/two.txt"

# package NAME SCRIPT-TEXT SEGMENT...: $WORK/NAME.exe from the script text.
package() {
    local name=$1 text=$2; shift 2
    printf '%b' "$text" > "$WORK/$name.script"
    "$MAKE_PACKAGE" "$WORK/$name.exe" "$WORK/image.exe" "$WORK/$name.script" "$@" || fail "cannot make $name"
}

# Destinations the installer cannot install: verify, lint and build each
# name the fault.  Columns: name, script (printf %b), fragment.
while IFS='|' read -r name text fragment; do
    [ -n "$name" ] || continue
    text=${text//'{bar}'/|}
    segments=()
    n=$(printf '%b' "$text" | grep -c '^Item')
    for _ in $(seq 1 "$n"); do segments+=("$WORK/one.txt"); done
    package "$name" "Title = A\r\n$text" "${segments[@]}"
    expect_rc 1 "$SUPACK" verify "$WORK/$name.exe"
    grep -F 'FAULT: ' "$WORK/out" | grep -qF -- "$fragment" || fail "verify $name: no fault \"$fragment\": $(cat "$WORK/out")"
    expect_rc 1 "$SUPACK" lint "$WORK/$name.script"
    contains "$WORK/out" "$fragment"
    mkdir -p "$WORK/src_$name/T/a" && cp "$WORK/one.txt" "$WORK/src_$name/T/a/c"
    expect_rc 1 "$SUPACK" build "$WORK/$name.script" -o "$WORK/$name.rebuilt.exe" --image "$WORK/image.exe" \
        --source "$WORK/src_$name" -q
    contains "$WORK/err" "$fragment"
    [ ! -e "$WORK/$name.rebuilt.exe" ] || fail "build $name wrote a package"
done <<'CASES'
empty|Item01 = T{bar}\r\n|its destination path is empty
backslash_only|Item01 = T{bar}\\\r\n|its destination path is empty
folder|Item01 = T{bar}dir\\\r\n|ends in a backslash, so it names a folder
file_and_folder|Item01 = T{bar}a\r\nItem02 = T{bar}A\\c\r\n|is also a folder of Item02
question_mark|Item01 = T{bar}a?b\r\n|the name "a?b" holds "?"
device|Item01 = T{bar}sub\\NUL\r\n|the name "NUL" is the device name NUL
device_extension|Item01 = T{bar}Com1.txt\r\n|is the device name COM1
stream_name|Item01 = T{bar}a.txt:s\r\n|the name "a.txt:s" holds ":"
trailing_dot|Item01 = T{bar}a.txt.\r\n|ends in a dot or a blank
CASES

# A package whose script has LF line ends, as another tool may write it:
# verify faults its items; lint and build read the script with CR LF
# line ends (one note), and the package build writes verifies.
package lf_only "Title = A\nItem01 = T|a.txt\nItem02 = T|b.txt\n" "$WORK/one.txt" "$WORK/one.txt"
expect_rc 1 "$SUPACK" verify "$WORK/lf_only.exe"
contains "$WORK/out" "its line ends in a lone LF"
expect_rc 0 "$SUPACK" lint "$WORK/lf_only.script"
[ "$(grep -c 'line ends' "$WORK/out")" = 1 ] || fail "lint lf_only: not one line-ends finding: $(cat "$WORK/out")"
contains "$WORK/out" "note: $WORK/lf_only.script:1: line ends: the script has LF line ends"
mkdir -p "$WORK/src_lf/T" && cp "$WORK/one.txt" "$WORK/src_lf/T/a.txt" && cp "$WORK/one.txt" "$WORK/src_lf/T/b.txt"
expect_rc 0 "$SUPACK" build "$WORK/lf_only.script" -o "$WORK/lf_rebuilt.exe" --image "$WORK/image.exe" --source "$WORK/src_lf"
contains "$WORK/err" "note: $WORK/lf_only.script:1: line ends"
expect_rc 0 "$SUPACK" verify "$WORK/lf_rebuilt.exe"

# extract refuses names that are one file on Windows (case, trailing dots),
# and a file that is also a folder, before it writes anything.
while IFS='|' read -r name text fragment; do
    [ -n "$name" ] || continue
    text=${text//'{bar}'/|}
    package "$name" "Title = A\r\n$text" "$WORK/one.txt" "$WORK/two.txt"
    expect_rc 0 "$SUPACK" verify "$WORK/$name.exe"
    expect_rc 1 "$SUPACK" extract "$WORK/$name.exe" "$WORK/ex_$name"
    contains "$WORK/err" "$fragment"
    contains "$WORK/err" "nothing extracted"
    [ ! -e "$WORK/ex_$name" ] || fail "extract $name wrote something"
done <<'CASES'
script_case|Item01 = T{bar}a.txt, src=Setup.Script\r\nItem02 = T{bar}b.txt\r\n|would be written over setup.script
script_dot|Item01 = T{bar}a.txt, src=setup.script.\r\nItem02 = T{bar}b.txt\r\n|"setup.script." ends in a dot
image_case|Item01 = T{bar}a.txt\r\nItem02 = T{bar}b.txt, src=PROGRAM-IMAGE.EXE\r\n|would be written over program-image.exe
item_case|Item01 = T{bar}a.txt\r\nItem02 = T{bar}A.txt\r\n|are one file on Windows
src_case|Item01 = T{bar}a.txt, src=lib/x.dll\r\nItem02 = T{bar}b.txt, src=LIB/X.DLL\r\n|are one file on Windows
src_folder|Item01 = T{bar}a.txt, src=lib\r\nItem02 = T{bar}b.txt, src=Lib/x.dll\r\n|which is also a file of the extraction
script_folder|Item01 = T{bar}a.txt, src=setup.script/x\r\nItem02 = T{bar}b.txt\r\n|which is also a file of the extraction
device_src|Item01 = T{bar}a.txt, src=aux.txt\r\nItem02 = T{bar}b.txt\r\n|the name "aux.txt" is the device name AUX
CASES

# What stays allowed: T| and t| live in T/ and t_/, and one path named
# twice with the same content is one file.
package distinct 'Title = A\r\nItem01 = T|a.txt\r\nItem02 = t|A.txt\r\nItem03 = W|x.txt, src=same.txt\r\nItem04 = W|y.txt, src=same.txt\r\n' \
    "$WORK/one.txt" "$WORK/two.txt" "$WORK/one.txt" "$WORK/one.txt"
expect_rc 0 "$SUPACK" extract "$WORK/distinct.exe" "$WORK/ex_distinct"
cmp -s "$WORK/ex_distinct/T/a.txt" "$WORK/one.txt" && cmp -s "$WORK/ex_distinct/t_/A.txt" "$WORK/two.txt" &&
    cmp -s "$WORK/ex_distinct/same.txt" "$WORK/one.txt" || fail "extract placed the distinct files wrongly"
package samepath 'Title = A\r\nItem01 = W|x.txt, src=same.txt\r\nItem02 = W|y.txt, src=same.txt\r\n' \
    "$WORK/one.txt" "$WORK/two.txt"
expect_rc 1 "$SUPACK" extract "$WORK/samepath.exe" "$WORK/ex_samepath"
contains "$WORK/err" "is also the source of Item01 with other content"
[ ! -e "$WORK/ex_samepath" ] || fail "extract of two contents for one path wrote something"

# Zero-length segments: a file segment and a script segment of no bytes.
package zero_file 'Title = A\r\nItem01 = T|a.txt\r\n' empty
expect_rc 1 "$SUPACK" verify "$WORK/zero_file.exe"
contains "$WORK/out" "Item01 (line 2) \"T|a.txt\": its segment too short"
"$MAKE_PACKAGE" "$WORK/zero_script.exe" "$WORK/image.exe" empty || fail "cannot make zero_script"
expect_rc 1 "$SUPACK" verify "$WORK/zero_script.exe"
contains "$WORK/out" "reads every text and option as missing"

# A script stream cut short: the installer goes on with what expanded.
for i in $(seq 1 300); do printf 'MsgLine%03d = text of line %d\r\n' "$i" "$i"; done > "$WORK/long.script"
"$SUPACK" implode --binary "$WORK/long.script" "$WORK/long.z" >/dev/null || fail "cannot implode"
head -c 1500 "$WORK/long.z" > "$WORK/cut.z"
"$MAKE_PACKAGE" "$WORK/cut_script.exe" "$WORK/image.exe" "raw:$WORK/cut.z" || fail "cannot make cut_script"
expect_rc 1 "$SUPACK" verify "$WORK/cut_script.exe"
contains "$WORK/out" "setup loading does not notice and goes on with the"

# Past 2 GiB: the installer cannot load it, whatever lies behind.
package small 'Title = A\r\nItem01 = T|a.txt\r\n' "$WORK/one.txt"
cp "$WORK/small.exe" "$WORK/huge.exe" && truncate -s 4294967400 "$WORK/huge.exe"
expect_rc 1 "$SUPACK" verify "$WORK/huge.exe"
contains "$WORK/out" "cannot load one of 2 GiB"
expect_rc 1 "$SUPACK" extract "$WORK/huge.exe" "$WORK/ex_huge"
rm -f "$WORK/huge.exe"

# A terminal escape in an item path is shown escaped, never sent raw.
package escape 'Title = A\r\nItem01 = T|a\033[31mred\007\033]2:owned\033\\.txt\r\n' "$WORK/one.txt"
for command in verify list; do
    "$SUPACK" $command "$WORK/escape.exe" >"$WORK/out" 2>&1
    if grep -q $'\033\|\007' "$WORK/out"; then fail "$command printed a control character"; fi
    contains "$WORK/out" 'a\x1B[31mred\x07\x1B]2:owned\x1B\.txt'
done

# A write error during extract names the file and removes every folder it
# made (here the file size limit stops the 200 KB file).
head -c 200000 /dev/urandom > "$WORK/big.bin"
package write_error 'Title = A\r\nItem01 = T|Docs\\data.bin\r\n' "$WORK/big.bin"
(trap '' XFSZ; ulimit -f 100; exec "$SUPACK" extract "$WORK/write_error.exe" "$WORK/new/deeper/ex") >"$WORK/out" 2>"$WORK/err"
rc=$?
[ $rc = 3 ] || fail "extract with a write error: exit $rc (want 3): $(cat "$WORK/err")"
contains "$WORK/err" "cannot write $WORK/new/deeper/ex/T/Docs/data.bin (Item01)"
[ ! -e "$WORK/new" ] || fail "the failed extract left the folders it made"
finish
