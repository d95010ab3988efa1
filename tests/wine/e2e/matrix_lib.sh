# matrix_lib.sh -- shared steps of the scenario matrix (matrix_*.sh).
# shellcheck shell=bash
#
# Sourced after testbed.sh and wizard_lib.sh (whose wz_ helpers drive the
# wizard; the matrix product's title replaces the wizard tests' own).  One
# product, "Matrix Product", packed with supack build in a few variants:
# files in the target folder, a subfolder, the Windows folder, a
# version-compared system file (C), the system file of each platform (S on
# 98, Q on NT), a shortcut, the registry values and the driver of each
# platform, and the uninstaller.
#
#   mx_begin NAME PLATFORM      tb_begin, then a fresh prefix of PLATFORM
#   mx_package NAME [LINE...]   build $TB_LOG/packages/NAME.exe (lines first
#                               win), put it in C:\Install with the fixed
#                               package time MX_PACKAGE_TIME; print its path
#   mx_big_file BYTES           give the product's large file that size
#   mx_snapshot NAME            the prefix's drive C (paths, file sizes and
#                               times) and the product's registry keys
#   mx_expect_snapshot WHAT NAME [PATTERN...]   the prefix equals snapshot
#                               NAME but for lines matching a PATTERN (ERE)
#   mx_expect_installed WHAT    every file, time, value and record of a
#                               complete installation (MX_VERSION: 1 or 2)
#   mx_log_records WINPATH      the records of a stored log, one a line
#   mx_hand_install             click through the wizard to the finish page
#   mx_restart_session          end the prefix's session and start a new one
#   mx_hold NAME WINPATH / mx_release NAME   a program holding a file open

MX_TITLE='Matrix Product'
WZ_TITLE=$MX_TITLE
WZ_CAPTION="$MX_TITLE Setup"
MX_TARGET='C:\Program Files\Matrix Product'
MX_SYS='C:\windows\system32'
MX_WIN='C:\windows'
MX_UNSU='C:\windows\Unsu.exe'
MX_UNINSTALL_KEY='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\MatrixProduct'
MX_PACKAGE_TIME='2003-04-05 06:07:08 UTC'
MX_DRIVER=mxdrv
MX_VXD=MXVXD
MX_VERSION=${MX_VERSION:-1}
MX_SRC=   # the product's source files, $TB_LOG/packages/src: set by mx_begin
# The registry keys a snapshot holds: every key the product writes or
# removes, and the list of pending renames.
MX_REG_KEYS=(
    'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
    'HKCU\Software\MatrixProduct'
    'HKCR\.mxd'
    'HKCR\MatrixProduct.Document'
    "HKLM\\System\\CurrentControlSet\\Services\\$MX_DRIVER"
    'HKLM\System\CurrentControlSet\Services\Vxd'
)
# The driver service in a snapshot: its key and values.  A plain uninstall
# keeps it; a full removal and a roll-back delete it.
MX_KEPT_SERVICE=("^\\[HKLM.System.CurrentControlSet.Services.$MX_DRIVER\\] absent"
    "^\\[HKEY_LOCAL_MACHINE.System.CurrentControlSet.Services.$MX_DRIVER\\]"
    '^"(DisplayName|ErrorControl|Group|ImagePath|ObjectName|PreshutdownTimeout|Start|Tag|Type)"=')
MX_RENAMES_KEY='HKLM\System\CurrentControlSet\Control\Session Manager'

# Start a matrix test: mx_begin NAME PLATFORM (the test bed's tb_begin and a fresh prefix).
mx_begin() {
    tb_begin "$1"
    MX_SRC=$TB_LOG/packages/src
    tb_new_prefix "$2"
}

mx_programs() {
    if [ "$TB_PLATFORM" = 98 ]; then
        printf '%s\n' "C:\\users\\$(id -un)\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs"
    else
        printf '%s\n' 'C:\ProgramData\Microsoft\Windows\Start Menu\Programs'
    fi
}
mx_is_nt() { [ "$TB_PLATFORM" != 98 ]; }

