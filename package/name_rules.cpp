/*
 * name_rules.cpp -- the destination and key-name rules that setup loading
 * and the packaging tool share.
 *
 * Format notes: setup loading stores an item's path spec as the kind
 * letter, "|" and the destination with one backslash after "|" taken away;
 * a destination "F|\\server\share\f" keeps both of its backslashes
 * (ReadItemLine).  The copy sequence appends the destination to the kind's
 * base folder; "F" has none, so its destination must be a full path of its
 * own.  Windows splits a path at "\" and also at "/", so "/" in a name
 * would make a path the installer's own splitting (at "\" only) reads
 * differently; it is refused like the other reserved characters.
 */
#include "package/name_rules.h"

#include <string.h>

#include "engine/sequence.h"
#include "uninstall/removal_plan.h"

char KindBaseFolder(char kind)
{
    switch (kind) {
    case 'C': case 'c': case 'S': case 's': case 'Q': case 'q': return 'S';
    case 'P': case 'p': return 'P';
    case 'T': case 't': return 'T';
    case 'W': case 'w': return 'W';
    default: return 0;
    }
}

int KeepsUncStart(char kind, const char *path)
{
    return KindBaseFolder(kind) == 0 && path[0] == '\\' && path[1] == '\\';
}

/* The kinds a destination may have: the base letters and "F", either case. */
static int KnownKind(char kind)
{
    return KindBaseFolder(kind) != 0 || kind == 'F' || kind == 'f';
}

/* Device names Windows opens instead of a file, with or without an
 * extension: "nul.txt" is the device NUL too. */
static const char *const DeviceNames[] = {
    "CON", "PRN", "AUX", "NUL",
    "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8", "COM9",
    "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9", NULL,
};

#define DEVICE_NAME_MOST 4   /* the longest device name */

/* 1 when the part, up to its first dot and without the blanks before it,
 * is a device name in any case. */
static int IsDeviceName(const char *part, size_t length)
{
    char base[DEVICE_NAME_MOST + 1];
    size_t n = 0;
    while (n < length && part[n] != '.')
        n++;
    while (n > 0 && part[n - 1] == ' ')
        n--;
    if (n < 3 || n > DEVICE_NAME_MOST)
        return 0;
    for (size_t i = 0; i < n; i++) {
        char c = part[i];
        base[i] = c >= 'a' && c <= 'z' ? (char)(c - 32) : c;
    }
    base[n] = 0;
    for (const char *const *d = DeviceNames; *d; d++)
        if (strcmp(base, *d) == 0)
            return 1;
    return 0;
}

int CheckNamePart(const char *part, size_t length)
{
    if ((length == 1 && part[0] == '.') || (length == 2 && part[0] == '.' && part[1] == '.'))
        return NameSound;
    for (size_t i = 0; i < length; i++) {
        unsigned char c = (unsigned char)part[i];
        if (c == '\n')
            return NameLineBreak;
        if (c < 32)
            return NameControl;
        if (strchr("<>:\"/\\|?*", c) != NULL)
            return NameReserved;
    }
    if (length > 0 && (part[length - 1] == '.' || part[length - 1] == ' '))
        return NameTrailing;
    if (IsDeviceName(part, length))
        return NameDevice;
    return NameSound;
}

/* 1 when text begins with a drive and a backslash: "C:\". */
static int BeginsWithDrive(const char *text)
{
    char c = text[0];
    return ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) && text[1] == ':';
}

/*
 * Where the parts of an "F" destination begin, after its drive or UNC
 * share; or a Destination code (returned negated) when it has neither.
 */
static long FullPathStart(const char *rest)
{
    if (BeginsWithDrive(rest))
        return rest[2] == '\\' ? 3 : -DestinationDriveRelative;
    if (rest[0] != '\\' || rest[1] != '\\')
        return -DestinationRelative;
    const char *server = rest + 2;
    const char *share = strchr(server, '\\');
    if (share == NULL || share == server)
        return -DestinationIncompleteUnc;
    if (server[0] == '.' && (share == server + 1 || (server[1] == '.' && share == server + 2)))
        return -DestinationIncompleteUnc;   /* "\\.\" is the device namespace, no server */
    share++;
    const char *end = strchr(share, '\\');
    if (end == NULL || end == share)
        return -DestinationIncompleteUnc;
    return 2;   /* server and share are checked as names with the rest */
}

