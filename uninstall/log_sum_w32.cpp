/*
 * log_sum_w32.cpp -- find the registrations that name a log, and compare
 * the sums they store with the log file's.
 *
 * On NT the list of installed software lies under HKEY_LOCAL_MACHINE,
 * which only administrators may change: a user who can write the log file
 * (its folder may be open to users) cannot change the sum beside it.  On
 * Windows 95/98 every program may write both, so there the sum finds
 * damage and mistakes, not a deliberate change.
 */
#include "uninstall/log_sum_w32.h"

#include <windows.h>

#include "package/text.h"
#include "uninstall/installed_copy.h"
#include "uninstall/log_sum.h"
#include "uninstall/removal_plan.h"

#define SUBKEY_NAME_SIZE 256   /* a registry key name: 255 characters and the NUL */
#define COMMAND_SIZE     512   /* an uninstall command as the installer writes it, with its NUL */

static const char UninstallList[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

/* A REG_SZ value of the open key into value (size bytes), always ended
 * with a NUL.  Returns 1, or 0 when it is missing, of another type or
 * does not fit. */
static int ReadText(HKEY key, const char *name, char *value, DWORD size)
{
    DWORD type = 0, got = size - 1;
    if (RegQueryValueExA(key, name, NULL, &type, (BYTE *)value, &got) != ERROR_SUCCESS ||
        type != REG_SZ || got > size - 1)
        return 0;
    value[got] = 0;
    return 1;
}

/* What the registration under list\name says about logPath: -1 it does not
 * name the log or holds no sum, 1 its sum is fileSum, 0 it holds another. */
static int JudgeRegistration(HKEY list, const char *name, const char *logPath, const char *fileSum)
{
    HKEY key;
    char command[COMMAND_SIZE];
    char named[COMMAND_SIZE];
    char sum[LOG_SUM_TEXT_SIZE + 1];
    int verdict = -1;
    if (RegOpenKeyExA(list, name, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return -1;
    if (ReadText(key, "UninstallString", command, sizeof command) &&
        ParseUninstallString(command, named, sizeof named) == UninstallStringCurrent &&
        SameTextIgnoringCase(named, logPath)) {
        /* A sum value of any other form is no sum this installer wrote
         * there, and cannot vouch for the log: it counts as another. */
        DWORD type = 0, got = sizeof sum;
        LONG rc = RegQueryValueExA(key, LOG_SUM_VALUE, NULL, &type, (BYTE *)sum, &got);
        if (rc == ERROR_SUCCESS || rc == ERROR_MORE_DATA) {
            sum[sizeof sum - 1] = 0;
            if (rc == ERROR_SUCCESS && got < sizeof sum)
                sum[got] = 0;
            verdict = rc == ERROR_SUCCESS && type == REG_SZ && SameLogSum(sum, fileSum) ? 1 : 0;
        }
    }
    RegCloseKey(key);   /* nothing to do if close fails */
    return verdict;
}

int LogSumDiffers(const char *logPath, const char *fileSum)
{
    HKEY list;
    char name[SUBKEY_NAME_SIZE];
    int guarded = 0;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, UninstallList, 0, KEY_ENUMERATE_SUB_KEYS, &list) != ERROR_SUCCESS)
        return 0;
    for (DWORD index = 0;; index++) {
        DWORD size = sizeof name;
        LONG rc = RegEnumKeyExA(list, index, name, &size, NULL, NULL, NULL, NULL);
        if (rc == ERROR_MORE_DATA)
            continue;   /* no installation of ours has a key name that long */
        if (rc != ERROR_SUCCESS)
            break;
        int verdict = JudgeRegistration(list, name, logPath, fileSum);
        if (verdict == 1) {
            RegCloseKey(list);
            return 0;
        }
        if (verdict == 0)
            guarded = 1;
    }
    RegCloseKey(list);   /* nothing to do if close fails */
    return guarded;
}
