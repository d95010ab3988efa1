/*
 * known_folders.cpp -- how a folder text is made from what the system gave.
 *
 * Paths are built by appending to a folder text, so one that lacks its
 * trailing backslash would run its last name into the next ("C:\WINDOWS"
 * and "Unsu.exe" into "C:\WINDOWSUnsu.exe").  A value whose backslash does
 * not fit the 127 characters is therefore never cut or left without one:
 * its short path is taken, which names the same folder in fewer
 * characters, and when there is none the folder counts as unreadable.
 */
#include "startup/known_folders.h"

#include <string.h>

#include "package/text.h"

/* The folder text's length without its NUL, at most. */
#define FOLDER_TEXT_MAX (FOLDER_TEXT_SIZE - 1)

/* 1 when text already ends in a backslash. */
static int EndsInBackslash(const char *text, size_t n)
{
    return n > 0 && text[n - 1] == '\\';
}

int FolderTextFits(const char *text, int rule)
{
    size_t n = strlen(text);
    int has = EndsInBackslash(text, n);
    if (rule == BackslashIfAbsent && has)
        return n <= FOLDER_TEXT_MAX;
    return n + 1 <= FOLDER_TEXT_MAX || (has && n <= FOLDER_TEXT_MAX);
}

/* Finish text by rule into folder; 0 (folder untouched) when it does not fit. */
static int FinishFolderText(const char *text, int rule, char *folder)
{
    size_t n = strlen(text);
    int has = EndsInBackslash(text, n);
    if (!FolderTextFits(text, rule))
        return 0;
    CopyText(folder, FOLDER_TEXT_SIZE, text);
    if (rule == BackslashIfAbsent && has)
        return 1;
    if (n + 1 <= FOLDER_TEXT_MAX)
        AppendText(folder, FOLDER_TEXT_SIZE, "\\");
    return 1;   /* else it ends in its backslash at the limit: no second one */
}

int MakeFolderText(const char *value, const char *shortForm, int rule, char *folder)
{
    if (FinishFolderText(value, rule, folder))
        return 1;
    if (shortForm != NULL && shortForm[0] != 0 && FinishFolderText(shortForm, rule, folder))
        return 1;
    CopyText(folder, FOLDER_TEXT_SIZE, "\\");
    return 0;
}
