/*
 * log_sum_w32.h -- does the stored log still add up to the sum its
 * registration holds?
 */
#ifndef LOG_SUM_W32_H
#define LOG_SUM_W32_H

/*
 * Look through the system's list of installed software (every subkey of
 * HKLM "...\CurrentVersion\Uninstall") for the registrations whose
 * "UninstallString" names logPath as its log (the text after "/U:", letter
 * case aside) and that hold a sum (LOG_SUM_VALUE).  Returns 1 when there
 * is such a registration and the sum of none of them is fileSum (the
 * file's sum, empty when the file could not be read whole): the log was
 * changed after its installer stored it.  Returns 0 when one of them
 * matches, or when no registration names the log with a sum: a log of an
 * installation made before sums were stored, another tool's, or one
 * started by hand whose registration is gone reads as before.
 *
 * The registration is found by the command that started this run, not by
 * the log's own Title: a changed log could name another key.
 */
int LogSumDiffers(const char *logPath, const char *fileSum);

#endif
