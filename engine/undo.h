/*
 * undo.h -- every kind of change an installation makes, and its inverse.
 *
 * Before the installer changes anything on the system it writes a record
 * of the change into the run's journal (undo_w32.cpp writes it, flushed, to
 * a file in the Windows folder).  A roll-back, and the next start after a
 * run that died, play the journal backwards: what the run created goes,
 * what it replaced comes back from the copy kept aside, what it overwrote
 * in the registry gets its earlier value.  Folders and keys that existed
 * before are never removed.  A completed run writes a commit record, then
 * deletes the copies it kept, then the journal.
 *
 * Here are the journal's format and the decisions: which records are
 * whole, what undoing each one means, what finishing a commit deletes.
 * The calls themselves go through an UndoSeam, so the tests run every
 * decision over a fake file system and registry.
 *
 * Format notes.  A journal is text, one record a line:
 *     kind TAB field TAB field ... TAB sum CR LF
 * kind is one letter (below); a field holds no TAB, CR, LF or NUL (paths
 * and key names never do; value data is written in hexadecimal); sum is
 * eight lower-case hex digits, the 32-bit sum of every byte of the line
 * before the TAB that precedes it.  A record counts only when its CR LF
 * stands and its sum matches: a journal cut at its end (a crash while it
 * was written, or a file the system filled with zeros) is read up to its
 * last whole record, and nothing behind a bad record is read.  The first
 * record is the header "J", naming the product's registration key.
 *
 *   J keyName                            the header
 *   D path                               a folder is about to be made
 *   N path                               a file that did not exist is about to be made
 *   K path kept                          path (which exists) is about to be replaced;
 *                                        its earlier bytes are (or are about to be) in kept
 *   T destination temporary              destination is to be replaced by temporary at the next restart
 *   Y root key                           a registry key that did not exist is about to be made
 *   V root key name existed type data    a value is about to be written; its earlier
 *                                        type and data (hex) when existed is 1
 *   S service                            a driver service is about to be made
 *   Z                                    the run completed: only the kept copies remain to go
 *
 * root is "U" (HKEY_CURRENT_USER), "M" (HKEY_LOCAL_MACHINE) or "C"
 * (HKEY_CLASSES_ROOT).  Each record is written before its change, so a
 * record may name a change that never happened; every undo below is a
 * no-op on what is not there, and playing a journal twice does no harm.
 */
#ifndef UNDO_H
#define UNDO_H

#include "package/core_types.h"

#define JOURNAL_SIZE        131072   /* a run's whole journal, as it is kept in memory and read back */
#define JOURNAL_MAX_RECORDS 4096     /* records of one journal */
#define JOURNAL_FIELDS      6        /* fields of the largest record, V */
#define JOURNAL_FIELD_SIZE  1040     /* one field and its NUL: a path (259), or a value's data in hex */
#define JOURNAL_RECORD_SIZE (JOURNAL_FIELDS * JOURNAL_FIELD_SIZE + 16)   /* one formatted record */
#define UNDO_VALUE_SIZE     512      /* the earlier data of a registry value the journal keeps */
#define UNDO_PATH_SIZE      272      /* a path, its kept name's suffix, and the NUL */
#define UNDO_KEY_SIZE       600      /* a registry key path and its NUL */
#define JOURNAL_NAME_PREFIX "Unsu"   /* the journal is WindowsFolder + "Unsu" + 8 hex digits + ".suj" */
#define KEPT_SUFFIX         ".su~"   /* a kept copy is its path + ".su~" + a number, in the same folder */
#define MAX_KEPT_NUMBER     99

/* Registry roots in journal records. */
#define UndoRootCurrentUser  'U'
#define UndoRootLocalMachine 'M'
#define UndoRootClassesRoot  'C'

/* One record as read: its kind and up to JOURNAL_FIELDS fields. */
struct JournalRecord {
    char kind;
    int fieldCount;
    char field[JOURNAL_FIELDS][JOURNAL_FIELD_SIZE];
};

