#!/usr/bin/env bash
# cli_new.sh -- supack new writes a starter project that lints clean,
# builds and verifies as it stands; it refuses a folder that is not empty
# unless --force (and then keeps the folder's other files), and a failed
# write leaves nothing of its own behind.
. "$(dirname "$0")/cli_common.sh"
make_image "$WORK/setup.exe"
project=$WORK/projects/first   # its parent does not exist yet
expect_rc 0 "$SUPACK" new "$project"
contains "$WORK/out" "supack build $project/setup.script -o"
for f in setup.script T/ReadMe.txt licence.txt deploy.cmd; do
    [ -s "$project/$f" ] || fail "new did not write $f"
done
expect_rc 0 "$SUPACK" lint "$project/setup.script"
[ ! -s "$WORK/out" ] || fail "lint is not silent on the starter: $(cat "$WORK/out")"
expect_rc 0 "$SUPACK" build "$project/setup.script" -o "$WORK/starter.exe" --image "$WORK/setup.exe"
grep -q warning "$WORK/err" && fail "build warns on the starter: $(cat "$WORK/err")"
expect_rc 0 "$SUPACK" verify "$WORK/starter.exe"
contains "$WORK/out" "verified"
expect_rc 0 "$SUPACK" list "$WORK/starter.exe"
contains "$WORK/out" "T|Docs\\Licence.txt"
contains "$WORK/out" "P|My Product\\Read Me.lnk"

# A folder that holds anything is refused and left as it was.
printf 'my own readme' > "$project/T/ReadMe.txt"
printf 'keep me' > "$project/notes.txt"
expect_rc 1 "$SUPACK" new "$project"
contains "$WORK/err" "is not empty"
contains "$WORK/err" "--force"
[ "$(cat "$project/T/ReadMe.txt")" = "my own readme" ] || fail "a refused new changed T/ReadMe.txt"

# --force replaces the starter's own files and keeps the rest.
expect_rc 0 "$SUPACK" new "$project" --force
grep -q "starter project of supack" "$project/T/ReadMe.txt" || fail "--force did not rewrite T/ReadMe.txt"
[ "$(cat "$project/notes.txt")" = "keep me" ] || fail "--force touched a file of the folder's own"
[ -z "$(find "$project" -name '*.supack-tmp')" ] || fail "temporary files left"

# An empty folder is taken; a file in the way is refused.
mkdir "$WORK/empty"
expect_rc 0 "$SUPACK" new "$WORK/empty"
printf 'x' > "$WORK/plainfile"
expect_rc 1 "$SUPACK" new "$WORK/plainfile"
contains "$WORK/err" "is not a folder"

# A write that fails half-way (a file "T" where the folder T goes) takes
# back what it wrote and leaves the folder's own file.
mkdir "$WORK/blocked" && printf 'in the way' > "$WORK/blocked/T"
expect_rc 3 "$SUPACK" new "$WORK/blocked" --force
contains "$WORK/err" "cannot make the folder"
[ "$(ls -A "$WORK/blocked")" = "T" ] || fail "a failed new left files: $(ls -A "$WORK/blocked")"

expect_rc 2 "$SUPACK" new
expect_rc 2 "$SUPACK" new "$WORK/a" "$WORK/b"
expect_rc 0 "$SUPACK" new --help
contains "$WORK/out" "usage: supack new FOLDER"
expect_rc 0 "$SUPACK" --help
contains "$WORK/out" "new "
finish
