/*
 * expansion_ahead_w32.h -- the next file items expanded on other threads
 * while the copy sequence writes the current one.
 *
 * Every file item is its own imploded stream in the package, so the
 * expansion of the files that come next need not wait for the current one
 * to be written.  Worker threads expand them, in item order, into memory;
 * the sequence's own thread takes the expanded bytes of each file in turn
 * and does everything that changes the machine itself: the journal, the
 * writes, the log, progress and the cancel question.  A worker only reads
 * the package and fills memory, so a cancel, a failure or a kill of the
 * process loses nothing of the machine's; what was expanded ahead is
 * simply dropped.
 */
#ifndef EXPANSION_AHEAD_W32_H
#define EXPANSION_AHEAD_W32_H

#include <windows.h>

#include <stdint.h>

/* One piece of a file's expanded bytes, as handed to the sequence. */
struct AheadPiece {
    const uint8_t *data;
    uint32_t size;       /* bytes at data (0 for an empty last piece) */
    uint32_t consumed;   /* segment bytes explode took for it: the progress it makes */
    int last;            /* the file's last piece */
    int failed;          /* the segment could not be read or did not expand: the file fails */
};

/*
 * Start the workers for the file items the sequence will expand (every item
 * not passed over on this system, shortcuts aside), each with its own handle
 * of the package at packagePath.  Starts none on a machine with one
 * processor for this process, or when a handle, the memory or a thread
 * cannot be had: the sequence then expands every file itself.
 */
void StartExpansionAhead(const char *packagePath, int isNT);

/*
 * The sequence is about to expand the segment (offset, length): 1 when it
 * is the next one the workers were given, and its pieces follow through
 * NextAheadPiece; 0 when the sequence must expand it itself.  A segment
 * that is not the next one (an item passed over after a failure) ends the
 * expansion ahead for the rest of the run, as does a file whose pieces
 * were not all taken.
 */
int TakeSegmentAhead(uint32_t offset, uint32_t length);

/*
 * Wait at most waitMs for the next piece of the taken segment.  Returns 1
 * with piece filled in (ReleaseAheadPiece gives its memory back), 0 when
 * none is ready yet.
 */
int NextAheadPiece(AheadPiece *piece, DWORD waitMs);
void ReleaseAheadPiece(void);

/* End the workers, wherever they are, and drop what they expanded.  Called
 * when the item walk ends, whether it completed or not. */
void StopExpansionAhead(void);

#endif
