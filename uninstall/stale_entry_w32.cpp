/*
 * stale_entry_w32.cpp -- take the entry of a product that is gone off the
 * list of installed software.
 *
 * Uninstall mode calls this when the log file named after "/U:" does not
 * exist, is empty or holds no "MS" line.  Without a log there is no
 * script, and so no product text: the question is the program's own, in
 * the one caption it has ("Setup").  It names the log's path and the
 * product as the list shows it, says that the product seems to be removed
 * already and offers to take the entry off the list; No is the default,
 * as for the uninstall question.  An unattended run ("/A") takes it off
 * without asking.
 *
 * Choices:
 *  - Only an entry whose "UninstallString" is this very command counts:
 *    this program's path (compared as the file system does, long or short
 *    name) and this log path.  Another product's entry, or one that names
 *    another uninstaller, stays whatever its state; with no such entry the
 *    run ends silently with EXIT_DONE, as before.
 *  - A log file that exists but cannot be opened (held open without
 *    sharing, no access) is not missing: the product may well be there,
 *    and the run ends silently as before.
 *  - No ends with EXIT_DECLINED, nothing changed.  Taken off, the run ends
 *    with EXIT_STALE_ENTRY.  An entry the system refuses to delete ends
 *    with EXIT_DONE_WITH_FAILURES, after a built-in message unless "/A".
 *  - Every entry that names the command goes (two Titles that lose the
 *    same blanks share one, but a copied key could make two).
 */
#include "uninstall/stale_entry_w32.h"

#include <windows.h>

#include <string.h>

#include "package/core_types.h"
#include "package/message_log_w32.h"
#include "package/text.h"
#include "startup/exit_codes.h"
#include "startup/known_folders.h"
#include "uninstall/stale_entry.h"
#include "wizard/wizard_state.h"

#define UNINSTALL_ROOT      "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall"
#define ENTRY_NAME_SIZE     256    /* a subkey's name, with the NUL (the system's limit is 255) */
#define ENTRY_VALUE_SIZE    1024   /* an "UninstallString" or "DisplayName" read, with the NUL */
#define MATCHES_MAX         8      /* entries naming the command that are taken off in one run */
#define QUESTION_SIZE       1024

static char Matches[MATCHES_MAX][ENTRY_NAME_SIZE];
static char ShownName[ENTRY_VALUE_SIZE];   /* the first match's "DisplayName", or its key name */

static int ReadTextValue(HKEY key, const char *name, char *out, DWORD size)
{
    DWORD type = 0;
    DWORD got = size - 1;   /* room for a NUL the value may lack */
    memset(out, 0, size);
    return RegQueryValueExA(key, name, NULL, &type, (BYTE *)out, &got) == ERROR_SUCCESS &&
           (type == REG_SZ || type == REG_EXPAND_SZ);
}

/* Two paths of one file: the same text, or the same short name. */
static int SameProgram(const char *a, const char *b)
{
    char shortA[MAX_PATH], shortB[MAX_PATH];
    DWORD na = GetShortPathNameA(a, shortA, sizeof shortA);
    DWORD nb = GetShortPathNameA(b, shortB, sizeof shortB);
    return na != 0 && na < sizeof shortA && nb != 0 && nb < sizeof shortB &&
           lstrcmpiA(shortA, shortB) == 0;
}

/* 1 when the entry's "UninstallString" is this command. */
static int EntryNamesCommand(HKEY entry, const char *logPath)
{
    char value[ENTRY_VALUE_SIZE];
    char program[ENTRY_VALUE_SIZE];
    if (!ReadTextValue(entry, "UninstallString", value, sizeof value))
        return 0;
    switch (CommandNamesLog(value, PackagePath, logPath, program, sizeof program)) {
    case 1:
        return 1;
    case 2:
        return SameProgram(program, PackagePath);
    default:
        return 0;
    }
}

/* Collect the entries that name the command into Matches; the count. */
static int FindMatchingEntries(const char *logPath)
{
    HKEY root;
    int count = 0;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, UNINSTALL_ROOT, 0, KEY_READ, &root) != ERROR_SUCCESS)
        return 0;
    char name[ENTRY_NAME_SIZE];
    for (DWORD i = 0; count < MATCHES_MAX; i++) {
        DWORD size = sizeof name;
        LONG r = RegEnumKeyExA(root, i, name, &size, NULL, NULL, NULL, NULL);
        if (r == ERROR_MORE_DATA)
            continue;   /* a name longer than any key name: not ours */
        if (r != ERROR_SUCCESS)
            break;
        HKEY entry;
        if (RegOpenKeyExA(root, name, 0, KEY_QUERY_VALUE, &entry) != ERROR_SUCCESS)
            continue;
        if (EntryNamesCommand(entry, logPath)) {
            if (count == 0 && !ReadTextValue(entry, "DisplayName", ShownName, sizeof ShownName))
                CopyText(ShownName, sizeof ShownName, name);
            CopyText(Matches[count], ENTRY_NAME_SIZE, name);   /* fits: the same size */
            count++;
        }
        RegCloseKey(entry);   /* nothing to do if close fails */
    }
    RegCloseKey(root);   /* nothing to do if close fails */
    return count;
}

/* Delete the matched entries; 1 when every one is gone. */
static int DeleteEntries(int count)
{
    int all = 1;
    char key[sizeof UNINSTALL_ROOT + 1 + ENTRY_NAME_SIZE];
    for (int i = 0; i < count; i++) {
        CopyText(key, sizeof key, UNINSTALL_ROOT "\\");
        AppendText(key, sizeof key, Matches[i]);   /* fits, as sized */
        if (RegDeleteKeyA(HKEY_LOCAL_MACHINE, key) != ERROR_SUCCESS)
            all = 0;
    }
    return all;
}

/* The built-in question; 1 for Yes. */
static int AskToRemove(const char *logPath)
{
    char question[QUESTION_SIZE];
    wsprintfA(question,
              "The uninstall log %.300s cannot be found or holds no log.\n\n"
              "%.300s seems to be removed already.\n\n"
              "Take it off the list of installed software?",
              logPath, ShownName);
    return ShowMessageBox(NULL, question, BannerCaption,
                          MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

int HandleStaleEntry(const char *logPath)
{
    int count = FindMatchingEntries(logPath);
    if (count == 0)
        return EXIT_DONE;
    if (!AutoMode && !AskToRemove(logPath))
        return EXIT_DECLINED;
    if (DeleteEntries(count))
        return EXIT_STALE_ENTRY;
    if (!AutoMode)
        ShowMessageBox(NULL, "The entry could not be taken off the list of installed software.",
                       BannerCaption, MB_OK | MB_ICONINFORMATION);
    return EXIT_DONE_WITH_FAILURES;
}
