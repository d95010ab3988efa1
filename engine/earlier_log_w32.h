/*
 * earlier_log_w32.h -- one product, one log: a re-install or an upgrade
 * over a registered installation of the same product stores one log that
 * names everything both installed.
 */
#ifndef EARLIER_LOG_W32_H
#define EARLIER_LOG_W32_H

#include "package/core_types.h"

#define EARLIER_LOG_PATH_SIZE 256   /* the earlier log's path as its registration names it, with the NUL */

/*
 * Call before the registration is written (it reads the earlier one).
 * When the product's registration (the Title's key) names a log other
 * than newLogPath that reads whole, and the records it names that this
 * run did not write fit the buffer with this run's text: returns the text
 * to store (the SetupScript's, the earlier records, then "U=" uValue), and
 * earlierLog (EARLIER_LOG_PATH_SIZE bytes) names the earlier log file,
 * which the caller deletes once the new registration is complete.  Else
 * returns NULL with earlierLog empty: store the SetupScript as it is, and
 * the earlier log, if any, stays.
 */
const char *CarryEarlierLog(const char *uValue, const char *newLogPath, char *earlierLog);

#endif
