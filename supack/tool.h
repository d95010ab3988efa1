/*
 * tool.h -- what the supack commands share: exit codes, messages and the
 * command procedures main.cpp dispatches to.
 */
#ifndef SUPACK_TOOL_H
#define SUPACK_TOOL_H

#include <string>

/* Exit codes of every supack command. */
#define EXIT_DONE      0   /* done; for lint and verify: nothing found */
#define EXIT_REFUSED   1   /* the input was refused, lint found faults, the package does not verify */
#define EXIT_USAGE     2   /* the command line was wrong */
#define EXIT_IO        3   /* a file could not be read or written */
#define EXIT_MEMORY    4   /* memory ran out */

/*
 * text made safe to print: a package's names and texts are outside input,
 * and a control character in them (an escape sequence) would reach the
 * terminal.  Bytes below 32, DEL, and bytes that are not part of a UTF-8
 * sequence for a character from U+00A0 on (so no C1 control either) are
 * shown as "\xNN"; everything else stays as it is.
 */
std::string Printable(const std::string &text);

/* "supack: " + Printable(text) + newline on stderr. */
void Complain(const std::string &text);

/* 1 when path can be opened for reading; else 0 after saying why, so that
 * a package that is not there exits EXIT_IO, not as one that fails. */
int CanOpenInput(const std::string &path);

/* 1 when arg is "--help" or "-h". */
int IsHelp(const char *arg);

/* "binary/4096" from a stream's two header bytes; "-" for no header. */
std::string StreamKind(int mode, int dictBits);

int BuildCommand(int argc, char **argv);
int LintCommand(int argc, char **argv);
int VerifyCommand(int argc, char **argv);
int ListCommand(int argc, char **argv);
int ExtractCommand(int argc, char **argv);

#endif
