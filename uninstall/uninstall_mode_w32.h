/*
 * uninstall_mode_w32.h -- uninstall mode: "/U:" followed by a log file.
 */
#ifndef UNINSTALL_MODE_W32_H
#define UNINSTALL_MODE_W32_H

/* Expand the log file at logPath, ask for confirmation and remove what it
 * records.  Returns the process exit code (startup/exit_codes.h). */
int RunUninstallMode(const char *logPath);

#endif
