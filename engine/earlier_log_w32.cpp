/*
 * earlier_log_w32.cpp -- read the earlier installation's log through its
 * registration and merge its records into the text to store
 * (uninstall/log_merge.cpp).
 *
 * Choices:
 *  - Only a log file that expands whole and holds its "MS" line is merged,
 *    and so later deleted: a damaged one, or a file that is no log at all
 *    (a registration's value is outside input), stays as it is, and the
 *    run stores its own log alone, as before.  So does a file whose name is
 *    not one the registration gives a log ("Unsu.su", "UnsuNN.su").
 *  - An earlier log that no longer adds up to the sum its registration
 *    stores (LogSumDiffers) is not merged: carried into the new log, which
 *    gets a sum of its own, a changed record would be trusted from then on.
 *    It stays, as a damaged one does.
 *  - When the merged text would not fit the 32,000 bytes the uninstaller
 *    reads, the run stores its own log alone and the earlier log stays:
 *    nothing is lost that was on the disk, the earlier records are only
 *    not carried.
 *  - An earlier log in another folder (the same product installed again
 *    elsewhere) is merged too: the registration names only the new log,
 *    so the earlier one would otherwise have no entry to remove it.
 */
#include "engine/earlier_log_w32.h"

#include "package/script.h"
#include "package/text.h"
#include "uninstall/installed_copy.h"
#include "uninstall/installed_copy_w32.h"
#include "uninstall/log.h"
#include "uninstall/log_merge.h"
#include "uninstall/log_sum_w32.h"
#include "uninstall/removal_plan.h"

static char StoredText[SCRIPT_BUFFER_SIZE];

const char *CarryEarlierLog(const char *uValue, const char *newLogPath, char *earlierLog)
{
    char path[UNINSTALL_STRING_SIZE];
    earlierLog[0] = 0;
    const char *earlier = ReadRegisteredLog(path, sizeof path);
    if (earlier == NULL || !IsUninstallLogName(path) || SameTextIgnoringCase(path, newLogPath) ||
        LogSumDiffers(path, InstalledLogSum))
        return NULL;
    long start = FindLogStart(earlier);   /* found: ReadRegisteredLog checked it */
    if (MergeEarlierLog(SetupScript, LogStart, earlier + start, uValue, StoredText, sizeof StoredText) < 0)
        return NULL;
    if (!CopyText(earlierLog, EARLIER_LOG_PATH_SIZE, path)) {
        earlierLog[0] = 0;
        return NULL;
    }
    return StoredText;
}
