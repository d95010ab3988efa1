/*
 * command_line.cpp -- find "/A" and "/U:" in the command line.
 *
 * At each position: "/A" sets unattended mode and the position moves past
 * it and every blank that follows (tabs are not skipped); then "/U:" there
 * starts uninstall mode; otherwise the position moves one character on.
 * So "/A /U:path" is uninstall mode, while "/U :path" is ordinary text.
 */
#include "startup/command_line.h"

#include <stddef.h>

int ScanCommandLine(const char *cmd, int *autoMode, const char **logPath)
{
    const char *p = cmd;
    *logPath = NULL;
    while (*p != 0) {
        if (p[0] == '/' && (p[1] == 'A' || p[1] == 'a')) {
            *autoMode = 1;
            p += 2;
            while (*p == ' ')
                p++;
        }
        if (p[0] == '/' && (p[1] == 'U' || p[1] == 'u') && p[2] == ':') {
            *logPath = p + 3;
            return RunUninstall;
        }
        if (*p == 0)
            break;   /* "/A" and its blanks ended the text: nothing to step over */
        p++;
    }
    return RunInstall;
}
