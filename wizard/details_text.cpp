/*
 * details_text.cpp -- the finish page's details list (details_text.h).
 */
#include "wizard/details_text.h"

#include <string.h>

#include "package/text.h"
#include "uninstall/log.h"

const char *DetailKeyOf(char letter)
{
    switch (letter) {
    case 'C': case 'F': case 'Q': case 'S': return "MsgDetail4f";
    case 'D':           return "MsgDetail4d";
    case 'P':           return "MsgDetail4s";
    case 'R':           return "MsgDetail4r";
    case 'X': case 'Y': return "MsgDetail4xy";
    case 'N': case 'n': return "MsgDetail4ntsys";
    case 'V':           return "MsgDetail4v";
    case 'U':           return "MsgDetail4u";
    default:            return NULL;
    }
}

/* End the list with the cut mark: drop whole lines from its end until the
 * mark and its CR LF fit behind the rest. */
static void EndWithCutMark(char *out, size_t outSize)
{
    static const char mark[] = DETAILS_CUT_MARK "\r\n";
    size_t used = strlen(out);
    while (used > 0 && used + sizeof mark > outSize) {
        used -= 2;   /* the CR LF of the last line */
        while (used > 0 && out[used - 1] != '\n')
            used--;
    }
    out[used] = 0;
    AppendText(out, outSize, mark);   /* cut only in a buffer smaller than the mark */
}

int BuildDetailsText(const char *log, const char *title, FormatDetailLine format, void *ctx,
                     char *out, size_t outSize)
{
    char value[LOG_VALUE_SIZE];
    char line[DETAILS_LINE_SIZE];
    char letter;
    if (outSize == 0)
        return 0;
    if (outSize > DETAILS_TEXT_SIZE)
        outSize = DETAILS_TEXT_SIZE;
    out[0] = 0;
    size_t used = 0;
    for (const char *at = NextLogRecord(log, &letter, value, sizeof value); at != NULL;
         at = NextLogRecord(at, &letter, value, sizeof value)) {
        const char *key = DetailKeyOf(letter);
        if (key == NULL)
            continue;
        line[0] = 0;
        format(ctx, key, value, letter == 'U' ? title : "", line, sizeof line);
        line[sizeof line - 1] = 0;   /* a formatter that filled the buffer still ends here */
        size_t length = strlen(line);
        if (used + length + 2 >= outSize) {
            EndWithCutMark(out, outSize);
            return 0;
        }
        memcpy(out + used, line, length);
        memcpy(out + used + length, "\r\n", 3);
        used += length + 2;
    }
    return 1;
}
