/*
 * exit_codes.h -- the process exit codes of setup.exe.
 *
 * 0 means the run did what was asked.  Every other outcome has a code of its
 * own, so a script that starts an unattended install or an uninstall can
 * tell what happened.  The codes of failures stay below 256.  3010 is the
 * code deployment tools read as "done, restart required" (Windows
 * Installer's); on Linux only the low byte of a Wine process's code is
 * seen (194), so a test reads it through a Win32 parent that prints the
 * whole code (the command interpreter's ERRORLEVEL).  The table is also in
 * the README and the packager's guide.
 */
#ifndef EXIT_CODES_H
#define EXIT_CODES_H

#define EXIT_DONE            0   /* installed, or uninstalled; also a log file that cannot be read (silent end) */
#define EXIT_INVALID_PACKAGE 2   /* the invalid-package message was shown */
#define EXIT_ALREADY_RUNNING 3   /* another installer's wizard was open, or another run of the same product held its lock; it was brought forward */
#define EXIT_HANDED_OVER     4   /* a newer package on drive A was started instead */
#define EXIT_DECLINED        5   /* the user said No or cancelled before anything changed */
#define EXIT_REFUSED         6   /* a precondition refused the installation */
#define EXIT_ROLLED_BACK     7   /* the installation failed or was cancelled and was undone */
#define EXIT_FILES_MISSING   8   /* uninstall: files the log names are missing, and the user stopped */
#define EXIT_FILES_IN_USE    9   /* uninstall: files are in use (or a product window stayed open); nothing more removed */
#define EXIT_BAD_COMMAND     10  /* the command line could not be used (a log path too long for its buffer) */
#define EXIT_DONE_WITH_FAILURES 11 /* installed, but a failure was reported and passed over (a folder, a shortcut, a registry value, the driver, the uninstaller registration) */
#define EXIT_LOG_DAMAGED     12  /* uninstall: the log file did not expand to its end, or differs from its registration's sum; the user was told, nothing was removed */
#define EXIT_LEFT_IN_PLACE   13  /* cancelled or failed after copying began, and what was installed stays ("Uninstaller" off, or the roll-back stopped) */
#define EXIT_NO_WIZARD       14  /* the wizard could not be shown; nothing was changed */
#define EXIT_NO_SYSTEM_DLL   15  /* a system DLL could not be loaded from the System folder; the invalid-package message was shown, nothing was changed */
#define EXIT_STALE_ENTRY     16  /* uninstall: the log is missing, empty or holds no log, and the list's entry that names this command was taken off */
#define EXIT_RESTART_REQUIRED 3010 /* done, but a restart is needed to finish (a file in use replaced or deleted at restart, a driver); 11 stands when a failure was also passed over */

#endif
