/*
 * log_sum.h -- the sum that ties a stored UninstallLogFile to its
 * registration: SHA-256 over the file's bytes, as 64 lower-case hex digits.
 *
 * The registration stores the sum beside "UninstallString"; the uninstaller
 * sums the file as it reads it and refuses a file whose sum differs.  A
 * cryptographic hash rather than an additive sum: whoever may write the
 * log but not the registration (a user, on NT, of a folder that user can
 * write) must not be able to make a changed log add up to the stored sum.
 * Portable; the registry side is in the _w32 files.
 */
#ifndef LOG_SUM_H
#define LOG_SUM_H

#include "package/core_types.h"
#include "package/file_seam.h"

#define LOG_SUM_TEXT_SIZE 65                 /* 64 hex digits and the NUL */
#define LOG_SUM_VALUE     "UninstallLogSum"  /* the registration's value, REG_SZ */

/* A sum being computed. */
typedef struct {
    uint32_t state[8];
    uint64_t bytes;        /* the count added so far */
    uint8_t block[64];     /* the bytes of the block not yet complete */
    size_t used;
} LogSum;

void StartLogSum(LogSum *sum);
void AddToLogSum(LogSum *sum, const void *data, size_t length);
/* Finish the sum and write it as text (LOG_SUM_TEXT_SIZE bytes). */
void FinishLogSum(LogSum *sum, char *text);

/* 1 when text is a sum as FinishLogSum writes it: 64 hex digits (either
 * case) and nothing else. */
int IsLogSumText(const char *text);

/* 1 when both are sum texts of the same value, letter case aside. */
int SameLogSum(const char *a, const char *b);

/* A seam over another that adds every byte read through it, or written
 * through it, to a sum.  Seeking is passed on; a stream read once from its
 * start to its end is summed whole. */
typedef struct {
    FileSeam *inner;
    LogSum *sum;
} SummingSeamState;

void SummingSeam(FileSeam *seam, SummingSeamState *state, FileSeam *inner, LogSum *sum);

/* Read seam from its position to its end, so that a summing seam has
 * summed every byte (a reader may stop before the end).  Returns 1, or 0
 * on a read error. */
int ReadToEnd(FileSeam *seam);

#endif
