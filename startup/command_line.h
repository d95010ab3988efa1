/*
 * command_line.h -- the scan of setup.exe's command line.
 *
 * "/A" (or "/a") sets unattended mode; "/U:" (or "/u:") followed by a path
 * selects uninstall mode, the path being everything after the colon,
 * unchanged.  Nothing may stand between "/U" and ":".
 *
 * For deployment tools, three more switches, each in either case:
 *   "/S"         silent: unattended with no window at all; before "/U:" it
 *                makes the uninstall silent too;
 *   "/LOG=file"  where the run writes the messages it would show; the file
 *                name runs to the next blank, or, when it starts with a
 *                double quote, to the closing one (the quotes are no part
 *                of it);
 *   "/D=folder"  the target folder: the rest of the command line, blanks
 *                included and without quotes, as installers of other makes
 *                take it, so it comes last.  Trailing blanks are dropped (no
 *                folder name ends in one), and so is a closing quote when
 *                the whole switch was quoted ("/D=C:\My Folder").
 * A command line without them scans as it always has.
 */
#ifndef COMMAND_LINE_H
#define COMMAND_LINE_H

#include <stddef.h>

#define RunInstall   0
#define RunUninstall 1

/* What the scan found.  Every pointer points into the scanned text. */
struct CommandLine {
    int autoMode;               /* "/A" or "/S" seen */
    int silentMode;             /* "/S" seen */
    const char *logPath;        /* uninstall mode: the text behind "/U:"; else NULL */
    const char *folder;         /* the text behind "/D=", folderLength characters; else NULL */
    size_t folderLength;
    const char *messageLog;     /* the "/LOG=" file name, messageLogLength characters; else NULL */
    size_t messageLogLength;
};

/*
 * Scan cmd (the text behind the program name) into *out.  Returns
 * RunUninstall when "/U:" was found (out->logPath set), RunInstall
 * otherwise.  At each position, in this order: "/A" or "/S" set their
 * flags and the position moves past them and the blanks that follow
 * (tabs are not skipped); "/LOG=" takes its file name and moves past it
 * and its blanks; then "/U:" there ends the scan in uninstall mode and
 * "/D=" ends it with the folder; otherwise the position moves one
 * character on.  A later "/LOG=" replaces an earlier one.
 */
int ScanCommandLineSwitches(const char *cmd, CommandLine *out);

/*
 * The scan with only what the original switches give: sets *autoMode to 1
 * when "/A" (or "/S") is seen (it is left alone otherwise).  Returns
 * RunUninstall with *logPath pointing into cmd behind "/U:", or RunInstall
 * with *logPath NULL.
 */
int ScanCommandLine(const char *cmd, int *autoMode, const char **logPath);

#endif