/*
 * Format one record into out (size bytes, NUL behind it).  Returns its
 * length without the NUL, or 0 when a field holds a TAB, CR, LF, is longer
 * than JOURNAL_FIELD_SIZE - 1, or the record does not fit: nothing may be
 * journaled that cannot be read back whole.
 */
size_t FormatJournalRecord(char *out, size_t size, char kind, const char *const *fields, int count);

/*
 * Read the record at text (avail bytes left).  Returns its length with its
 * CR LF when it is whole (its line ends in CR LF within avail, its sum
 * matches, its kind is a letter, its fields fit), filling record; 0
 * otherwise.
 */
size_t ReadJournalRecord(const char *text, size_t avail, JournalRecord *record);

/*
 * The whole records of a journal text, front to back, into offsets (at
 * most JOURNAL_MAX_RECORDS): the first record must be a header "J" naming
 * keyName exactly (NULL accepts any); reading stops at the first record
 * that is not whole.  Returns the count, 0 when the text has no valid
 * header (such a journal holds nothing to undo).
 */
int IndexJournal(const char *text, size_t length, const char *keyName, size_t *offsets);

/* 1 when the last whole record of an indexed journal is the commit "Z". */
int JournalCommitted(const char *text, const size_t *offsets, int count);

/* What undoing a change can do. */
#define UndoDone     1   /* undone, or nothing was there to undo */
#define UndoFailed   0   /* it could not be undone (a file in use, no access) */
#define UndoLeft     2   /* left on purpose: a folder or key the run made now holds something else */

/*
 * The calls the journal's replay makes.  Each returns UndoDone when the
 * thing is as asked afterwards (also when it was so already), UndoFailed,
 * or (RemoveFolder, DeleteKey) UndoLeft when the folder or key is not
 * empty.
 */
struct UndoSeam {
    void *ctx;
    int (*Exists)(void *ctx, const char *path);              /* 1 or 0, files and folders alike */
    int (*RemoveFile)(void *ctx, const char *path);
    int (*RemoveFolder)(void *ctx, const char *path);        /* only when empty */
    int (*RestoreKept)(void *ctx, const char *kept, const char *path);   /* kept over path; kept is gone after */
    int (*CancelRestartReplace)(void *ctx, const char *destination, const char *temporary);
    int (*DeleteKey)(void *ctx, char root, const char *key); /* only when it has no value and no subkey */
    int (*SetValue)(void *ctx, char root, const char *key, const char *name, uint32_t type,
                    const uint8_t *data, size_t size);
    int (*DeleteValue)(void *ctx, char root, const char *key, const char *name);
    int (*DeleteService)(void *ctx, const char *name);

    /* What the change side needs besides. */
    int (*Append)(void *ctx, const char *record, size_t length);   /* 1 when the record is on disk, flushed */
    int (*MoveFile)(void *ctx, const char *from, const char *to);  /* 1 when renamed; to does not exist */
    int (*CopyFile)(void *ctx, const char *from, const char *to);  /* 1 when the whole copy is on disk */
    int (*KeyExists)(void *ctx, char root, const char *key);       /* 1 or 0 */
    /* The value's type and data: 1 when it exists (data fits capacity),
     * 0 when there is none, -1 when it cannot be read or is larger. */
    int (*ReadValue)(void *ctx, char root, const char *key, const char *name, uint32_t *type,
                     uint8_t *data, size_t *size, size_t capacity);
};

/* Results of the change side: the journal is written before the change. */
#define ChangeReady       1   /* recorded (and for a kept copy: kept); the change may be made */
#define ChangeFailed      0   /* the preparation itself failed (a rename, a copy); nothing to undo is left */
#define ChangeUnrecorded -1   /* the journal could not be written: the change must not be made */

/* The header: the first record of a new journal. */
int JournalHeader(const UndoSeam *seam, const char *keyName);

/* A folder that does not exist is about to be made (D). */
int PrepareFolder(const UndoSeam *seam, const char *path);

/* A file that does not exist is about to be written (N). */
int PrepareNewFile(const UndoSeam *seam, const char *path);

