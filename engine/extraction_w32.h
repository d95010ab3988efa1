/*
 * extraction_w32.h -- put one file item in place from its segment of the
 * package.
 */
#ifndef EXTRACTION_W32_H
#define EXTRACTION_W32_H

#include <windows.h>

#include <stdint.h>

#include "engine/sequence.h"

/* Results of ExtractItemFile. */
#define ExtractFailed 0   /* nothing usable was written; the sequence must stop */
#define FileKept      1   /* kind "C": the installed file is as new or newer and stays */
#define FileWritten   2   /* written, or its replacement at the next restart scheduled */

/*
 * Expand the segment (segmentOffset, segmentLength) of the package file at
 * packagePath into destination, whose folder exists, and give it the
 * PackageFileTime.  kind "C" goes through a temporary (the destination's
 * last character replaced by "$") and keeps an installed file of the same
 * or a newer version; an installed C file in use is replaced at the next
 * restart (RestartNeeded set).  Any other kind overwrites the destination,
 * read-only or not.  Before either of the product's programs in the System
 * folder is replaced, its window is asked to close.  On ExtractFailed the
 * partly written output is gone and "MsgErrCopyFile" with the destination
 * has been shown (owner page), unless the user confirmed a cancel.
 */
int ExtractItemFile(HWND page, char kind, const char *packagePath, uint32_t segmentOffset,
                    uint32_t segmentLength, const char *destination);

/*
 * A cancel was clicked (CancelRequested): ask "MsgQueryCancel" (owner
 * page).  Returns 1 when it was confirmed (CancelRequested stays set), 0
 * when it was answered No (CancelRequested cleared).
 */
int ConfirmPendingCancel(HWND page);

/*
 * The four parts of path's file version, from its version resource, read
 * through the System folder's version.dll.  Returns 1, or 0 when the file
 * has no readable version resource.
 */
int GetFileVersionParts(const char *path, FileVersion *version);

/* True when a directory search for the exact path finds an entry (files
 * and folders alike). */
int FileExists(const char *path);

#endif
