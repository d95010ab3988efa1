/*
 * script.cpp -- key lookup in the setup script, with its escapes.
 *
 * Lookups always search the whole text from its first byte, so the script's
 * own lines, which stand before the "MS" line, are found before any log
 * record.  Keys compare case-sensitively and by prefix.
 */
#include "package/script.h"

#include <string.h>

#include "package/text.h"

char SetupScript[SCRIPT_BUFFER_SIZE];
char Title[TITLE_TEXT_SIZE];

/* The first line of text that begins with key, or NULL. */
static const char *FindKeyLine(const char *text, const char *key, size_t keyLength)
{
    const char *line = text;
    for (;;) {
        if (strncmp(line, key, keyLength) == 0)
            return line;
        const char *lf = strchr(line, '\n');
        if (lf == NULL)
            return NULL;
        line = lf + 1;
    }
}

/*
 * Cut the value out of its line into work (VALUE_WORK_SIZE bytes): skip the
 * separator run of blanks, tabs and "=", stop at ";" (a comment), CR or the
 * end of the text, then drop trailing blanks and tabs.  A line ended by a
 * lone LF runs on into the next line: only CR ends a value.
 * Returns 0 when the value was longer than the work buffer and was cut.
 */
static int CutValue(const char *from, char *work)
{
    while (*from == ' ' || *from == '\t' || *from == '=')
        from++;
    size_t n = 0;
    int whole = 1;
    while (from[n] != 0 && from[n] != ';' && from[n] != '\r') {
        if (n == VALUE_WORK_SIZE - 1) {
            whole = 0;
            break;
        }
        work[n] = from[n];
        n++;
    }
    while (n > 0 && (work[n - 1] == ' ' || work[n - 1] == '\t'))
        n--;
    work[n] = 0;
    return whole;
}

/* Expand the escapes of value into out; returns 0 when out was too small. */
static int ExpandEscapes(const char *value, const char *title, char *out, size_t outSize)
{
    if (outSize == 0)
        return 0;
    size_t used = 0;
    out[0] = 0;
    for (const char *p = value; *p; p++) {
        const char *piece;
        char pair[3] = { 0, 0, 0 };
        if (p[0] == '\\' && p[1] == 'b') {
            piece = title;
            p++;
        } else if (p[0] == '\\' && p[1] == 'n') {
            piece = "\r\n";
            p++;
        } else if (p[0] == '\\' && p[1] != 0) {
            pair[0] = p[0];
            pair[1] = p[1];
            piece = pair;
            p++;
        } else {
            pair[0] = p[0];   /* an ordinary character, or a lone trailing backslash */
            piece = pair;
        }
        if (!CopyText(out + used, outSize - used, piece))
            return 0;
        used += strlen(out + used);
    }
    return 1;
}

int LookupKeyInText(const char *text, const char *title, const char *key,
                    char *out, size_t outSize)
{
    if (outSize == 0)
        return 0;
    size_t keyLength = strlen(key);
    const char *line = FindKeyLine(text, key, keyLength);
    if (line == NULL) {
        out[0] = 0;
        int whole = AppendText(out, outSize, "<");
        whole &= AppendText(out, outSize, key);
        whole &= AppendText(out, outSize, ">");
        return whole;
    }
    static char work[VALUE_WORK_SIZE];
    int whole = CutValue(line + keyLength, work);
    return ExpandEscapes(work, title, out, outSize) && whole;
}

int LookupScriptKey(const char *key, char *out, size_t outSize)
{
    const char *title = strcmp(key, "Title") == 0 ? "" : Title;
    return LookupKeyInText(SetupScript, title, key, out, outSize);
}
