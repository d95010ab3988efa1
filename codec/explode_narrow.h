/*
 * explode_narrow.h -- explode with the 32-bit bit buffer of 32-bit builds,
 * on any machine.
 *
 * explode keeps its bit buffer in the machine's word: 64 bits on x86-64,
 * 32 bits on i686, where copies are decoded in two halves (explode.cpp).
 * The native tests and the fuzzer run this one beside explode, so that the
 * decoder setup.exe runs is checked on every build.  Same contract and
 * results as explode (pkware.h).
 */
#ifndef EXPLODE_NARROW_H
#define EXPLODE_NARROW_H

#include "codec/pkware.h"

unsigned int ExplodeWith32BitBuffer(PkReadFn read, PkWriteFn write, char *work, void *param);

#endif
