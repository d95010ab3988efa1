/*
 * installed_copy.cpp -- the text work of installed-copy detection.
 *
 * Every result is built with bounded copies; a text that would have to be
 * cut is refused instead, because a cut path names some other file.
 */
#include "uninstall/installed_copy.h"
#include "uninstall/installed_copy_w32.h"   /* the results of FindInstalledCopy, no system types */

#include <string.h>

#include "package/text.h"
#include "uninstall/log.h"

/* Empty out (when it has room for the NUL) and return 0. */
static int Refuse(char *out, size_t size)
{
    if (size > 0)
        out[0] = 0;
    return 0;
}

int ParseUninstallString(const char *value, char *path, size_t size)
{
    const char *slash = strchr(value, '/');
    if (slash == NULL) {
        if (value[0] == 0 || !CopyText(path, size, value))
            return Refuse(path, size);
        return UninstallStringOlder;
    }
    /* The log path begins three characters after the "/"; never step over
     * the NUL of a value that ends sooner. */
    const char *from = slash;
    for (int i = 0; i < 3; i++) {
        if (*from == 0)
            return Refuse(path, size);
        from++;
    }
    if (*from == 0 || !CopyText(path, size, from))
        return Refuse(path, size);
    return UninstallStringCurrent;
}

/*
 * Format notes for a record line: byte 0 the letter, byte 1 "=" (written by
 * every writer, tested by no reader), the value from byte 2 up to the CR,
 * then LF.  A value holds no CR or LF.
 */
/* The length of the value of the complete F record at line, or -1 when
 * line is no such record. */
static long FileRecordValueLength(const char *line)
{
    const char *lf = strchr(line, '\n');
    if (line[0] != 'F' || lf == NULL)
        return -1;
    const char *cr = (const char *)memchr(line, '\r', (size_t)(lf - line));
    if (cr == NULL || cr + 1 != lf || cr - line < 2)
        return -1;
    return (long)(cr - line) - 2;
}

/* 1 when the n bytes at value end in a backslash and name, letters
 * compared without regard to case (ASCII), as Windows compares names. */
static int EndsInName(const char *value, size_t n, const char *name)
{
    size_t length = strlen(name);
    if (length == 0 || length + 1 > n || value[n - length - 1] != '\\')
        return 0;
    for (size_t i = 0; i < length; i++) {
        char a = value[n - length + i], b = name[i];
        if (a >= 'a' && a <= 'z')
            a = (char)(a - 32);
        if (b >= 'a' && b <= 'z')
            b = (char)(b - 32);
        if (a != b)
            return 0;
    }
    return 1;
}

/* The first complete F record behind the "MS" line for which name is NULL
 * or the value ends in a backslash and name; its value goes into value.
 * Results as FirstFileRecord. */
static int FindFileRecord(const char *text, const char *name, char *value, size_t size)
{
    long start = FindLogStart(text);
    if (start < 0)
        return Refuse(value, size);
    for (const char *line = text + start; *line != 0;) {
        long n = FileRecordValueLength(line);
        if (n >= 0 && (name == NULL || EndsInName(line + 2, (size_t)n, name))) {
            if ((size_t)n + 1 > size)
                return Refuse(value, size);
            memcpy(value, line + 2, (size_t)n);
            value[n] = 0;
            return 1;
        }
        const char *lf = strchr(line, '\n');
        if (lf == NULL)
            break;   /* the text ends inside this line */
        line = lf + 1;
    }
    return Refuse(value, size);
}

int FirstFileRecord(const char *text, char *value, size_t size)
{
    return FindFileRecord(text, NULL, value, size);
}

int FileRecordNaming(const char *text, const char *upgradeFileName, char *value, size_t size)
{
    if (upgradeFileName[0] == 0)
        return Refuse(value, size);
    return FindFileRecord(text, upgradeFileName, value, size);
}

/* Copy the first n bytes of text into out as a terminated text; 0 when they
 * and the NUL do not fit. */
static int CopyPrefix(char *out, size_t size, const char *text, size_t n)
{
    if (n + 1 > size)
        return Refuse(out, size);
    memcpy(out, text, n);
    out[n] = 0;
    return 1;
}

int BuildUpgradeFilePath(const char *recordValue, const char *upgradeFileName,
                         char *out, size_t size)
{
    const char *slash = strrchr(recordValue, '\\');
    if (slash == NULL || upgradeFileName[0] == 0)
        return Refuse(out, size);
    if (!CopyPrefix(out, size, recordValue, (size_t)(slash - recordValue) + 1) ||
        !AppendText(out, size, upgradeFileName))
        return Refuse(out, size);
    return 1;
}

int UpgradeFileFolder(const char *upgradePath, char *out, size_t size)
{
    const char *slash = strrchr(upgradePath, '\\');
    if (slash == NULL)
        return Refuse(out, size);
    return CopyPrefix(out, size, upgradePath, (size_t)(slash - upgradePath) + 1);
}

int BuildLockCheckPath(const char *folder, const char *upgradeFileName, char *out, size_t size)
{
    const char *slash = strrchr(upgradeFileName, '\\');
    const char *name = slash != NULL ? slash + 1 : upgradeFileName;
    if (!CopyText(out, size, folder) || !AppendText(out, size, name))
        return Refuse(out, size);
    return 1;
}

int FolderFitsTarget(const char *folder)
{
    return strlen(folder) < FOLDER_TEXT_SIZE;
}

const char *DecideUpgrade(int ifInstalled, int found, int *upgradeOn)
{
    switch (found) {
    case InstalledCopyFound:
        *upgradeOn = 1;
        return NULL;
    case InstalledCopyLocked:
        *upgradeOn = !ifInstalled;
        return "UnistalErr5";
    default:
        *upgradeOn = !ifInstalled;
        return ifInstalled ? NULL : "MsgNotInstalled";
    }
}
