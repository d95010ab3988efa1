/*
 * stale_entry.h -- does an entry of the list of installed software name
 * this uninstall command?  Portable: the caller reads the registry.
 *
 * When the uninstall command finds its log file missing, empty or without
 * its "MS" line, the product's files are most likely gone already (its
 * folder deleted by hand), but the entry stays in the list for ever: its
 * command now ends at once.  The uninstaller then looks for the entry whose
 * "UninstallString" is this very command, to offer taking it off.
 */
#ifndef STALE_ENTRY_H
#define STALE_ENTRY_H

#include "package/core_types.h"

/*
 * 1 when value, an "UninstallString", is the command program " /U:" logPath
 * as the uninstaller registration writes it: the program's path, in double
 * quotes or not, a blank, "/U:" (or "/u:") and the log path, everything to
 * the end.  The paths are compared without regard to ASCII case, as the
 * file system compares them.  The program path is left for the caller to
 * compare when it differs only in form (a short name): *programOut
 * receives the value's program part (programSize bytes) whenever the log
 * path matches, and the result is then 2 when the program part differs
 * from program.  0 for any other value, an older registration without
 * "/U:" included.
 */
int CommandNamesLog(const char *value, const char *program, const char *logPath,
                    char *programOut, size_t programSize);

#endif
