/*
 * command_line.h -- the scan of setup.exe's command line.
 *
 * "/A" (or "/a") sets unattended mode; "/U:" (or "/u:") followed by a path
 * selects uninstall mode, the path being everything after the colon,
 * unchanged.  Nothing may stand between "/U" and ":".
 */
#ifndef COMMAND_LINE_H
#define COMMAND_LINE_H

#define RunInstall   0
#define RunUninstall 1

/*
 * Scan cmd (the text behind the program name).  Sets *autoMode to 1 when
 * "/A" is seen (it is left alone otherwise).  Returns RunUninstall with
 * *logPath pointing into cmd behind "/U:", or RunInstall with *logPath NULL.
 */
int ScanCommandLine(const char *cmd, int *autoMode, const char **logPath);

#endif
