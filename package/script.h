/*
 * script.h -- the setup script buffer and the lookup of a key in it.
 *
 * Script syntax: a line carries a value when it begins, in its first column,
 * with the characters of the key (a prefix match: "Registry" also matches a
 * line "RegistryX ..."); then comes a run of blanks, tabs and "=", then the
 * value up to the first ";" or CR.  The first matching line wins.  In the
 * value, backslash-b stands for the Title and backslash-n for CR LF.
 */
#ifndef SCRIPT_H
#define SCRIPT_H

#include "package/core_types.h"

/* The script text, then CR LF "MS" CR LF and the installation log, then a
 * NUL.  Written by setup loading or uninstall mode; every lookup reads it. */
extern char SetupScript[SCRIPT_BUFFER_SIZE];

/* What backslash-b stands for; set by loading from the key "Title". */
extern char Title[TITLE_TEXT_SIZE];

/*
 * Look key up in text (NUL-terminated) and write its value, escapes
 * expanded with title for backslash-b, into out (outSize bytes, NUL
 * included).  A key no line matches gives "<" key ">" unexpanded.
 * Returns 1 when the whole value fitted, 0 when it was cut to fit out (or to
 * the 2,047 characters of the work buffer).  Nothing is written past out.
 */
int LookupKeyInText(const char *text, const char *title, const char *key,
                    char *out, size_t outSize);

/*
 * Look key up in the SetupScript with the current Title.  The key "Title"
 * itself is expanded with an empty Title: the text being loaded cannot
 * stand for itself.  Results as LookupKeyInText.
 */
int LookupScriptKey(const char *key, char *out, size_t outSize);

#endif
