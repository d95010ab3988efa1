#!/usr/bin/env bash
# platform.sh nt|98 -- a prefix of the test bed presents itself as the
# Windows it stands for: GetVersionExA's platform and version, the
# registry values that differ, and %OS%, as a program there sees them.
set -u
platform=${1:?usage: platform.sh nt|98}
source "$(dirname "${BASH_SOURCE[0]}")/../testbed.sh"
tb_begin "platform_$platform"
tb_new_prefix "$platform"

#   platform | dwPlatformId | version | NT's CurrentVersion value | %OS%
cases=(
    "nt|2|5.1.2600|5.1|Windows_NT"
    "98|1|4.10.2222|(none)|%OS%"
)
for row in "${cases[@]}"; do
    IFS='|' read -r name want_id want_version want_nt want_os <<<"$row"
    [ "$name" = "$platform" ] || continue
    out=$(tb_robot osversion) || tb_fail "robot osversion failed"
    tb_expect "platform id" "$want_id" "$(tb_value platform <<<"$out")"
    tb_expect "version" "$want_version" "$(tb_value version <<<"$out")"
    nt_version=$(tb_reg_query 'HKLM\Software\Microsoft\Windows NT\CurrentVersion' CurrentVersion) || nt_version="(none)"
    tb_expect "Windows NT CurrentVersion in the registry" "$want_nt" "$nt_version"
    os=$(tb_wine cmd /c 'echo %OS%' | tr -d '\r')
    tb_expect "%OS%" "$want_os" "$os"
    echo "platform on $platform: dwPlatformId $(tb_value platform <<<"$out"), version $(tb_value version <<<"$out")"
    exit 0
done
tb_fail "no expectations for platform $platform"
