/*
 * sequence.cpp -- the installation sequence's decisions over texts and
 * numbers (sequence.h).
 *
 * Choices where the format leaves the outcome open:
 *  - The percentage uses a 64-bit product, so it stays right for packages
 *    whose byte count times 100 passes 32 bits.
 *  - "NeededSpace" and the free sectors are compared in 64 bits: a large
 *    drive's sectors-per-cluster times free clusters would wrap round in
 *    32 and refuse an installation that fits.  A negative value needs
 *    nothing.
 *  - A "<Key>" text of a missing "Registry", "RegistryX" or "RegistryY"
 *    counts as absent, as it does for "RegistryNTSys" and "RegistryFsd":
 *    otherwise a script without these lines would log a key named
 *    "<Registry>" for the uninstaller to delete.
 */
#include "engine/sequence.h"

#include <string.h>

#include "package/name_rules.h"
#include "package/text.h"
#include "uninstall/log.h"

uint32_t BytesDone;
uint16_t BarPosition;

void ResetProgress(void)
{
    BytesDone = 0;
    BarPosition = 0;
}

static char UpperAscii(char c)
{
    return c >= 'a' && c <= 'z' ? (char)(c - 'a' + 'A') : c;
}

/* The base folder a PathPrefixLetter picks ("" for none). */
static const char *BaseFolderOf(char letter, const InstallFolders *folders)
{
    const char *base;
    switch (UpperAscii(letter)) {
    case 'C': case 'Q': case 'S': base = folders->systemFolder; break;
    case 'P': base = folders->programsFolder; break;
    case 'T': base = folders->targetFolder; break;
    case 'W': base = folders->windowsFolder; break;
    default: base = ""; break;
    }
    return base != NULL ? base : "";
}

int ExpandItemPath(char *out, size_t size, const char *spec, const InstallFolders *folders)
{
    if (size == 0)
        return 0;
    const char *rest = spec;
    for (int i = 0; i < 2 && *rest != 0; i++)   /* a spec shorter than two characters has no rest */
        rest++;
    if (*rest == '\\' && !KeepsUncStart(spec[0], rest))
        rest++;
    if (CopyText(out, size, BaseFolderOf(spec[0], folders)) && AppendText(out, size, rest))
        return 1;
    out[0] = 0;
    return 0;
}

int SplitItemPath(const char *path, char *name, size_t nameSize, char *folder, size_t folderSize)
{
    const char *slash = strrchr(path, '\\');
    const char *base = slash != NULL ? slash + 1 : path;
    int whole = CopyText(name, nameSize, base);
    if (folderSize == 0)
        return 0;
    size_t length = (size_t)(base - path);
    size_t keep = length < folderSize - 1 ? length : folderSize - 1;
    memcpy(folder, path, keep);
    folder[keep] = 0;
    return whole && keep == length;
}

/* Where the folders of a UNC path "\\server\share\..." begin: after the
 * share's backslash, since the server and its share are no folders to
 * create; 0 for any other path. */
static size_t UncRootLength(const char *path)
{
    if (path[0] != '\\' || path[1] != '\\')
        return 0;
    const char *share = strchr(path + 2, '\\');
    const char *end = share != NULL ? strchr(share + 1, '\\') : NULL;
    return end != NULL ? (size_t)(end - path) + 1 : strlen(path);
}

size_t NextDirectoryLevel(const char *path, size_t from)
{
    if (from < 3)
        from = 3;
    size_t root = UncRootLength(path);
    if (from < root)
        from = root;
    for (size_t i = 0; i < from; i++)   /* a path shorter than from has no level behind it */
        if (path[i] == 0)
            return 0;
    for (size_t i = from; path[i] != 0; i++)
        if (path[i] == '\\')
            return i;
    return 0;
}

int CompareFileVersions(const FileVersion *a, const FileVersion *b)
{
    for (int i = 0; i < 4; i++)
        if (a->part[i] != b->part[i])
            return a->part[i] < b->part[i] ? -1 : 1;
    return 0;
}

int KeepInstalledVersion(const FileVersion *installed, const FileVersion *fresh)
{
    return CompareFileVersions(installed, fresh) >= 0;
}

uint16_t ProgressPercent(uint32_t done, uint32_t total)
{
    if (total == 0)
        return 100;
    uint64_t percent = (uint64_t)done * 100u / total;
    return percent > 100 ? 100 : (uint16_t)percent;
}

uint64_t ReadNeededSpace(const char *text)
{
    const char *p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r')
        p++;
    int negative = 0;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    uint64_t value = 0;
    for (; *p >= '0' && *p <= '9'; p++) {
        unsigned digit = (unsigned)(*p - '0');
        if (value > (UINT64_MAX - digit) / 10)
            value = UINT64_MAX;
        else
            value = value * 10 + digit;
    }
    return negative ? 0 : value;
}

int EnoughFreeSpace(uint64_t neededBytes, uint32_t sectorsPerCluster, uint32_t bytesPerSector,
                    uint32_t freeClusters)
{
    if (bytesPerSector == 0)
        return 1;
    uint64_t freeSectors = (uint64_t)sectorsPerCluster * freeClusters;
    uint64_t neededSectors = neededBytes / bytesPerSector;
    return freeSectors >= neededSectors;
}

int FreeSpaceCheckWanted(uint64_t neededBytes, const char *targetFolder)
{
    return neededBytes != 0 && targetFolder[0] != 0;
}

int RegistryOptionOn(const char *text)
{
    return text[0] != 0 && text[0] != '<';
}

int DriverOptionOn(const char *text)
{
    if (!RegistryOptionOn(text))
        return 0;
    return !(UpperAscii(text[0]) == 'N' && text[1] == 0);
}

int BuildDriverImagePath(const char *systemFolder, const char *serviceName, char *out, size_t size)
{
    if (CopyText(out, size, systemFolder) && AppendText(out, size, "drivers\\") &&
        AppendText(out, size, serviceName) && AppendText(out, size, ".sys"))
        return 1;
    if (size > 0)
        out[0] = 0;
    return 0;
}

char FileRecordLetter(char kind)
{
    return kind == 'Q' || kind == 'S' || kind == 'C' ? kind : 'F';
}

int ItemPassedOver(char kind, int isNT)
{
    return (kind == 'S' && isNT) || (kind == 'Q' && !isNT);
}

int TemporaryPathOf(const char *destination, char *out, size_t size)
{
    size_t length = strlen(destination);
    if (length == 0 || !CopyText(out, size, destination)) {
        if (size > 0)
            out[0] = 0;
        return 0;
    }
    out[length - 1] = '$';
    return 1;
}

int LogRecordOfLengthFits(size_t valueLength)
{
    /* letter, "=", the value, CR LF; LogRoomLeft already keeps the NUL's byte */
    return valueLength < LOG_VALUE_SIZE && valueLength + 4 <= LogRoomLeft();
}

int LogRecordFits(const char *value)
{
    return LogRecordOfLengthFits(strlen(value));
}
