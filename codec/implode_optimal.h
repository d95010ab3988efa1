/*
 * implode_optimal.h -- the packaging tool's stronger encoder: the same
 * stream format as implode, with the tokens chosen by an optimal parse over
 * their real code lengths.  Uses the C++ library and memory in proportion to
 * the input; the installer does not link it.
 */
#ifndef IMPLODE_OPTIMAL_H
#define IMPLODE_OPTIMAL_H

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "codec/pkware.h"

#define IMPLODE_CHOOSE_MODE (-1)

// Compress in[0..len) into *out (replaced).  mode: CMP_BINARY, CMP_ASCII, or IMPLODE_CHOOSE_MODE to
// encode both and keep the smaller (ties: binary).  dictBytes: 1024, 2048 or 4096.  variant 0 is the
// best parse; other values make a different but valid choice of tokens (used to re-encode a segment
// whose bytes happen to contain the package's segment marker).  Returns 0, or the contract's 1/2 for a
// bad dictBytes/mode.
int ImplodeOptimal(const uint8_t *in, size_t len, int mode, unsigned dictBytes, unsigned variant,
                   std::vector<uint8_t> *out);

#endif
