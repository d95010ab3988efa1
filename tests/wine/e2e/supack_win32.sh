#!/usr/bin/env bash
# supack_win32.sh -- the Windows build of the packaging tool, run in a
# prefix, builds a package from a script and files copied into the prefix,
# verifies it, and writes the same bytes as the Linux build from the same
# inputs.  A second build over the finished package replaces it (the
# temporary file is renamed over an existing one), and a refusal leaves no
# output and no temporary file behind.  Any number of threads writes the
# same bytes.  supack.exe new writes the same
# starter project as the native build, and it builds into the same bytes.
#
# supack.exe stands in C:\testbed beside setup.exe, so the program image is
# the one it finds in its own folder; the native build is given the same
# setup.exe with --image.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../testbed.sh"
tb_begin supack_win32
tb_new_prefix nt

native=$TB_BUILD_DIR/native/supack
[ -x "$native" ] || tb_fail "$native is missing; build first (make build)"
for f in supack.exe setup.exe; do
    [ -f "$TESTBED_WIN32/$f" ] || tb_fail "$TESTBED_WIN32/$f is missing; build first (make build)"
    tb_put "$TESTBED_WIN32/$f" >/dev/null
done

# The packager's folder: a script with CR LF line ends, files in their kind
# folders (T/, t_/, W/), one named with src=, a shortcut that owns no file.
src=$TB_LOG/src
mkdir -p "$src/T/Bin" "$src/t_/Docs" "$src/W" "$src/lib"
head -c 20000 "$TESTBED_WIN32/robot.exe" >"$src/T/Bin/app.exe"
seq 1 2000 | sed 's/$/ lines of text to read/' >"$src/t_/Docs/ReadMe.txt"
printf '[Acme]\r\nPath=C:\\Acme\r\n' >"$src/W/acme.ini"
printf 'helper library stand-in\r\n' >"$src/lib/helper.dll"
printf '%s\r\n' \
    "Title = Acme Tool" \
    "Banner = \\b Setup" \
    "DirTarget = Acme Tool" \
    "Registry =" \
    "RegistryX =" \
    "RegistryY =" \
    "Item01 = T|Bin\\app.exe" \
    "Item02 = t|Docs\\ReadMe.txt" \
    "Item03 = P|Acme Tool\\Acme.lnk, T|Bin\\app.exe" \
    "Item04 = W|acme.ini" \
    "Item05 = c|helper.dll, src=lib/helper.dll" >"$src/setup.script"

# Copy the tree into C:\pack.
pack=$(tb_unix_path 'C:\pack') || tb_fail "no path for C:\\pack"
mkdir -p "$pack" "$(tb_unix_path 'C:\out')" && cp -r "$src/." "$pack/" || tb_fail "cannot copy the sources"

run_supack() {  # run_supack NAME ARGS...: supack.exe's output in NAME.out; returns its exit code
    local name=$1
    shift
    tb_wine 'C:\testbed\supack.exe' "$@" >"$TB_LOG/$name.out" 2>&1 </dev/null
}

run_supack build build 'C:\pack\setup.script' -o 'C:\out\pkg.exe'
rc=$?
[ $rc = 0 ] || tb_fail "supack.exe build: exit $rc: $(cat "$TB_LOG/build.out")"
grep -q 'wrote C:\\out\\pkg.exe: 5 item lines (4 files)' "$TB_LOG/build.out" ||
    tb_fail "supack.exe build: no summary: $(cat "$TB_LOG/build.out")"
out=$(tb_unix_path 'C:\out\pkg.exe')
[ -f "$out" ] || tb_fail "supack.exe build wrote no C:\\out\\pkg.exe"
[ ! -e "$out.supack-tmp" ] || tb_fail "supack.exe build left its temporary file"

run_supack verify verify 'C:\out\pkg.exe'
rc=$?
[ $rc = 0 ] || tb_fail "supack.exe verify: exit $rc: $(cat "$TB_LOG/verify.out")"
grep -q 'sum ok' "$TB_LOG/verify.out" && grep -q 'verified: loads and installs its files' "$TB_LOG/verify.out" ||
    tb_fail "supack.exe verify: $(cat "$TB_LOG/verify.out")"
