/*
 * undo_w32.h -- the run's journal on disk and the changes that go through
 * it: every change the installation makes is recorded here, flushed,
 * before it is made (engine/undo.h has the kinds and their inverses).
 *
 * The journal is the Windows folder's "Unsu" + hash of the registration
 * key name + ".suj", the same for every run of the product's packages and
 * for its uninstaller, so the next run finds it before it knows any target
 * folder.  It is made at the first change of a run; CommitRun finishes it
 * (the copies kept aside go, then the journal); RollBackRun plays it
 * backwards; RecoverInterruptedRun plays the journal a run left behind when
 * it died.
 *
 * Every procedure that prepares a change returns 1 when the change may be
 * made and 0 when it must not.  When the cause is the journal (it cannot
 * be written, or is full), LogFullStop is set as for a full log: the copy
 * sequence then stops and rolls back.  Otherwise (a rename or a value that
 * cannot be kept) the caller reports the change as failed, as it would
 * have without the journal.
 */
#ifndef UNDO_W32_H
#define UNDO_W32_H

#include <windows.h>

#define MAX_AHEAD_FILES 64   /* files journaled as new ahead of their writes, in a run (an item table's) */

/* A folder that does not exist is about to be made. */
int JournalFolderMade(const char *path);

/* A file that does not exist is about to be written. */
int JournalNewFile(const char *path);

/* path exists and is about to be replaced: it is renamed aside in its
 * folder (kept until the run completes); path is free afterwards.  0 when
 * it cannot be moved (in use): the file is as it was. */
int JournalReplaceFile(const char *path);

/* As JournalReplaceFile, but a copy is kept and path stays: for a file
 * that must never be missing (the shared uninstaller), replaced afterwards
 * in one rename by PlaceFile. */
int JournalKeepCopy(const char *path);

/* Either of the above, as path exists or not.  A path journaled ahead as
 * new (JournalNewFilesAhead) that is still not there needs no record of
 * its own. */
int JournalFileWrite(const char *path);

/*
 * The files at paths that are not there are about to be written, one after
 * another: their records go to the journal with one flush, where one record
 * at a time would flush once a file.  Recording a new file before it is
 * made is always safe to undo: a file that was never made is simply not
 * there to delete.  When a record or the flush fails, none of the paths
 * counts as journaled (each file is then journaled when it is written, and
 * the broken journal stops the run there).
 */
void JournalNewFilesAhead(const char *const *paths, int count);

/*
 * Put the whole, flushed file temporary in place of final: on NT one
 * MoveFileExA with MOVEFILE_REPLACE_EXISTING, so final is never missing;
 * on 95/98, where MoveFileExA is not implemented, final is deleted and
 * temporary renamed (the journal's K or N record of final covers the
 * moment between).  Returns 1 when temporary is final.
 */
int PlaceFile(const char *temporary, const char *final);

/* destination is about to be replaced by temporary at the next restart. */
int JournalRestartReplace(const char *destination, const char *temporary);

/*
 * Write a registry value with its key (made when missing), its earlier
 * value and the levels of key the write makes journaled first.  Returns 1
 * when written; 0 when not (the key or value could not be written, the
 * earlier value could not be kept, or the journal failed: LogFullStop).
 */
int WriteRegistryValue(HKEY root, const char *key, const char *name, DWORD type, const void *data,
                       DWORD size);

/* A driver service that does not exist is about to be made. */
int JournalServiceMade(const char *name);

/*
 * The run completed: the commit record, then the kept copies go, then the
 * journal.  A kept copy that cannot be deleted (a program renamed aside
 * while it ran) keeps the journal, and the next run finishes the commit.
 */
void CommitRun(void);

/*
 * Undo everything this run changed, last change first, and delete the
 * journal.  Returns 1 when all was undone (also when nothing had changed),
 * 0 when something could not be (in use): the journal then stays, and the
 * next run of the product undoes the rest.
 */
int RollBackRun(void);

/* Results of RecoverInterruptedRun. */
#define RecoveryNone     0   /* no journal of this product */
#define RecoveryDone     1   /* an interrupted run was undone (or its commit finished) */
#define RecoveryStuck    2   /* it could not be undone whole; the user was told */

/*
 * The start of a run (install mode once the Title is loaded, uninstall
 * mode once the log is read): a journal this product's last run left is
 * played first.  Unless AutoMode, a built-in text says so first (caption
 * caption).  Must run before this run's first change, and once the product
 * mutex is held.
 */
int RecoverInterruptedRun(const char *caption);

/*
 * Stop the process right after the Nth change (setup_faults.exe, a test
 * build): a no-op in setup.exe.  Called before each journal record (that
 * is, right after the change before it), in the middle of writing a file,
 * and at the commit.
 */
void FaultPoint(void);

#endif
