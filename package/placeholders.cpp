/*
 * placeholders.cpp -- check a script text's placeholders before formatting.
 */
#include "package/placeholders.h"

#include <string.h>

struct TextArguments { const char *key; const char *args; };

/* Every text the program formats with arguments, and what it passes. */
static const TextArguments ArgumentTable[] = {
    { "MsgCopying3", "ss" },      /* file name, destination folder */
    { "MsgNoSpace", "d" },        /* drive letter, as "%c" */
    { "MsgDetail4d", "ss" },      /* each details line: the record's value, and */
    { "MsgDetail4f", "ss" },      /* a second text, empty but for the U record */
    { "MsgDetail4s", "ss" },
    { "MsgDetail4r", "ss" },
    { "MsgDetail4xy", "ss" },
    { "MsgDetail4ntsys", "ss" },
    { "MsgDetail4v", "ss" },
    { "MsgDetail4u", "ss" },      /* uninstall command, Title */
    { "MsgErrCreateDir", "s" },
    { "MsgErrShortcut", "s" },
    { "MsgErrCopyFile", "s" },
    { "UnistalErr1", "ds" },      /* count, list of paths */
    { "UnistalErr2", "ds" },
    { "UnistalErr3", "s" },
    { "UnistalErr4", "ss" },      /* directory, its listing */
};

const char *ScriptTextArguments(const char *key)
{
    for (const TextArguments &t : ArgumentTable)
        if (strcmp(t.key, key) == 0)
            return t.args;
    return "";
}

int ReadPlaceholders(const char *text, char *out, unsigned size)
{
    unsigned n = 0;
    if (size == 0)
        return 0;
    for (const char *p = text; *p; p++) {
        if (*p != '%')
            continue;
        p++;
        if (*p == '%')
            continue;
        /* wsprintfA takes each flag once, in this order; any other order
         * ends its placeholder at the stray flag, and the letter behind it
         * is plain text, so the arguments after it would shift. */
        if (*p == '-')
            p++;
        if (*p == '#')
            p++;
        if (*p == '0')
            p++;
        while (*p >= '0' && *p <= '9')
            p++;
        if (*p == '.') {
            p++;
            while (*p >= '0' && *p <= '9')
                p++;
        }
        int wide = 0;
        if (*p == 'l')
            wide = 1, p++;
        else if (*p == 'h')
            p++;
        char kind;
        switch (*p) {
        case 'c': case 'd': case 'i': case 'u': case 'x': case 'X':
            kind = 'd';
            break;
        case 's':
            if (wide)
                return 0;
            kind = 's';
            break;
        default:        /* "%S", "%C", "*", an unknown letter, or the end */
            return 0;
        }
        if (n + 1 >= size)
            return 0;
        out[n++] = kind;
    }
    out[n] = 0;
    return 1;
}

int PlaceholdersFit(const char *text, const char *args)
{
    char kinds[64];
    if (!ReadPlaceholders(text, kinds, sizeof kinds))
        return 0;
    size_t n = strlen(kinds);
    return n <= strlen(args) && strncmp(kinds, args, n) == 0;
}
