/*
 * uninstall_mode_w32.cpp -- uninstall mode (not written yet: ends at once).
 */
#include "uninstall/uninstall_mode_w32.h"

#include "startup/exit_codes.h"

int RunUninstallMode(const char *)
{
    return EXIT_DONE;
}
