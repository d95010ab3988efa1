/*
 * details_text.h -- the finish page's details list: one line per record of
 * the installation log, each formatted from the script text its record
 * letter names.
 *
 * Portable: the formatting itself (a script text used as a wsprintfA
 * format) is passed in, so the Win32 page formats with the script and a
 * test with a stand-in.
 */
#ifndef DETAILS_TEXT_H
#define DETAILS_TEXT_H

#include "package/core_types.h"

#define DETAILS_TEXT_SIZE 10000   /* the whole list and its NUL */
#define DETAILS_LINE_SIZE 512     /* one formatted line and its NUL */
#define DETAILS_CUT_MARK  "..."   /* the last line of a list that had to be cut */

/*
 * The script key that formats a record of this letter: C F Q S
 * "MsgDetail4f", D "MsgDetail4d", P "MsgDetail4s", R "MsgDetail4r", X Y
 * "MsgDetail4xy", N n "MsgDetail4ntsys", V "MsgDetail4v", U "MsgDetail4u";
 * NULL for any other letter (the installer writes none).
 */
const char *DetailKeyOf(char letter);

/* Format key's text with value and second into line (lineSize bytes); the
 * result may be cut to fit. */
typedef void (*FormatDetailLine)(void *ctx, const char *key, const char *value,
                                 const char *second, char *line, size_t lineSize);

/*
 * Build the details text from the log records at log (the SetupScript from
 * LogStart on) into out (outSize bytes, at most DETAILS_TEXT_SIZE matter):
 * for each record in log order, the line its key gives with the record's
 * value and a second text (the title for a U record, empty for the
 * others), then CR LF, the last line too.  A record of a letter without a
 * key is passed over.
 *
 * Nothing is written past either buffer:
 *   - a formatted line is cut to DETAILS_LINE_SIZE - 1 characters;
 *   - when the next line no longer fits, the list stops there, whole lines
 *     only, and ends with the line "..." (lines are dropped from the end
 *     to make room for it), so the user sees that it goes on.
 * Returns 1 when every record is listed, 0 when the list was cut.
 */
int BuildDetailsText(const char *log, const char *title, FormatDetailLine format, void *ctx,
                     char *out, size_t outSize);

#endif