# The product's source files: version MX_VERSION of each (the C item's DLL
# is version 1.0.0.0 in the first, 1.2.3.4 in the second).
mx_sources() {
    local v=$MX_VERSION dll
    mkdir -p "$MX_SRC/T/Docs" "$MX_SRC/T/Data" "$MX_SRC/W" "$MX_SRC/C" "$MX_SRC/S" "$MX_SRC/Q/DRIVERS"
    printf 'Matrix Product program, version %s\r\n' "$v" >"$MX_SRC/T/Prog.exe"
    printf 'Read me: version %s of the matrix product.\r\n' "$v" >"$MX_SRC/T/Docs/ReadMe.txt"
    printf '[Matrix]\r\nVersion=%s\r\n' "$v" >"$MX_SRC/W/MxProd.ini"
    printf 'static VxD %s\r\n' "$v" >"$MX_SRC/S/MXVXD.VXD"
    printf 'kernel driver %s\r\n' "$v" >"$MX_SRC/Q/DRIVERS/mxdrv.sys"
    if [ "$v" = 1 ]; then dll=ver1000.dll; else dll=ver1234.dll; fi
    cp "$TESTBED_WIN32/engine/$dll" "$MX_SRC/C/MxHelp.dll" || tb_fail "no $dll; build first (make build)"
    [ -f "$MX_SRC/T/Data/Large.bin" ] || mx_big_file 65536
}

# Random bytes: they do not compress, so the package is quick to build and
# the copy takes as long as their size.
mx_big_file() {
    mkdir -p "$MX_SRC/T/Data"
    head -c "$1" /dev/urandom >"$MX_SRC/T/Data/Large.bin"
}

# The script lines of the product; the test's own lines go first and win.
mx_script_lines() {
    printf '%s\n' \
        'DirTarget = Matrix Product' \
        'NeededSpace =' \
        'FileDateTime = DEFAULT' \
        'Uninstaller = Y' \
        'Registry = MatrixProduct' \
        'RegistryX = .mxd' \
        'RegistryY = MatrixProduct.Document' \
        "RegistryNTSys = $MX_DRIVER" \
        "RegistryFsd = $MX_VXD" \
        'UninstallConfirm = Remove \b and all of its parts?' \
        'UnistallFinish = \b has been removed.' \
        'UnistalErr1 = %d files are missing:\n%s' \
        'UnistalErr2 = %d files are in use:\n%s' \
        'UnistalErr3 = Cannot delete %s' \
        'UnistalErr4 = The folder %s holds other files:\n%s' \
        'Item01 = T|Prog.exe' \
        'Item02 = T|Docs\ReadMe.txt' \
        'Item03 = W|MxProd.ini' \
        'Item04 = C|MxHelp.dll' \
        'Item05 = S|MXVXD.VXD' \
        'Item06 = Q|DRIVERS\mxdrv.sys' \
        'Item07 = P|Matrix Product\Matrix.lnk, T|Prog.exe' \
        'Item08 = T|Data\Large.bin'
}

mx_package() {
    local name=$1 line win
    shift
    mx_sources
    local -a lines=("$@")
    while IFS= read -r line; do lines+=("$line"); done < <(mx_script_lines)
    win=$(wz_package "$name" "${lines[@]}") || return 1
    touch -d "$MX_PACKAGE_TIME" "$TB_LOG/packages/$name.exe" "$(tb_unix_path "$win")"
    printf '%s\n' "$win"
}

# ---------------------------------------------------------------- snapshots

# Paths under drive C that are the test bed's or Wine's own, never the product's.
MX_SNAPSHOT_SKIP=(./testbed ./Install ./windows/Temp ./users/*/Temp ./users/*/AppData/Local/Temp)

mx_snapshot() {
    local name=$1 key out=$TB_LOG/snapshot-$1 prune=() p
    for p in "${MX_SNAPSHOT_SKIP[@]}"; do prune+=(-path "$p" -prune -o); done
    (cd "$WINEPREFIX/drive_c" && find . "${prune[@]}" \( -type d -printf 'dir %p\n' \) -o \
        -printf 'file %p %s %TY-%Tm-%Td %TH:%TM:%TS\n') | LC_ALL=C sort >"$out.files"
    : >"$out.reg"
    for key in "${MX_REG_KEYS[@]}"; do
        rm -f "$(tb_unix_path 'C:\testbed\snapshot.reg')"
        if tb_wine reg export "$key" 'C:\testbed\snapshot.reg' /y >/dev/null 2>&1; then
            iconv -f UTF-16LE -t UTF-8 "$(tb_unix_path 'C:\testbed\snapshot.reg')" | tr -d '\r\357\273\277' |
                grep -v -e '^Windows Registry Editor' -e '^$' >>"$out.reg"
        else
            echo "[$key] absent" >>"$out.reg"
        fi
    done
    printf 'PendingFileRenameOperations=%s\n' "$(tb_reg_query "$MX_RENAMES_KEY" PendingFileRenameOperations)" >>"$out.reg"
}

