/*
 * pkware.h -- the calling contract of implode and explode.
 *
 * The two entry points keep the contract of the PKWARE Data Compression
 * Library that the setup package format was made with: callbacks for input
 * and output, a work area from the caller, nothing else allocated.  They are
 * C++ functions, so their symbols never clash with a C library that exports
 * the same names (the test peers do).
 *
 * Stream header: byte 0 the literal mode (CMP_BINARY 0, CMP_ASCII 1), byte 1
 * the dictionary bits (4, 5, 6: 1,024, 2,048, 4,096 bytes).
 */
#ifndef PKWARE_H
#define PKWARE_H

#define CMP_BINARY 0
#define CMP_ASCII  1

#define EXP_BUFFER_SIZE 12596   /* explode's work area */
#define CMP_BUFFER_SIZE 36312   /* implode's work area */

/* explode results, in the order they are tested */
#define CMP_NO_ERROR          0
#define CMP_INVALID_DICTSIZE  1
#define CMP_INVALID_MODE      2
#define CMP_BAD_DATA          3   /* the first read delivered 4 bytes or fewer */
#define CMP_ABORT             4   /* bad code, distance before the start, input ran out */

/* Place at most *size bytes into buf; return how many, 0 at the end. */
typedef unsigned int (*PkReadFn)(char *buf, unsigned int *size, void *param);
/* Take *size bytes from buf. */
typedef void (*PkWriteFn)(char *buf, unsigned int *size, void *param);

unsigned int explode(PkReadFn read, PkWriteFn write, char *work, void *param);
unsigned int implode(PkReadFn read, PkWriteFn write, char *work, void *param,
                     unsigned int *type, unsigned int *dsize);

#endif
