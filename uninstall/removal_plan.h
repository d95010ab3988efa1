/*
 * removal_plan.h -- the decisions of the uninstall engine that need no
 * system: which records count, the companion chain, the names built from
 * the Title, the log file and the product's program paths, the registry keys
 * of a record.
 *
 * The engine (uninstall_engine_w32.cpp) walks the log and does what these
 * say; nothing here touches a file or the registry.
 */
#ifndef REMOVAL_PLAN_H
#define REMOVAL_PLAN_H

#include "package/core_types.h"

#define ENGINE_PATH_SIZE   520   /* a record's value (511) and "\*.*", or a companion, with the NUL */
#define KEY_NAME_SIZE      600   /* a registry key built from a record's value, with the NUL */
#define MAX_RECORD_KEYS    5     /* a Y record names five keys */

/* Where a key built from a record lives. */
#define KeyRootCurrentUser   1   /* HKEY_CURRENT_USER */
#define KeyRootLocalMachine  2   /* HKEY_LOCAL_MACHINE */
#define KeyRootClassesRoot   3   /* HKEY_CLASSES_ROOT */

struct RecordKey {
    int root;                    /* one of the KeyRoot codes */
    char name[KEY_NAME_SIZE];
};

/*
 * The registry keys a record deletes, in the order they are deleted, into
 * keys (MAX_RECORD_KEYS entries).  R: "Software\value" under the current
 * user; V: "System\CurrentControlSet\Services\Vxd\value" under the local
 * machine; X: the value under the classes root; Y: the value's
 * "\shell\open\command", "\shell\open", "\shell", "\DefaultIcon" and the
 * value itself under the classes root.  Returns the count: 0 for every other
 * letter and for an empty value (passed over, never the root's own key).
 * Each key is deleted with its subkeys, so a value with an empty name part
 * (a leading backslash, or two in a row) names no key either: the system
 * could read "Software\\Microsoft" as "Software\Microsoft", which no
 * installation made.  A trailing backslash names the key without it.
 */
int RecordKeys(char letter, const char *value, RecordKey *keys);

/*
 * 1 when the record at `at` has a value that fits a valueSize buffer whole
 * (its length up to the CR is at most valueSize - 1).  A longer value would
 * be cut into the name of some other file, so the engine passes over such a
 * record in every pass.
 */
int RecordValueFits(const char *at, size_t valueSize);

/*
 * The companion chain: when path's extension (the text from the last "."
 * in the whole path, compared without regard to case) is ".EXE", ".HLP" or
 * ".FTS", write the next companion's extension, ".DBG", ".FTS" or ".GID",
 * upper case, in its place and return 1; otherwise leave path and return 0.
 * A period inside a folder name gives an extension holding a backslash,
 * which matches nothing.
 */
int NextCompanionPath(char *path);

/* The UninstallKeyName: title with every space removed (tabs stay), into
 * out (size bytes).  Returns 0 when it had to be cut. */
int BuildUninstallKeyName(const char *title, char *out, size_t size);

/* The product's program path: systemFolder (ending in a backslash) followed
 * by program.  Returns 0 when it had to be cut (out then matches no record,
 * because it is emptied). */
int BuildProductProgramPath(const char *systemFolder, const char *program,
                            char *out, size_t size);

/* 1 when a and b are the same text, ASCII letters compared without regard
 * to case. */
int SameTextIgnoringCase(const char *a, const char *b);

/* The folder of path: up to, not including, its last backslash.  Returns 0
 * when path holds no backslash (or the folder does not fit out). */
int FolderOfPath(const char *path, char *out, size_t size);

/* "LogEvnts.dat" in the log file's folder: logPath up to and including its
 * last backslash, then the name.  Returns 0 when it does not fit. */
int BuildLogEventsPath(const char *logPath, char *out, size_t size);

/* 1 when the log from `records` (its first record) holds a record of that
 * letter. */
int LogHasRecord(const char *records, char letter);

#endif