# Compare the prefix with snapshot NAME; lines (of either side) matching a
# PATTERN are what the scenario allows to differ.
mx_expect_snapshot() {
    local what=$1 name=$2 filter=(cat) d
    shift 2
    [ $# -gt 0 ] && filter=(grep -Ev -e "$(IFS='|'; echo "$*")")
    mx_snapshot "$name.after"
    for d in files reg; do
        if ! diff <("${filter[@]}" <"$TB_LOG/snapshot-$name.$d") <("${filter[@]}" <"$TB_LOG/snapshot-$name.after.$d") \
            >"$TB_LOG/snapshot-$name.$d.diff"; then
            sed 's/^/  /' "$TB_LOG/snapshot-$name.$d.diff" | head -40 >&2
            tb_fail "$what: the system is not as before ($d differ, see above)"
        fi
    done
}

# ---------------------------------------------------------------- checks

mx_log_records() {
    local unix plain
    unix=$(en_unix_path "$1") || return 1
    [ -f "$unix" ] || tb_fail "no log file $1"
    plain=$TB_LOG/log.$RANDOM.txt
    "$WZ_SUPACK" explode "$unix" "$plain" >/dev/null || tb_fail "the log file $1 does not expand"
    tr -d '\r' <"$plain" | sed -n '/^MS$/,$p' | sed 1d
}

# The records of a complete installation, in the order the sequence makes
# its changes; MX_NEW_DIRS names the folders this installation makes
# (default: all of them).
mx_expected_records() {
    local programs log=${1:-$MX_TARGET\\Unsu.su}
    programs=$(mx_programs)
    local dirs=" ${MX_NEW_DIRS-target docs programs data} "
    [[ $dirs == *' target '* ]] && echo "D=$MX_TARGET"
    echo "F=$MX_TARGET\\Prog.exe"
    [[ $dirs == *' docs '* ]] && echo "D=$MX_TARGET\\Docs"
    echo "F=$MX_TARGET\\Docs\\ReadMe.txt"
    echo "F=$MX_WIN\\MxProd.ini"
    [ -z "${MX_C_KEPT:-}" ] && echo "C=$MX_SYS\\MxHelp.dll"
    if mx_is_nt; then echo "Q=$MX_SYS\\DRIVERS\\mxdrv.sys"; else echo "S=$MX_SYS\\MXVXD.VXD"; fi
    [[ $dirs == *' programs '* ]] && echo "D=$programs\\Matrix Product"
    echo "P=$programs\\Matrix Product\\Matrix.lnk"
    [[ $dirs == *' data '* ]] && echo "D=$MX_TARGET\\Data"
    echo "F=$MX_TARGET\\Data\\Large.bin"
    echo 'R=MatrixProduct'
    echo 'X=.mxd'
    echo 'Y=MatrixProduct.Document'
    if mx_is_nt; then echo "${MX_DRIVER_LETTER:-N}=$MX_DRIVER"; else echo "V=$MX_VXD"; fi
    # An upgrade's log carries the earlier log's records it did not write.
    [ -n "${MX_CARRIED:-}" ] && printf '%s\n' "$MX_CARRIED"
    echo "U=$MX_UNSU /U:$log"
}

# Every file in place with its bytes and the package's time, the shortcut,
# the registry values, the driver, the uninstaller and its log.
mx_expect_installed() {
    local what=$1 log=${2:-$MX_TARGET\\Unsu.su} time programs row win src
    time=$(date -d "$MX_PACKAGE_TIME" +%s)
    programs=$(mx_programs)
    local -a rows=(
        "$MX_TARGET\\Prog.exe|T/Prog.exe"
        "$MX_TARGET\\Docs\\ReadMe.txt|T/Docs/ReadMe.txt"
        "$MX_TARGET\\Data\\Large.bin|T/Data/Large.bin"
        "$MX_WIN\\MxProd.ini|W/MxProd.ini"
        "$MX_SYS\\MxHelp.dll|C/MxHelp.dll"
    )
    if mx_is_nt; then
        rows+=("$MX_SYS\\DRIVERS\\mxdrv.sys|Q/DRIVERS/mxdrv.sys")
        en_absent "$what: the 98 system file on NT" "$MX_SYS\\MXVXD.VXD"
    else
        rows+=("$MX_SYS\\MXVXD.VXD|S/MXVXD.VXD")
        en_absent "$what: the NT system file on 98" "$MX_SYS\\DRIVERS\\mxdrv.sys"
    fi
    for row in "${rows[@]}"; do
        IFS='|' read -r win src <<<"$row"
        en_same_file "$what" "$win" "$MX_SRC/$src"
        en_time_is "$what" "$win" "$time"
    done
    local link
    link=$(en_unix_path "$programs\\Matrix Product\\Matrix.lnk")
    [ -f "$link" ] || tb_fail "$what: the shortcut was not saved"
    grep -aqF "$MX_TARGET\\Prog.exe" "$link" || tb_fail "$what: the shortcut does not point at Prog.exe"
    tb_expect "$what: Path value" "$MX_TARGET\\" "$(tb_reg_query 'HKCU\Software\MatrixProduct' Path)"
    if mx_is_nt; then
        local service="HKLM\\System\\CurrentControlSet\\Services\\$MX_DRIVER"
        tb_expect "$what: driver type (kernel)" 0x1 "$(tb_reg_query "$service" Type)"
        tb_expect "$what: driver start (boot)" 0x0 "$(tb_reg_query "$service" Start)"
        tb_expect "$what: driver Tag" 0x2 "$(tb_reg_query "$service" Tag)"
        tb_expect "$what: driver Group" Filter "$(tb_reg_query "$service" Group)"
    else
        tb_expect "$what: StaticVxd" "$MX_VXD.vxd" \
            "$(tb_reg_query "HKLM\\System\\CurrentControlSet\\Services\\Vxd\\$MX_VXD" StaticVxd)"
    fi
    tb_expect "$what: DisplayName" "$MX_TITLE" "$(tb_reg_query "$MX_UNINSTALL_KEY" DisplayName)"
    tb_expect "$what: UninstallString" "$MX_UNSU /U:$log" "$(tb_reg_query "$MX_UNINSTALL_KEY" UninstallString)"
    en_time_is "$what: the uninstaller" "$MX_UNSU" "$time"
    en_time_is "$what: the log file" "$log" "$time"
    tb_expect "$what: the log's records" "$(mx_expected_records "$log")" "$(mx_log_records "$log")"
}

# ---------------------------------------------------------------- driving

# What a restart does to the prefix: the session ends (wineserver -k stops
# every program of it) and the next one starts; its first program runs
# wineboot, which carries out the renames and deletions left for the restart.
mx_restart_session() {
    tb_stop_prefix || tb_fail "the session did not end cleanly"
    (cd "$TB_PREFIX/drive_c" && wineserver -p) || tb_fail "wineserver -p failed in $TB_PREFIX"
    TB_PREFIX_UP=1
    tb_robot osversion >/dev/null || tb_fail "no program runs in the new session"
}

mx_next() {
    wz_expect_enabled "$1: Next" "$WZ_NEXT" 1
    wz_robot click "#$WZ_NEXT" >/dev/null || tb_fail "cannot press Next on the $1"
}

# From the start of the run to the finish page by hand.
mx_hand_install() {
    wz_wait_page "$WZ_EXPLANATION"
    mx_next "welcome page"
    wz_wait_page "$WZ_FOLDER"
    mx_next "directory page"
    wz_wait_page "$WZ_PERCENT"
    mx_next "copy page (when done)"
    wz_wait_page "$WZ_DETAILS_BUTTON"
}

# Press Finish (no restart due) and wait for the end: mx_finish NAME CODE
mx_finish() {
    wz_expect_enabled "finish page: Finish" "$WZ_FINISH" 1
    wz_robot click "#$WZ_FINISH" >/dev/null || tb_fail "cannot press Finish"
    wz_gone
    tb_wait "$1"
    tb_expect "$1: exit code" "$2" "$?"
}

# The uninstaller as the registration names it: mx_uninstall_start NAME
mx_uninstall_start() {
    local command
    command=$(tb_reg_query "$MX_UNINSTALL_KEY" UninstallString) || tb_fail "no UninstallString"
    tb_start "$1" cmd /c "$command"
}

# A message box of the uninstaller (caption "UninstallTitle"): read and check it.
mx_uninstall_box() {
    UN_CAPTION="Remove $MX_TITLE" un_box "$@"
}
mx_uninstall_answer() {
    UN_CAPTION="Remove $MX_TITLE" un_answer "$@"
}

# A program holding a file open: mx_hold NAME WINPATH, then mx_release NAME.
# mx_hold waits (up to 60 s: a busy machine starts programs slowly) until the
# fixture says it holds the file.  The output of an earlier holder of that
# name goes first: the new one's is written only once its shell has started,
# and the old "holding" would be read before that.
mx_hold() {
    local n
    rm -f "$TB_LOG/$1.out"
    tb_start "$1" "$(tb_put "$TESTBED_WIN32/hold_file_fixture.exe")" "$2" 'C:\testbed\release'
    for ((n = 0; n < 600; n++)); do grep -q holding "$TB_LOG/$1.out" 2>/dev/null && break; sleep 0.1; done
    grep -q holding "$TB_LOG/$1.out" || tb_fail "the fixture does not hold $2"
}
mx_release() {
    un_put 'C:\testbed\release'
    tb_wait "$1"
    tb_expect "the fixture released its file" 0 "$?"
    rm -f "$(tb_unix_path 'C:\testbed\release')"
}
