/*
 * code_tables.h -- where explode's and implode's lookup tables come from,
 * and the one rule for having them ready.
 *
 * Natively (the packaging tool, the tests, the benchmarks) the compiler
 * builds the tables (codes.h) into read-only data: nothing is prepared and
 * PrepareCodeTables does nothing, so the native codec, and every figure its
 * benchmarks print, stays exactly as it was.  setup.exe is compiled with
 * CODEC_TABLES_AT_RUN_TIME: there the two tables (about 3 KB) would be the
 * largest read-only data of the program image, so they are built at run
 * time into static storage from a nibble of code width per symbol, and the
 * image carries 168 bytes and the builder instead.  The tests check that
 * the builder gives the compiler's tables byte for byte.
 *
 * The rule: a program that may run explode or implode on more than one
 * thread calls PrepareCodeTables once on its main thread before it starts
 * any other thread; from then on the tables are only read.  explode and
 * implode call it themselves and build the tables on their first call
 * otherwise, which is safe only in a program that runs the codec on one
 * thread (two first calls at once would build at the same time).
 */
#ifndef CODE_TABLES_H
#define CODE_TABLES_H

#include "codec/codes.h"

/*
 * The run-time builder: the codes by symbol from their widths (codes.h says
 * how widths give values), and explode's tables from those.  Writes every
 * byte of both, so neither need be cleared first.  In every build, for the
 * tests; setup.exe's PrepareCodeTables calls it.
 */
void BuildCodeTables(DecodeTables *decode, CodeSet *codes);

#ifdef CODEC_TABLES_AT_RUN_TIME
/* Written by PrepareCodeTables only; explode and implode read them. */
extern DecodeTables BuiltDecodeTables;
extern CodeSet BuiltCodes;

/* Build the tables unless they are built (see the rule above). */
void PrepareCodeTables(void);
#else
static inline void PrepareCodeTables(void) {}   /* the compiler built them */
#endif

#endif
