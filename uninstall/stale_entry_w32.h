/*
 * stale_entry_w32.h -- offer to take a gone product's entry off the list
 * of installed software (see stale_entry_w32.cpp).
 */
#ifndef STALE_ENTRY_W32_H
#define STALE_ENTRY_W32_H

/*
 * For uninstall mode, when the log file at logPath does not exist, is
 * empty or holds no "MS" line.  Returns the run's exit code: EXIT_DONE when
 * no entry names this command (nothing shown), EXIT_DECLINED after No,
 * EXIT_STALE_ENTRY once the entry is taken off (asked first unless
 * AutoMode), EXIT_DONE_WITH_FAILURES when the system refused to delete it.
 */
int HandleStaleEntry(const char *logPath);

#endif
