/*
 * name_rules.h -- what an item's destination and a registry key name must
 * be for the installer to take them: setup loading refuses a package that
 * breaks one of these rules, and the packaging tool refuses to build it.
 *
 * Both call the same procedures, so a package the tool builds is one the
 * installer loads.  The rules work on plain texts and report codes; the
 * tool turns a code into its own message, loading into the invalid-package
 * message.  Nothing here allocates or calls the C++ library: setup.exe
 * links it.
 */
#ifndef NAME_RULES_H
#define NAME_RULES_H

#include "package/core_types.h"

/*
 * The base folder a kind letter (either case) expands into: 'S' for the
 * System folder ("C", "S", "Q"), 'P' the program-menu folder, 'T' the
 * target folder, 'W' the Windows folder, 0 for "F", whose path is taken as
 * written, and for every other letter.
 */
char KindBaseFolder(char kind);

/* 1 when path, a destination after "K|", begins with the two backslashes
 * of a UNC path and kind has no base folder: ReadItemLine and
 * ExpandItemPath then keep both, where they take a single backslash after
 * "|" away. */
int KeepsUncStart(char kind, const char *path);

/* Results of CheckNamePart. */
#define NameSound      0   /* Windows takes it as a file or folder name */
#define NameLineBreak  1   /* holds an LF: a line that ends in a lone LF ran on */
#define NameControl    2   /* holds a character below 32 */
#define NameReserved   3   /* holds one of < > : " / \ | ? * */
#define NameTrailing   4   /* ends in a dot or a blank, which Windows drops */
#define NameDevice     5   /* a device name, with or without an extension */

/*
 * Whether Windows takes the length bytes at part, one part of a path
 * between backslashes, as the name of a file or folder.  "." and "..",
 * steps rather than names, and the empty part pass.  A device name (CON,
 * PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9, compared without regard to
 * case, with or without an extension: "nul.txt", "Com1 .log") opens the
 * device instead of a file.
 */
int CheckNamePart(const char *part, size_t length);

/* Results of CheckItemDestination. */
#define DestinationSound         0
#define DestinationLineBreak     1   /* the path holds an LF */
#define DestinationEmpty         2   /* nothing after "K|" */
#define DestinationFolder        3   /* ends in a backslash or "/": names a folder */
#define DestinationUnknownKind   4   /* a kind letter other than C S Q P T W F (either case) */
#define DestinationRelative      5   /* "F|" without a drive or UNC start: relative to the current folder */
#define DestinationDriveRelative 6   /* "F|C:name": relative to the drive's current folder */
#define DestinationIncompleteUnc 7   /* "F|\\server" without a share, an empty server or share, or "\\.\" */
#define DestinationNoTarget      8   /* a "T" item while the target folder can only be empty */
#define DestinationBadName       9   /* a part CheckNamePart refuses (*partAt, *partLength) */

/*
 * Whether the installer may install to an item's path spec as setup
 * loading stores it (kind letter, "|", destination).  The destination must
 * be a full path once the kind letter is expanded: below a base folder, or,
 * for "F", beginning with a drive ("C:\") or a UNC share
 * ("\\server\share\"); the target folder counts as empty when
 * targetFolderEmpty is 1 (no "DirTarget" and no upgrade).  Every part of
 * the path after the drive must be a name Windows takes.  Returns a
 * Destination code; on DestinationBadName, *partAt and *partLength (when
 * not NULL) give the refused part's place in pathSpec.
 */
int CheckItemDestination(const char *pathSpec, int targetFolderEmpty, size_t *partAt, size_t *partLength);

/* Results of CheckKeyName. */
#define KeyNameSound           0
#define KeyNameEmpty           1
#define KeyNameOnlyBackslashes 2   /* "\", "\\": the parent key itself */
#define KeyNameEdgeBackslash   3   /* begins or ends with a backslash */
#define KeyNameEmptyPart       4   /* "a\\b" */

/*
 * Whether name may name a registry key below a fixed parent (the Uninstall
 * key, HKCU\Software, a class, a service list).  A name that is empty, all
 * backslashes, begins or ends with one or holds an empty part would name
 * the parent or another key than the one meant: writing there reaches
 * other products' keys, and removing it deletes them.  Returns a KeyName
 * code.
 */
int CheckKeyName(const char *name);

/* The options whose texts name registry keys, in the order they are
 * checked. */
#define KeyOptionTitle      0   /* the registration key: the Title without blanks */
#define KeyOptionRegistry   1
#define KeyOptionRegistryX  2
#define KeyOptionRegistryY  3
#define KeyOptionNTSys      4   /* the NT driver service */
#define KeyOptionFsd        5   /* the static VxD */
#define KEY_OPTION_COUNT    6

extern const char *const KeyOptionNames[KEY_OPTION_COUNT];   /* "Title", "Registry", ... */

/*
 * The first of the options' texts (texts[KeyOption...], as looked up)
 * whose key name CheckKeyName refuses, or -1 when all are sound.  The
 * Title's key name is the Title without blanks and is always checked;
 * the registry options only when they are on (not empty, no "<Key>"), the
 * driver options only when on (also not "N").  *fault gets the KeyName
 * code.
 */
int FindRefusedKeyName(const char *const texts[KEY_OPTION_COUNT], int *fault);

/*
 * 1 when path, the part of a path spec after "K|", climbs above its start
 * with ".." parts ("..\..\x", "a\..\..\x"): below a base folder the file
 * would land outside it, in the folder above the product's or higher.
 * "a\..\b" stays inside and gives 0.  Parts are split at "\" and "/".
 */
int ClimbsAboveStart(const char *path);

#define DirTargetSound   0
#define DirTargetDrive   1   /* holds a ":" ("C:\Acme"): appended to Program Files it names no folder */
#define DirTargetRooted  2   /* begins with "\" or "/": the folder text would hold a doubled backslash */
#define DirTargetClimbs  3   /* ".." parts climb out of the Program Files folder */

/*
 * Whether a "DirTarget" value can follow the Program Files folder: it is
 * a folder below it, so no drive, no leading backslash and no climb out.
 * An empty value (no default folder) is sound.  Returns a DirTarget code.
 */
int CheckDirTarget(const char *value);

/*
 * Where a tab ends an item line's first field (the destination) with more
 * of the path behind it: the offset of that tab in value, or -1.  A tab
 * followed only by blanks and tabs, or by the "," of a shortcut's second
 * field, hides nothing; "T|Read<TAB>Me.txt" installs the file "Read".
 */
long TabInsideFirstField(const char *value);

#endif
