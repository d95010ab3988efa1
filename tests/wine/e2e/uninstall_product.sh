#!/usr/bin/env bash
# uninstall_product.sh nt|98 -- the product's program windows.
#
# A window of class "ZQLUMO" that ignores WM_CLOSE: after 3 s the engine
# shows "UnistalErr2" naming System\Lumo.exe and stops with exit 9; the log
# file and the files of earlier records are gone, later ones and the
# registration stay.  A "ZQLUMOVD" window that closes: it gets WM_CLOSE with
# wParam 69, LumoVD.exe is removed and the uninstall completes.  The
# record's path differs from the System folder's in case only.
set -u
platform=${1:?usage: uninstall_product.sh nt|98}
source "$(dirname "${BASH_SOURCE[0]}")/../testbed.sh"
source "$(dirname "${BASH_SOURCE[0]}")/uninstall_lib.sh"
tb_begin "uninstall_product_$platform"
tb_new_prefix "$platform"
product=$(tb_put "$TESTBED_WIN32/product_window_fixture.exe")
sys='C:\windows\system32'

wait_ready() {
    local n
    for ((n = 0; n < 100; n++)); do grep -q ready "$TB_LOG/$1.out" 2>/dev/null && return 0; sleep 0.1; done
    tb_fail "the $1 fixture did not start"
}

# A window that stays open.
un_install_uninstaller 'C:\P\Unsu.su'
un_put 'C:\P\before.txt' 'C:\P\after.txt' "$sys\\Lumo.exe"
un_make_log 'C:\P\Unsu.su' 'F=C:\P\before.txt' 'F=C:\WINDOWS\SYSTEM32\LUMO.EXE' 'F=C:\P\after.txt'
tb_start lumo "$product" ZQLUMO stay
wait_ready lumo
un_start stuck 'C:\P\Unsu.su'
un_confirm '&Yes'
un_box "window stays open" '1 files are in use:\r\nC:\WINDOWS\SYSTEM32\LUMO.EXE\r\n\r\nClose them and try again.' \
    information "$UN_OK" 1
un_answer "window stays open" OK
un_end stuck 9
un_expect_absent "window stays open" 'C:\P\Unsu.su' 'C:\P\before.txt'
un_expect_present "window stays open" "$sys\\Lumo.exe" 'C:\P\after.txt'
un_expect_key "window stays open" "$UN_KEY"

# A window that closes when asked.
un_put "$sys\\LumoVD.exe"
un_make_log 'C:\P\Unsu.su' 'F=C:\P\after.txt' "F=$sys\\lumovd.exe"
tb_start lumovd "$product" ZQLUMOVD close
wait_ready lumovd
un_start closed 'C:\P\Unsu.su'
un_confirm '&Yes'
un_finish
un_end closed 0
tb_wait lumovd
tb_expect "WM_CLOSE's wParam the window got" 69 "$?"
un_expect_absent "window closed" "$sys\\LumoVD.exe" 'C:\P\after.txt'
un_expect_no_key "window closed" "$UN_KEY"
echo "product windows on $platform: a window left open stops the uninstall, one that closes lets it finish"