[ "$(grep -c '  ok.\{0,1\}$' "$TB_LOG/verify.out")" = 5 ] || tb_fail "supack.exe verify: not one ok line per item"
echo "supack.exe built and verified C:\\out\\pkg.exe"

"$native" build "$src/setup.script" -o "$TB_LOG/native.exe" --image "$TESTBED_WIN32/setup.exe" -q ||
    tb_fail "the native supack could not build the same package"
cmp "$TB_LOG/native.exe" "$out" || tb_fail "supack.exe and the native supack wrote different bytes from the same inputs"
echo "the Windows and the Linux build wrote the same $(stat -c %s "$out") bytes"

# Built again over the existing package: the same bytes, no temporary file.
run_supack rebuild build 'C:\pack\setup.script' -o 'C:\out\pkg.exe' -q
rc=$?
[ $rc = 0 ] || tb_fail "supack.exe build over an existing package: exit $rc: $(cat "$TB_LOG/rebuild.out")"
cmp "$TB_LOG/native.exe" "$out" || tb_fail "the rebuilt package differs"
[ ! -e "$out.supack-tmp" ] || tb_fail "the rebuild left its temporary file"

# Its threads are the system's: one, three and one per core (the default,
# above) all write the same bytes.
for jobs in 1 3; do
    run_supack "jobs$jobs" build 'C:\pack\setup.script' -o "C:\\out\\pkg-$jobs.exe" --jobs $jobs -q
    rc=$?
    [ $rc = 0 ] || tb_fail "supack.exe build --jobs $jobs: exit $rc: $(cat "$TB_LOG/jobs$jobs.out")"
    cmp "$TB_LOG/native.exe" "$(tb_unix_path "C:\\out\\pkg-$jobs.exe")" ||
        tb_fail "supack.exe build --jobs $jobs wrote other bytes than the native build"
done
echo "supack.exe wrote the same bytes on 1, 3 and one thread per core"

# A refusal: a missing source file names file:line, exits 1, writes nothing.
rm "$pack/W/acme.ini"
run_supack refusal build 'C:\pack\setup.script' -o 'C:\out\refused.exe' -q
rc=$?
tb_expect "supack.exe build with a missing source file: exit code" 1 "$rc"
grep -q 'C:\\pack\\setup.script:10: Item04 "W|acme.ini": source file not found' "$TB_LOG/refusal.out" ||
    tb_fail "supack.exe build: the refusal does not name file, line and item: $(cat "$TB_LOG/refusal.out")"
refused=$(tb_unix_path 'C:\out\refused.exe')
[ ! -e "$refused" ] && [ ! -e "$refused.supack-tmp" ] || tb_fail "the refused build left a file"
echo "supack.exe refused a missing source file and left nothing"

# The starter project: supack.exe new writes the same files as the native
# build (CR LF once, no text-mode doubling), into a folder it makes, and
# they build into the same package bytes.
run_supack new new 'C:\starter'
rc=$?
[ $rc = 0 ] || tb_fail "supack.exe new: exit $rc: $(cat "$TB_LOG/new.out")"
"$native" new "$TB_LOG/starter" >/dev/null || tb_fail "the native supack new failed"
diff -r "$TB_LOG/starter" "$(tb_unix_path 'C:\starter')" >"$TB_LOG/new.diff" ||
    tb_fail "supack.exe new and the native supack new wrote different files: $(cat "$TB_LOG/new.diff")"
run_supack starter build 'C:\starter\setup.script' -o 'C:\out\starter.exe'
rc=$?
[ $rc = 0 ] || tb_fail "supack.exe build of the starter: exit $rc: $(cat "$TB_LOG/starter.out")"
grep -q warning "$TB_LOG/starter.out" && tb_fail "supack.exe build warns on the starter: $(cat "$TB_LOG/starter.out")"
"$native" build "$TB_LOG/starter/setup.script" -o "$TB_LOG/starter.exe" --image "$TESTBED_WIN32/setup.exe" -q ||
    tb_fail "the native supack could not build the starter"
cmp "$TB_LOG/starter.exe" "$(tb_unix_path 'C:\out\starter.exe')" ||
    tb_fail "supack.exe and the native supack built the starter into different bytes"
run_supack renew new 'C:\starter'
tb_expect "supack.exe new into the folder it filled: exit code" 1 "$?"
echo "supack.exe new wrote the starter project, which builds into the same bytes as on Linux"
