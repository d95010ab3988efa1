/*
 * uninstaller_registration.cpp -- the log file's name search, the
 * uninstall command and the registration key's path.  The files, the key
 * and the log itself are written by uninstaller_registration_w32.cpp.
 */
#include "engine/uninstaller_registration.h"

#include <string.h>

#include "package/text.h"
#include "uninstall/removal_plan.h"

static const char UninstallKeyRoot[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

/* folder + name into out; 1 when it fits the log path's size. */
static int LogPathIn(const char *folder, const char *name, char *out)
{
    return CopyText(out, UNINSTALL_LOG_PATH_SIZE, folder) &&
           AppendText(out, UNINSTALL_LOG_PATH_SIZE, name);
}

int FindFreeLogName(const char *folder, PathExistsFn exists, void *ctx, char *out)
{
    char name[16];
    for (int n = 0; n <= LAST_NUMBERED_LOG_NAME; n++) {
        if (n == 0)
            CopyText(name, sizeof name, "Unsu.su");
        else {
            /* "Unsu%02d.su" without the C library's formatting */
            CopyText(name, sizeof name, "Unsu00.su");
            name[4] = (char)('0' + n / 10 % 10);
            name[5] = (char)('0' + n % 10);
        }
        if (!LogPathIn(folder, name, out)) {
            out[0] = 0;
            return LogNameTooLong;
        }
        if (!exists(ctx, out))
            return LogNameFound;
    }
    out[0] = 0;
    return LogNamesTaken;
}

int BuildUninstallLogPath(const char *targetFolder, const char *windowsFolder,
                          PathExistsFn exists, void *ctx, char *out)
{
    if (targetFolder[0] != 0) {
        int found = FindFreeLogName(targetFolder, exists, ctx, out);
        if (found != LogNameTooLong)
            return found;
    }
    return FindFreeLogName(windowsFolder, exists, ctx, out);
}

/* The uninstaller's path (quoted when it holds a blank), " ", the switches
 * and the log path. */
static int BuildCommand(const char *uninstallerPath, const char *switches, const char *logPath,
                        char *out, size_t size)
{
    int quote = strchr(uninstallerPath, ' ') != NULL;
    int fits = CopyText(out, size, quote ? "\"" : "") &&
               AppendText(out, size, uninstallerPath) &&
               AppendText(out, size, quote ? "\" " : " ") &&
               AppendText(out, size, switches) &&
               AppendText(out, size, logPath);
    if (!fits && size > 0)
        out[0] = 0;
    return fits;
}

int BuildUninstallCommand(const char *uninstallerPath, const char *logPath, char *out, size_t size)
{
    return BuildCommand(uninstallerPath, "/U:", logPath, out, size);
}

int BuildQuietUninstallCommand(const char *uninstallerPath, const char *logPath, char *out, size_t size)
{
    return BuildCommand(uninstallerPath, "/S /U:", logPath, out, size);
}

int BuildUninstallKeyPath(const char *title, char *out, size_t size)
{
    char name[TITLE_TEXT_SIZE];
    int fits = BuildUninstallKeyName(title, name, sizeof name) && name[0] != 0 &&
               CopyText(out, size, UninstallKeyRoot) && AppendText(out, size, name);
    if (!fits && size > 0)
        out[0] = 0;
    return fits;
}
