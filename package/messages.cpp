/*
 * messages.cpp -- the rule that decides whether a script text is formatted.
 */
#include "package/messages.h"

#include "package/placeholders.h"

int ScriptTextFormatted(const char *key, const char *text)
{
    const char *expected = ScriptTextArguments(key);
    return expected[0] != 0 && PlaceholdersFit(text, expected);
}
