/*
 * items.h -- the item lines of the setup script and the ItemTable.
 *
 * An item line "Item%02d = K|path" names one thing to install: the kind
 * letter K (also the PathPrefixLetter that picks the base folder), "|", an
 * optional backslash and the destination path.  Only "P" in upper case
 * makes a shortcut item, "P|link, T|target"; every other letter makes a
 * file item that owns the next file segment of the package.
 */
#ifndef ITEMS_H
#define ITEMS_H

#include "package/file_seam.h"

#define MAX_ITEMS          64     /* entries of the ItemTable */
#define LAST_ITEM_NUMBER   100    /* item numbers 1 to 100 are tried */
#define ITEM_TEXT_SIZE     128    /* a path spec (an entry's own, or a shortcut's target), with the NUL */
#define ITEM_SOURCE_SIZE   PATH_TEXT_SIZE  /* an entry's source: a whole PackagePath, or a target spec */
#define ITEM_VALUE_SIZE    256    /* an item line's value as looked up */
#define ShortcutItemBytes  400    /* what a shortcut counts for in the progress total */

struct InstallItem {
    char source[ITEM_SOURCE_SIZE];  /* the PackagePath, or a shortcut's target spec (at most 127 characters) */
    uint32_t segmentOffset;         /* first byte of the item's segment; 0 for a shortcut */
    uint32_t segmentLength;         /* bytes of the segment; ShortcutItemBytes for a shortcut */
    char pathSpec[ITEM_TEXT_SIZE];  /* kind letter, "|", destination path */
};

extern InstallItem ItemTable[MAX_ITEMS];
extern uint32_t ItemCount;          /* entries in use */
extern uint32_t TotalItemBytes;     /* sum of all entries' segment lengths */

/* Empty the table (tests and tools call this before building one). */
void ResetItemTable(void);

/* 1 when pathSpec's kind letter makes a shortcut item ("P", upper case only). */
int IsShortcutKind(char kind);

/*
 * Read one item line's value into entry: the path spec and, for a shortcut,
 * the target spec as source.  Returns 1, or 0 when setup loading would
 * reject the line: the second character is not "|"; a shortcut has no ","
 * right after its first field or an empty target; or a path or target does
 * not fit its 127 characters (cutting it would install to another name).
 * The backslash after "|" is kept when it begins a UNC path (KeepsUncStart).
 * The segment fields are left for the caller.
 */
int ReadItemLine(const char *value, InstallItem *entry);

/* How BuildItemTable checks each destination (CheckItemDestination). */
#define DestinationsUnchecked -1   /* not at all: the packaging tool's reader reports each fault itself */
#define DestinationsChecked    0   /* checked, with a target folder to come */
#define DestinationsNoTarget   1   /* checked; the target folder can only stay empty */

/*
 * Build the ItemTable from the "Item%02d" lines of the SetupScript, numbers
 * 1 to 100 in order, missing numbers (or values beginning with "<")
 * skipped.  Each file item takes the segment that runs from the previous
 * marker (first: secondMarker) to the next marker found in package.
 * Returns 1, or 0 with the offending line's whole value in wrongLine
 * (wrongSize bytes): a line ReadItemLine rejects, a destination the
 * installer must not install to (unless destinations is
 * DestinationsUnchecked), a file item with no closing marker, or a 65th
 * item line (the table holds 64).  A file item's
 * source is packagePath whole: the field holds any PackagePath, so a package
 * in a long folder keeps its own name (a path that does not fit is refused
 * as a wrong line, never cut into another file's name).
 */
int BuildItemTable(FileSeam *package, long secondMarker, const char *packagePath, int destinations,
                   char *wrongLine, size_t wrongSize);

#endif