/*
 * path exists and is about to be replaced: rename it aside to the first
 * free kept name (K, then the rename), so no copy and no room on another
 * drive are needed.  path is then free for the new file.  kept gets the
 * name (UNDO_PATH_SIZE bytes).  ChangeFailed when no name is free or the
 * rename fails (a file in use): the file is untouched.
 */
int KeepAside(const UndoSeam *seam, const char *path, char *kept);

/*
 * As KeepAside, but path stays where it is and a copy is kept (N for the
 * copy, the copy, then K): for a file that must never be missing, such as
 * the shared uninstaller, which is then replaced in one rename.
 */
int KeepCopy(const UndoSeam *seam, const char *path, char *kept);

/* destination is about to be replaced by temporary at the next restart (T). */
int PrepareRestartReplace(const UndoSeam *seam, const char *destination, const char *temporary);

/*
 * A registry value is about to be written: a Y record for each level of
 * key that does not exist, outermost first, then V with the value's
 * earlier type and data.  ChangeFailed when the earlier value cannot be
 * read or is larger than UNDO_VALUE_SIZE: it could not be put back.
 */
int PrepareValue(const UndoSeam *seam, char root, const char *key, const char *name);

/* A driver service that does not exist is about to be made (S). */
int PrepareService(const UndoSeam *seam, const char *name);

/* The run completed (Z): from here on the journal is finished, not undone. */
int JournalCommit(const UndoSeam *seam);

/*
 * Undo one record through the seam.  Returns UndoDone, UndoFailed or
 * UndoLeft; a record of a kind that changes nothing (J, Z, or unknown)
 * gives UndoDone.
 */
int UndoRecord(const JournalRecord *record, const UndoSeam *seam);

/*
 * Play an indexed journal: when it is committed, finish the commit
 * (FinishCommit); otherwise undo every record, last first.  Returns the
 * number of records that could not be undone (0: the journal may go).
 */
int PlayJournal(const char *text, size_t length, const size_t *offsets, int count, const UndoSeam *seam);

/*
 * A completed run: delete the copy each K record kept (those already gone
 * count as deleted).  Returns the number that could not be deleted.
 */
int FinishCommit(const char *text, size_t length, const size_t *offsets, int count, const UndoSeam *seam);

/*
 * The journal's path: windowsFolder (ending in a backslash), "Unsu", eight
 * hex digits of the FNV-1a hash of keyName, ".suj".  The name is the same
 * for every run of the product's packages and its uninstaller, and holds
 * none of the key name's characters, which a file name may not take.
 * Returns 1, or 0 when it does not fit out (size bytes; out is emptied).
 */
int BuildJournalPath(const char *windowsFolder, const char *keyName, char *out, size_t size);

/* The n-th kept name of path: path + ".su~" + n (0 to 99).  Returns 0
 * when it does not fit out (size bytes). */
int BuildKeptPath(const char *path, int n, char *out, size_t size);

/*
 * Take back a replacement at the next restart from where the system keeps
 * it.  NT: list is the REG_MULTI_SZ value PendingFileRenameOperations
 * (pairs of texts: a source "\??\path", a target "\??\path", "!\??\path"
 * to replace, or "" to delete; the list ends in an empty text), length its
 * bytes.  The pair deleting destination and the pair renaming temporary
 * (to destination) go, letter case aside; other pairs stay in their
 * order.  Returns the new length (an empty list keeps its one NUL).
 */
size_t RemovePendingRenames(char *list, size_t length, const char *destination, const char *temporary);

/*
 * 95/98: text is WININIT.INI (length bytes).  In its [Rename] section the
 * lines "NUL=destination" and "destination=temporary" go (letter case
 * aside; names as written there, which callers pass in their short form).
 * Returns the new length.
 */
size_t RemoveWininitRenames(char *text, size_t length, const char *destination, const char *temporary);

/* Hex text of size bytes into out (2 * size + 1 bytes); and back: returns
 * the number of bytes, or -1 for a text that is not whole hex pairs or
 * does not fit (capacity bytes). */
void EncodeHex(const uint8_t *data, size_t size, char *out);
long DecodeHex(const char *text, uint8_t *out, size_t capacity);

#endif
