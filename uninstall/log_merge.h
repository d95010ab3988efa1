/*
 * log_merge.h -- one product, one log: the text stored by a re-install or
 * an upgrade over a registered installation of the same product.
 *
 * The registration names one log.  Stored alone, the new log would leave
 * what only the earlier log names (its files, and the folders it made: the
 * new run finds them existing and logs no D record for them) with no
 * entry left to remove them.  So the earlier log's records that this run
 * did not write are carried into the stored text, behind this run's own
 * records and before the U record, which stays last.  The in-memory log
 * (the finish page's list, a roll-back) keeps only this run's records.
 */
#ifndef LOG_MERGE_H
#define LOG_MERGE_H

#include "package/core_types.h"

/*
 * Write into out (outSize bytes) the text to store: text (the script, the
 * "MS" line and this run's records from text + logStart; a U record that
 * ends it is left out), then each complete record of the earlier log from
 * earlierRecords (the byte after its "MS" line) that is not a U record,
 * has its "=" (every writer writes one: a line without it is no record to
 * carry), whose value fits a reader's 511 characters, and that names nothing a
 * record before it in out names, then "U=" uValue CR LF.  Two records name
 * the same thing when their values are the same text without regard to
 * ASCII case (paths and registry names are compared so) and their letters
 * are of one kind: F, P, C, S and Q all name a file (this run's letter for
 * it wins: a file it now keeps as C is not carried back as F), N and n a
 * driver service, every other letter only itself.  Returns the length of
 * out, or -1 when it does not fit (out is then empty).
 */
long MergeEarlierLog(const char *text, size_t logStart, const char *earlierRecords,
                     const char *uValue, char *out, size_t outSize);

/* 1 when the file name in path (behind its last backslash) is one the
 * uninstaller registration gives a log: "Unsu.su", or "Unsu" two digits
 * ".su", in any case of letters. */
int IsUninstallLogName(const char *path);

#endif
