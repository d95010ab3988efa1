/*
 * stale_entry.cpp -- match a registered uninstall command against the one
 * this process was started with.
 */
#include "uninstall/stale_entry.h"

#include <string.h>

#include "package/text.h"
#include "uninstall/removal_plan.h"

/* Where " /U:" (or " /u:") first stands in text, or NULL. */
static const char *FindUninstallSwitch(const char *text)
{
    for (const char *p = strchr(text, ' '); p != NULL; p = strchr(p + 1, ' '))
        if (p[1] == '/' && (p[2] == 'U' || p[2] == 'u') && p[3] == ':')
            return p;
    return NULL;
}

int CommandNamesLog(const char *value, const char *program, const char *logPath,
                    char *programOut, size_t programSize)
{
    const char *start = value;
    const char *end;
    if (programSize == 0)
        return 0;
    programOut[0] = 0;
    if (*value == '"') {
        start = value + 1;
        end = strchr(start, '"');
        if (end == NULL || FindUninstallSwitch(end + 1) != end + 1)
            return 0;
    } else {
        end = FindUninstallSwitch(value);
        if (end == NULL)
            return 0;
    }
    const char *log = FindUninstallSwitch(end) + 4;   /* behind " /U:" */
    if (*log == 0 || !SameTextIgnoringCase(log, logPath))
        return 0;
    size_t length = (size_t)(end - start);
    if (length == 0 || length >= programSize)
        return 0;   /* no program, or one longer than any path: nothing to compare */
    memcpy(programOut, start, length);
    programOut[length] = 0;
    return SameTextIgnoringCase(programOut, program) ? 1 : 2;
}
