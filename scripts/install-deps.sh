#!/usr/bin/env bash
# install-deps.sh -- install what the builds and tests need on a Debian machine.
#
# Quick when everything is present: it only asks dpkg.  As root it installs
# the missing packages itself; any other user is told the one command to run.
# With --bench it also installs the installer benchmark's peer (NSIS), which
# nothing else needs.
set -eu

native_pkgs="cmake make g++ libgtest-dev libgmock-dev clang libclang-rt-14-dev libstorm-dev libdynamite-dev valgrind
    osslsigncode openssl icoutils"
win32_pkgs="mingw-w64 wine wine32:i386 xvfb xauth imagemagick fonts-wine xdotool"
bench_pkgs=""
[ "${1-}" = --bench ] && bench_pkgs="nsis"

missing=""
for p in $native_pkgs $win32_pkgs $bench_pkgs; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing="$missing $p"
    fi
done
[ -z "$missing" ] && exit 0

need_i386=0
case "$missing" in *:i386*) dpkg --print-foreign-architectures | grep -qx i386 || need_i386=1 ;; esac

if [ "$(id -u)" != 0 ]; then
    echo "install-deps: missing packages:$missing" >&2
    echo "install-deps: run this once as root, then try again:" >&2
    if [ $need_i386 = 1 ]; then
        echo "  sudo sh -c 'dpkg --add-architecture i386 && apt-get update && apt-get install -y$missing'" >&2
    else
        echo "  sudo sh -c 'apt-get update && apt-get install -y$missing'" >&2
    fi
    exit 1
fi

echo "install-deps: installing$missing" >&2
[ $need_i386 = 1 ] && dpkg --add-architecture i386
export DEBIAN_FRONTEND=noninteractive
apt-get update -q >/dev/null
apt-get install -y -q $missing >/dev/null
