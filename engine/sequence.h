/*
 * sequence.h -- the installation sequence's decisions over texts and
 * numbers: item paths, directory levels, versions, progress, free space and
 * the options that switch a step on.
 *
 * Nothing here touches a file, a window or the registry; the copy page
 * (copy_page_w32.cpp), the extraction (extraction_w32.cpp) and the
 * directories and shortcuts (directories_w32.cpp) do what these say.  The
 * folders come in as arguments, since the Win32 state is not visible here.
 */
#ifndef SEQUENCE_H
#define SEQUENCE_H

#include "package/core_types.h"
#include "package/setup_options.h"

#define INSTALL_PATH_SIZE 260   /* a full item path and its NUL: a folder (127) and a destination (125) fit */
/* The NT driver's image path and its NUL: a System folder and a
 * "RegistryNTSys" text of 127 characters each, "drivers\" and ".sys". */
#define DRIVER_IMAGE_PATH_SIZE (FOLDER_TEXT_SIZE - 1 + 8 + REGISTRY_TEXT_SIZE - 1 + 4 + 1)

/* The base folders of the PathPrefixLetters, each ending in a backslash
 * (the target folder may be empty). */
struct InstallFolders {
    const char *systemFolder;     /* C, Q, S */
    const char *programsFolder;   /* P */
    const char *targetFolder;     /* T */
    const char *windowsFolder;    /* W */
};

/* Progress of the copy page.  BytesDone: item bytes consumed, reset by the
 * copy sequence, advanced by every extraction read and by each shortcut
 * made.  BarPosition: the steps the bar has been advanced (0 to 100), never
 * reset within a process. */
extern uint32_t BytesDone;
extern uint16_t BarPosition;

/* Clear both progress counters (tests call this first). */
void ResetProgress(void);

/*
 * Expand an item's path spec into a full path in out (size bytes).  The
 * spec's first character, upper-cased, picks the base: C, Q and S the
 * System folder, P the program-menu folder, T the target folder, W the
 * Windows folder, any other letter no base.  The first two characters (the
 * letter and its separator, whatever that is) and a backslash right after
 * them are skipped, except the first of the two that begin a UNC path of a
 * letter without base (KeepsUncStart); the base is followed by the rest.  Returns 1, or 0 when
 * the path does not fit out (out is then empty: a cut path names some other
 * file).
 */
int ExpandItemPath(char *out, size_t size, const char *spec, const InstallFolders *folders);

/*
 * Split a full path for "MsgCopying3": the file name after the last
 * backslash, and the folder up to and including it (empty when the path
 * holds no backslash).  Each output is cut to its size; returns 1 when both
 * fitted whole.
 */
int SplitItemPath(const char *path, char *name, size_t nameSize, char *folder, size_t folderSize);

/*
 * The directory levels of path's folder, outermost first: the prefixes
 * that end just before each backslash after the first three characters
 * (the drive root, never created) and, in a UNC path, after the share
 * ("\\server\share\").  Returns the length of the first level
 * whose closing backslash stands at or after index from, or 0 when there is
 * none.  Walk them with
 *     for (size_t end = NextDirectoryLevel(path, 3); end; end = NextDirectoryLevel(path, end + 1))
 * For C:\A\B\file.txt the levels are C:\A (4) and C:\A\B (6).
 */
size_t NextDirectoryLevel(const char *path, size_t from);

/* The four-part file version: major, minor, build, revision. */
struct FileVersion {
    uint16_t part[4];
};

/* Compare two versions part by part, the first part that differs deciding:
 * below 0 when a is older than b, 0 when equal, above 0 when newer. */
int CompareFileVersions(const FileVersion *a, const FileVersion *b);

/* 1 when a C item's installed file stays: its version is the same as the
 * new file's or newer. */
int KeepInstalledVersion(const FileVersion *installed, const FileVersion *fresh);

/*
 * The whole percentage done * 100 / total, computed with a 64-bit product
 * so that a package of more than 42,949,672 bytes still shows the right
 * figure; held at 100, and 100 for a total of 0.
 */
uint16_t ProgressPercent(uint32_t done, uint32_t total);

/*
 * "NeededSpace" in bytes: blanks, an optional sign and decimal digits, as
 * a C library reads a long, anything behind them ignored.  A text that is
 * empty or holds no number counts as 0, and so does a negative number (no
 * space is needed).  Values beyond 64 bits are held at the largest.
 */
uint64_t ReadNeededSpace(const char *text);

/*
 * Whether a drive has room for neededBytes: its free sectors (sectors per
 * cluster times free clusters) are at least the needed bytes divided by the
 * bytes per sector, rounded down.  Both sides are 64-bit, so a large drive's
 * product does not wrap round.  A report of 0 bytes per sector is no valid
 * figure: the check then passes (as for a drive that cannot be queried).
 */
int EnoughFreeSpace(uint64_t neededBytes, uint32_t sectorsPerCluster, uint32_t bytesPerSector,
                    uint32_t freeClusters);

/* The free-space check runs only when something is needed and there is a
 * target folder: 1 then. */
int FreeSpaceCheckWanted(uint64_t neededBytes, const char *targetFolder);

/* "Registry", "RegistryX", "RegistryY": on when the text is not empty and
 * is no missing key's "<Key>" (every text that begins with "<" counts as
 * absent, as for the driver options). */
int RegistryOptionOn(const char *text);

/* "RegistryNTSys", "RegistryFsd": on when the text is not empty, does not
 * begin with "<" and is not the one letter "N" in either case. */
int DriverOptionOn(const char *text);

/* The image path of the NT driver service: the System folder (ending in a
 * backslash), "drivers\", the service name and ".sys".  Returns 1, or 0
 * when it does not fit out (size bytes; out is then empty: a cut path would
 * register some other file as the driver). */
int BuildDriverImagePath(const char *systemFolder, const char *serviceName, char *out, size_t size);

/* The record a written file gets: "Q", "S" or "C" for those upper-case
 * kind letters, "F" for every other. */
char FileRecordLetter(char kind);

/* 1 when the item is passed over on this platform: an "S" item on Windows
 * NT, a "Q" item on Windows 95/98. */
int ItemPassedOver(char kind, int isNT);

/* The temporary of a C item: the destination with its last character
 * replaced by "$" (.DLL gives .DL$).  Returns 0 for an empty destination
 * or one that does not fit out. */
int TemporaryPathOf(const char *destination, char *out, size_t size);

/* 1 when the log has room for a record with this value (and the NUL
 * behind it), so the change it records may be made. */
int LogRecordFits(const char *value);

/* 1 when the log has room for a record whose value has valueLength
 * characters. */
int LogRecordOfLengthFits(size_t valueLength);

#endif