int CheckItemDestination(const char *pathSpec, int targetFolderEmpty, size_t *partAt, size_t *partLength)
{
    if (pathSpec[0] == 0 || pathSpec[1] == 0)
        return DestinationEmpty;
    const char *rest = pathSpec + 2;
    size_t length = strlen(rest);
    char base = KindBaseFolder(pathSpec[0]);
    if (memchr(rest, '\n', length) != NULL)
        return DestinationLineBreak;
    if (!KnownKind(pathSpec[0]))
        return DestinationUnknownKind;
    if (length == 0)
        return DestinationEmpty;
    if (rest[length - 1] == '\\' || rest[length - 1] == '/')
        return DestinationFolder;
    size_t at = 0;
    if (base == 'T' && targetFolderEmpty)
        return DestinationNoTarget;
    if (base == 0) {
        long start = FullPathStart(rest);
        if (start < 0)
            return (int)-start;
        at = (size_t)start;
    }
    for (;;) {
        const char *stop = strchr(rest + at, '\\');
        size_t end = stop != NULL ? (size_t)(stop - rest) : length;
        if (CheckNamePart(rest + at, end - at) != NameSound) {
            if (partAt != NULL)
                *partAt = 2 + at;
            if (partLength != NULL)
                *partLength = end - at;
            return DestinationBadName;
        }
        if (stop == NULL)
            return DestinationSound;
        at = end + 1;
    }
}

int CheckKeyName(const char *name)
{
    size_t length = strlen(name);
    if (length == 0)
        return KeyNameEmpty;
    size_t backslashes = 0;
    while (name[backslashes] == '\\')
        backslashes++;
    if (backslashes == length)
        return KeyNameOnlyBackslashes;
    if (name[0] == '\\' || name[length - 1] == '\\')
        return KeyNameEdgeBackslash;
    if (strstr(name, "\\\\") != NULL)
        return KeyNameEmptyPart;
    return KeyNameSound;
}

const char *const KeyOptionNames[KEY_OPTION_COUNT] = {
    "Title", "Registry", "RegistryX", "RegistryY", "RegistryNTSys", "RegistryFsd",
};

int FindRefusedKeyName(const char *const texts[KEY_OPTION_COUNT], int *fault)
{
    char keyName[TITLE_TEXT_SIZE];
    for (int option = 0; option < KEY_OPTION_COUNT; option++) {
        const char *name = texts[option];
        if (option == KeyOptionTitle) {
            if (!BuildUninstallKeyName(name, keyName, sizeof keyName))
                continue;   /* longer than any Title loading keeps */
            name = keyName;
        } else if (option == KeyOptionNTSys || option == KeyOptionFsd) {
            if (!DriverOptionOn(name))
                continue;
        } else if (!RegistryOptionOn(name)) {
            continue;
        }
        *fault = CheckKeyName(name);
        if (*fault != KeyNameSound)
            return option;
    }
    *fault = KeyNameSound;
    return -1;
}

int ClimbsAboveStart(const char *path)
{
    long depth = 0;
    const char *part = path;
    for (const char *p = path;; p++) {
        if (*p != 0 && *p != '\\' && *p != '/')
            continue;
        size_t length = (size_t)(p - part);
        if (length == 2 && part[0] == '.' && part[1] == '.') {
            if (--depth < 0)
                return 1;
        } else if (length > 0 && !(length == 1 && part[0] == '.')) {
            depth++;
        }
        if (*p == 0)
            return 0;
        part = p + 1;
    }
}

int CheckDirTarget(const char *value)
{
    if (strchr(value, ':') != NULL)
        return DirTargetDrive;
    if (value[0] == '\\' || value[0] == '/')
        return DirTargetRooted;
    if (ClimbsAboveStart(value))
        return DirTargetClimbs;
    return DirTargetSound;
}

long TabInsideFirstField(const char *value)
{
    const char *tab = value;
    while (*tab && *tab != '\t' && *tab != '\r' && *tab != ',')
        tab++;
    if (*tab != '\t')
        return -1;
    const char *after = tab;
    while (*after == '\t' || *after == ' ')
        after++;
    if (*after == 0 || *after == ',' || *after == '\r')
        return -1;
    return (long)(tab - value);
}
