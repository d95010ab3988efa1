#!/usr/bin/env bash
# cli_build_refusals.sh -- every refusal of supack build: the message names
# the file, the line and what to do, the exit code is 1, and neither an
# output nor a temporary file is left (an existing output is kept as it was).
. "$(dirname "$0")/cli_common.sh"
make_image "$WORK/image.exe"

refuse() {  # refuse SCRIPT EXPECTED-FRAGMENT [build options...]
    local script=$1 fragment=$2; shift 2
    printf 'old package' > "$WORK/out.exe"
    expect_rc 1 "$SUPACK" build "$script" -o "$WORK/out.exe" --source "$FIXTURES/files" "$@"
    contains "$WORK/err" "$fragment"
    [ "$(cat "$WORK/out.exe")" = "old package" ] || fail "$script: the old output was changed"
    [ ! -e "$WORK/out.exe.supack-tmp" ] || fail "$script: a temporary file was left"
    rm -f "$WORK/out.exe"
    expect_rc 1 "$SUPACK" build "$script" -o "$WORK/out.exe" --source "$FIXTURES/files" "$@"
    [ ! -e "$WORK/out.exe" ] || fail "$script: an output was written"
    echo "--- $(basename "$script"):"; cat "$WORK/err"
}

# Script fixtures: the first line says what the refusal must say; the fault
# stands on the line named.
for script in "$FIXTURES"/refusals/*.script; do
    fragment=$(head -n 1 "$script" | sed 's/^; expect: //; s/\r$//')
    refuse "$script" "$fragment" --image "$WORK/image.exe"
    case $(basename "$script") in
        log_room.script) contains "$WORK/err" "$script: the installation log" ;;
        too_many.script) contains "$WORK/err" "$script:67: Item65" ;;
        ms_line.script)  contains "$WORK/err" "$script:4:" ;;
        parent_key.script) contains "$WORK/err" "$script:2: Title" ;;
        *)               contains "$WORK/err" "$script:3: Item01" ;;
    esac
done

# The marker inside the program image.
make_image "$WORK/marked.exe"
{ marker; printf 'rest of the program'; } >> "$WORK/marked.exe"
printf 'Title = Acme\r\nItem01 = W|notes.txt\r\n' > "$WORK/ok.script"
refuse "$WORK/ok.script" "the program image holds the segment marker at offset 27" --image "$WORK/marked.exe"

# A NUL byte inside the script.
printf 'Title = Acme\r\nItem01 = W|notes.txt\r\nMsgInit = a\0b\r\n' > "$WORK/nul.script"
refuse "$WORK/nul.script" "nul.script:3: NUL: the script holds a NUL byte" --image "$WORK/image.exe"

# CR line ends only: the installer would find the first line alone.
printf 'Title = Acme\rItem01 = W|notes.txt\r' > "$WORK/cr.script"
refuse "$WORK/cr.script" "cr.script:1: CR: a CR without an LF ends this line" --image "$WORK/image.exe"

# An empty program image.
: > "$WORK/empty.exe"
refuse "$WORK/ok.script" "the program image is empty" --image "$WORK/empty.exe"

# An output that is one of the build's inputs is refused and left as it was.
for input in script image source; do
    cp "$WORK/ok.script" "$WORK/self.script" && make_image "$WORK/self.exe"
    mkdir -p "$WORK/selfsrc/W" && cp "$FIXTURES/files/W/notes.txt" "$WORK/selfsrc/W/notes.txt"
    case $input in
        script) out=$WORK/self.script ;;
        image)  out=$WORK/self.exe ;;
        source) out=$WORK/selfsrc/W/notes.txt ;;
    esac
    cp "$out" "$WORK/before"
    expect_rc 1 "$SUPACK" build "$WORK/self.script" -o "$out" --image "$WORK/self.exe" --source "$WORK/selfsrc"
    contains "$WORK/err" "which the build reads"
    cmp -s "$out" "$WORK/before" || fail "build -o its own $input changed it"
done

# No program image anywhere: a copy of supack with no setup.exe near it.
cp "$SUPACK" "$WORK/supack-alone"
expect_rc 1 "$WORK/supack-alone" build "$WORK/ok.script" -o "$WORK/out.exe" --source "$FIXTURES/files"
contains "$WORK/err" "give one with --image PROGRAM"

# A --source folder that does not exist is named once, not once per item;
# an -o into a folder that does not exist is named as such, with no
# temporary file in the message.  Both are I/O (3).
printf 'Title = Acme\r\nItem01 = W|notes.txt\r\nItem02 = W|more.txt\r\n' > "$WORK/two.script"
expect_rc 3 "$SUPACK" build "$WORK/two.script" -o "$WORK/out.exe" --image "$WORK/image.exe" --source "$WORK/nowhere"
[ "$(grep -c nowhere "$WORK/err")" = 1 ] || fail "the missing --source folder is not named once: $(cat "$WORK/err")"
contains "$WORK/err" "--source $WORK/nowhere: no such folder"
expect_rc 3 "$SUPACK" build "$WORK/ok.script" -o "$WORK/no/such/out.exe" --image "$WORK/image.exe" --source "$FIXTURES/files"
contains "$WORK/err" "the folder $WORK/no/such does not exist"
! grep -q "supack-tmp" "$WORK/err" || fail "the -o message names the temporary file: $(cat "$WORK/err")"

# Usage errors exit 2 and say how to get help.
expect_rc 2 "$SUPACK" build "$WORK/ok.script"
contains "$WORK/err" "supack build SCRIPT -o PACKAGE"
expect_rc 2 "$SUPACK" frobnicate
contains "$WORK/err" "unknown command"
finish
