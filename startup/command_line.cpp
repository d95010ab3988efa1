/*
 * command_line.cpp -- find "/A", "/S", "/LOG=", "/U:" and "/D=" in the
 * command line.
 *
 * At each position: "/A" or "/S" sets its mode and the position moves past
 * it and every blank that follows (tabs are not skipped); "/LOG=" takes
 * its file name; then "/U:" there starts uninstall mode and "/D=" names the
 * folder, each taking the rest of the text; otherwise the position moves
 * one character on.  So "/A /U:path" is uninstall mode, while "/U :path"
 * is ordinary text.  Nothing here reads past the text's NUL: every test of
 * a character after the first stops at a mismatch, and a NUL matches no
 * switch letter.
 */
#include "startup/command_line.h"

#include <string.h>

static int IsLetter(char c, char upper)
{
    return c == upper || c == (char)(upper - 'A' + 'a');
}

static const char *SkipBlanks(const char *p)
{
    while (*p == ' ')
        p++;
    return p;
}

/* "/LOG=" at p, in any case. */
static int IsLogSwitch(const char *p)
{
    return p[0] == '/' && IsLetter(p[1], 'L') && IsLetter(p[2], 'O') && IsLetter(p[3], 'G') &&
           p[4] == '=';
}

/*
 * The file name behind "/LOG=" at value: to the next blank, or, starting
 * with a double quote, to the closing quote (or the end of the text when
 * there is none).  Sets the name and its length; returns the position
 * after it (after the closing quote).
 */
static const char *TakeLogName(const char *value, CommandLine *out)
{
    const char *end;
    if (*value == '"') {
        value++;
        end = strchr(value, '"');
        if (end == NULL)
            end = value + strlen(value);
        out->messageLog = value;
        out->messageLogLength = (size_t)(end - value);
        return *end == '"' ? end + 1 : end;
    }
    end = value;
    while (*end != 0 && *end != ' ')
        end++;
    out->messageLog = value;
    out->messageLogLength = (size_t)(end - value);
    return end;
}

/* length without the blanks and tabs at the end of text's first length characters. */
static size_t TrimmedLength(const char *text, size_t length)
{
    while (length > 0 && (text[length - 1] == ' ' || text[length - 1] == '\t'))
        length--;
    return length;
}

/*
 * The folder behind "/D=": the rest of the text without trailing blanks.
 * quoted: the switch itself stood behind a double quote, as a caller that
 * quotes every argument with a blank writes it ("/D=C:\My Folder"); the
 * closing quote at the end is then dropped too.  No folder name holds a
 * quote, so nothing that names a folder is lost.
 */
static void TakeFolder(const char *value, int quoted, CommandLine *out)
{
    size_t length = TrimmedLength(value, strlen(value));
    if (quoted && length > 0 && value[length - 1] == '"')
        length = TrimmedLength(value, length - 1);
    out->folder = value;
    out->folderLength = length;
}

int ScanCommandLineSwitches(const char *cmd, CommandLine *out)
{
    const char *p = cmd;
    memset(out, 0, sizeof *out);
    while (*p != 0) {
        if (p[0] == '/' && (IsLetter(p[1], 'A') || IsLetter(p[1], 'S'))) {
            out->autoMode = 1;
            if (IsLetter(p[1], 'S'))
                out->silentMode = 1;
            p = SkipBlanks(p + 2);
            continue;
        }
        if (IsLogSwitch(p)) {
            p = SkipBlanks(TakeLogName(p + 5, out));
            continue;
        }
        if (p[0] == '/' && IsLetter(p[1], 'U') && p[2] == ':') {
            out->logPath = p + 3;
            return RunUninstall;
        }
        if (p[0] == '/' && IsLetter(p[1], 'D') && p[2] == '=') {
            TakeFolder(p + 3, p > cmd && p[-1] == '"', out);
            return RunInstall;
        }
        p++;
    }
    return RunInstall;
}

int ScanCommandLine(const char *cmd, int *autoMode, const char **logPath)
{
    CommandLine found;
    int mode = ScanCommandLineSwitches(cmd, &found);
    if (found.autoMode)
        *autoMode = 1;
    *logPath = found.logPath;
    return mode;
}
