/*
 * wininit_text.cpp -- add a delete and a rename to WININIT.INI's text.
 *
 * The text is outside input (whatever the system or another program left
 * in the file), so it is read as bytes with its length: a NUL, a line
 * without its break or a line of any length is passed along unchanged.
 */
#include "engine/wininit_text.h"

#include <string.h>

#define RENAME_SECTION "rename"

/* One line of the text: [start, end) without its line break, next the
 * first byte of the line after it. */
typedef struct {
    size_t start, end, next;
} Line;

static char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c;
}

static int IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

static void ReadLine(const char *text, size_t length, size_t at, Line *line)
{
    line->start = at;
    while (at < length && text[at] != '\n')
        at++;
    line->next = at < length ? at + 1 : at;
    if (at > line->start && text[at - 1] == '\r')
        at--;
    line->end = at;
}

/* The line without the blanks around it. */
static void Trim(const char *text, const Line *line, size_t *from, size_t *to)
{
    *from = line->start;
    *to = line->end;
    while (*from < *to && IsBlank(text[*from]))
        (*from)++;
    while (*to > *from && IsBlank(text[*to - 1]))
        (*to)--;
}

/* The bytes [from, to) equal the two texts one after the other, letter
 * case aside. */
static int SameIgnoringCase(const char *text, size_t from, size_t to, const char *a, const char *b)
{
    size_t la = strlen(a), lb = strlen(b);
    if (to - from != la + lb)
        return 0;
    for (size_t i = 0; i < la; i++)
        if (Lower(text[from + i]) != Lower(a[i]))
            return 0;
    for (size_t i = 0; i < lb; i++)
        if (Lower(text[from + la + i]) != Lower(b[i]))
            return 0;
    return 1;
}

/* 1 when the line opens a section; *isRename tells whether it is
 * "[Rename]" (blanks inside the brackets allowed). */
static int IsSectionLine(const char *text, const Line *line, int *isRename)
{
    size_t from, to;
    Trim(text, line, &from, &to);
    *isRename = 0;
    if (from == to || text[from] != '[')
        return 0;
    size_t close = from + 1;
    while (close < to && text[close] != ']')
        close++;
    size_t nameFrom = from + 1, nameTo = close;
    while (nameFrom < nameTo && IsBlank(text[nameFrom]))
        nameFrom++;
    while (nameTo > nameFrom && IsBlank(text[nameTo - 1]))
        nameTo--;
    *isRename = close < to && SameIgnoringCase(text, nameFrom, nameTo, RENAME_SECTION, "");
    return 1;
}

/* The pair of lines already stands in the section [from, to). */
static int HoldsPair(const char *text, size_t from, size_t to, const char *destination,
                     const char *temporary)
{
    Line line, after;
    size_t a, b, c, d;
    for (size_t at = from; at < to; at = line.next) {
        ReadLine(text, to, at, &line);
        if (line.next == at)
            break;
        Trim(text, &line, &a, &b);
        if (!SameIgnoringCase(text, a, b, "NUL=", destination) || line.next >= to)
            continue;
        ReadLine(text, to, line.next, &after);
        Trim(text, &after, &c, &d);
        size_t dl = strlen(destination);
        if (d - c == dl + 1 + strlen(temporary) && SameIgnoringCase(text, c, c + dl, destination, "") &&
            text[c + dl] == '=' && SameIgnoringCase(text, c + dl + 1, d, temporary, ""))
            return 1;
    }
    return 0;
}

/* Append n bytes to out at *used; 0 when they do not fit with a NUL. */
static int Put(char *out, size_t size, size_t *used, const char *bytes, size_t n)
{
    if (size == 0 || n > size - 1 - *used)
        return 0;
    memcpy(out + *used, bytes, n);
    *used += n;
    return 1;
}

static int PutText(char *out, size_t size, size_t *used, const char *text)
{
    return Put(out, size, used, text, strlen(text));
}

long AddWininitRename(const char *text, size_t length, const char *destination,
                      const char *temporary, char *out, size_t size)
{
    size_t sectionStart = length, insert = length, used = 0;
    int found = 0, isRename;
    Line line;
    for (size_t at = 0; at < length; at = line.next) {
        ReadLine(text, length, at, &line);
        if (!IsSectionLine(text, &line, &isRename))
            continue;
        if (found) {
            insert = line.start;   /* the next section ends the first "[Rename]" */
            break;
        }
        if (isRename) {
            found = 1;
            sectionStart = line.next;
        }
    }
    if (found && HoldsPair(text, sectionStart, insert, destination, temporary)) {
        if (!Put(out, size, &used, text, length))
            goto cut;
        out[used] = 0;
        return (long)used;
    }
    if (!Put(out, size, &used, text, insert))
        goto cut;
    if (insert > 0 && text[insert - 1] != '\n' && !PutText(out, size, &used, "\r\n"))
        goto cut;
    if (!found && !PutText(out, size, &used, "[Rename]\r\n"))
        goto cut;
    if (!PutText(out, size, &used, "NUL=") || !PutText(out, size, &used, destination) ||
        !PutText(out, size, &used, "\r\n") || !PutText(out, size, &used, destination) ||
        !PutText(out, size, &used, "=") || !PutText(out, size, &used, temporary) ||
        !PutText(out, size, &used, "\r\n"))
        goto cut;
    if (!Put(out, size, &used, text + insert, length - insert))
        goto cut;
    out[used] = 0;
    return (long)used;
cut:
    if (size != 0)
        out[0] = 0;
    return -1;
}
