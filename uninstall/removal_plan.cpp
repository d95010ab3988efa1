/*
 * removal_plan.cpp -- the uninstall engine's decisions over texts.
 */
#include "uninstall/removal_plan.h"

#include <string.h>

#include "package/text.h"
#include "uninstall/log.h"

static char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c;
}

int SameTextIgnoringCase(const char *a, const char *b)
{
    for (; *a && *b; a++, b++)
        if (LowerAscii(*a) != LowerAscii(*b))
            return 0;
    // The loop stops at the first NUL in either text, so this is true only when both end together:
    // "abc" and "abcd" differ.
    return *a == *b;
}

/* Fill one key: root, prefix, value, suffix.  A name that does not fit is
 * not used: deleting a cut name would delete some other key. */
static int SetKey(RecordKey *key, int root, const char *prefix, const char *value,
                  const char *suffix)
{
    key->root = root;
    key->name[0] = 0;
    return AppendText(key->name, KEY_NAME_SIZE, prefix) &&
           AppendText(key->name, KEY_NAME_SIZE, value) &&
           AppendText(key->name, KEY_NAME_SIZE, suffix);
}

int RecordKeys(char letter, const char *value, RecordKey *keys)
{
    static const char *const ClassSuffixes[MAX_RECORD_KEYS] = {
        "\\shell\\open\\command", "\\shell\\open", "\\shell", "\\DefaultIcon", "",
    };
    // An empty value would leave only the prefix, or for X the root itself, as the key to delete.
    // A leading or doubled backslash means an empty name part and is refused too.
    if (value[0] == 0 || value[0] == '\\' || strstr(value, "\\\\") != NULL)
        return 0;
    switch (letter) {
    case 'R':
        return SetKey(&keys[0], KeyRootCurrentUser, "Software\\", value, "") ? 1 : 0;
    case 'V':
        return SetKey(&keys[0], KeyRootLocalMachine, "System\\CurrentControlSet\\Services\\Vxd\\",
                      value, "") ? 1 : 0;
    case 'X':
        return SetKey(&keys[0], KeyRootClassesRoot, "", value, "") ? 1 : 0;
    case 'Y': {
        int n = 0;
        // The suffixes run from the deepest key up to the class key itself, so subkeys come before
        // their parents. A name that does not fit is skipped and its slot reused, which keeps the
        // n keys contiguous.
        for (const char *suffix : ClassSuffixes)
            if (SetKey(&keys[n], KeyRootClassesRoot, "", value, suffix))
                n++;
        return n;
    }
    default:
        return 0;
    }
}

int RecordValueFits(const char *at, size_t valueSize)
{
    if (at[0] == 0 || at[1] == 0)
        return 1;   /* a letter alone: an empty value */
    // The count stops at the CR and leaves a byte for the NUL: with a valueSize of 512, 511
    // characters fit and 512 do not.
    size_t n = strcspn(at + 2, "\r");
    return n + 1 <= valueSize;
}

// Rewrites path in place, one link per call, so repeated calls walk the chain: "A.hlp" becomes
// "A.FTS", then "A.GID", then 0 with path unchanged.
int NextCompanionPath(char *path)
{
    static const char *const Chain[][2] = {
        { ".EXE", ".DBG" }, { ".HLP", ".FTS" }, { ".FTS", ".GID" },
    };
    // The comparison runs to the end of path, so a dot in a folder name, as in "C:\X.EXE\readme",
    // matches no link.
    char *dot = strrchr(path, '.');
    if (dot == NULL)
        return 0;
    for (const auto &link : Chain)
        if (SameTextIgnoringCase(dot, link[0])) {
            memcpy(dot, link[1], 4);   /* same length: the NUL stays where it was */
            return 1;
        }
    return 0;
}

// Drops the spaces: "My Tool 2" gives "MyTool2". On 0, out holds a cut name that must not be used
// as a key.
int BuildUninstallKeyName(const char *title, char *out, size_t size)
{
    size_t n = 0;
    if (size == 0)
        return 0;
    for (const char *p = title; *p; p++) {
        if (*p == ' ')
            continue;
        if (n + 1 >= size) {
            out[n] = 0;
            return 0;
        }
        out[n++] = *p;
    }
    out[n] = 0;
    return 1;
}

// The two parts are joined with nothing between them, so the backslash must come with one of them.
int BuildProductProgramPath(const char *systemFolder, const char *program,
                            char *out, size_t size)
{
    if (CopyText(out, size, systemFolder) && AppendText(out, size, program))
        return 1;
    if (size > 0)
        out[0] = 0;
    return 0;
}

int FolderOfPath(const char *path, char *out, size_t size)
{
    const char *slash = strrchr(path, '\\');
    // On either failure out is left untouched, so the caller must check the result before using
    // it.
    if (slash == NULL || size == 0)
        return 0;
    size_t n = (size_t)(slash - path);
    if (n + 1 > size)
        return 0;
    memcpy(out, path, n);
    out[n] = 0;
    return 1;
}

int BuildLogEventsPath(const char *logPath, char *out, size_t size)
{
    const char *slash = strrchr(logPath, '\\');
    // Keeps the backslash, so "C:\P\Unsu.su" gives "C:\P\LogEvnts.dat"; a path without one gives
    // the bare file name.
    size_t n = slash == NULL ? 0 : (size_t)(slash - logPath) + 1;
    if (n + 1 > size)
        return 0;
    memcpy(out, logPath, n);
    out[n] = 0;
    return AppendText(out, size, "LogEvnts.dat");
}

int LogHasRecord(const char *records, char letter)
{
    char found;
    // Only the letter is compared, so NextLogRecord may cut the value to one character.
    char value[2];
    for (const char *at = records; at != NULL && *at; ) {
        at = NextLogRecord(at, &found, value, sizeof value);
        if (found == letter)
            return 1;
    }
    return 0;
}
