#!/usr/bin/env bash
# registration_drivers.sh nt|98 -- RegisterDriverService and RestartSystem
# called on their own (registration_fixture.exe).
#
#   - a new driver: ServiceCreated; the service is a boot-start kernel
#     driver in group "Filter" with its image path and display name, and
#     "Tag" = 2 (Wine assigns no tag: the value is the one written after);
#   - the same name again, in other letter case too: ServiceNotCreated;
#   - an existing driver without tag or group: ServiceNotCreated, its
#     start type untouched, "Tag" and "Group" set;
#   - more drivers than one enumeration buffer holds: an existing one is
#     still found (ServiceNotCreated with its values);
#   - a service of that name that is no driver: ServiceNotCreated and no
#     values;
#   - RestartSystem starts the restart (Wine's calls report success).
set -u
platform=${1:?usage: registration_drivers.sh nt|98}
source "$(dirname "${BASH_SOURCE[0]}")/../testbed.sh"
tb_begin "registration_drivers_$platform"
tb_new_prefix "$platform"
fx=$(tb_put "$TESTBED_WIN32/registration_fixture.exe")
services='HKLM\System\CurrentControlSet\Services'

driver() { tb_wine "$fx" driver "$1" "$2" | tr -d '\r'; }
value() { tb_reg_query "$services\\$1" "$2"; }

tb_expect "new driver" "result: 1" "$(driver TestPkt 'C:\windows\system32\drivers\TestPkt.sys')"
for v in 'Type 0x1' 'Start 0x0' 'ErrorControl 0x1' 'Group Filter' 'Tag 0x2' 'DisplayName TestPkt'; do
    tb_expect "new driver: ${v%% *}" "${v#* }" "$(value TestPkt "${v%% *}")"
done
tb_expect "new driver: ImagePath" 'C:\windows\system32\drivers\TestPkt.sys' "$(value TestPkt ImagePath)"
tb_expect "the same driver again" "result: 0" "$(driver TestPkt 'C:\other.sys')"
tb_expect "the same driver in other letter case" "result: 0" "$(driver TESTpkt 'C:\other.sys')"
tb_expect "an existing driver keeps its image" 'C:\windows\system32\drivers\TestPkt.sys' "$(value TestPkt ImagePath)"

tb_wine sc create OldDrv type= kernel start= demand binpath= 'C:\windows\system32\drivers\old.sys' >/dev/null 2>&1 ||
    tb_fail "cannot create OldDrv"
tb_expect "an older driver" "result: 0" "$(driver OldDrv 'C:\new.sys')"
tb_expect "an older driver: Tag" 0x2 "$(value OldDrv Tag)"
tb_expect "an older driver: Group" Filter "$(value OldDrv Group)"
tb_expect "an older driver: start type untouched" 0x3 "$(value OldDrv Start)"

tb_expect "many drivers" "created: 150" "$(tb_wine "$fx" drivers Many 150 | tr -d '\r')"
tb_expect "a driver past the enumeration buffer" "result: 0" "$(driver Many150 'C:\new.sys')"
tb_expect "a driver past the enumeration buffer: Tag" 0x2 "$(value Many150 Tag)"
tb_expect "a driver past the enumeration buffer: Group" Filter "$(value Many150 Group)"

tb_expect "a plain service" "created: 1" "$(tb_wine "$fx" service PlainSvc | tr -d '\r')"
tb_expect "a service that is no driver" "result: 0" "$(driver PlainSvc 'C:\new.sys')"
value PlainSvc Tag >/dev/null && tb_fail "a service that is no driver got a Tag"
value PlainSvc Group >/dev/null && tb_fail "a service that is no driver got a Group"

tb_expect "restart" "result: 1" "$(tb_wine "$fx" restart | tr -d '\r')"
echo "drivers on $platform: created, found again (any case, past the buffer), no-driver refused; restart started"
