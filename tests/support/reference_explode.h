// reference_explode.h -- a plain, bit-at-a-time decoder of the imploded
// stream, written straight from the format description, to check the real
// decoder against.  Slow and obvious on purpose.
#ifndef REFERENCE_EXPLODE_H
#define REFERENCE_EXPLODE_H

#include <cstddef>
#include <cstdint>
#include <vector>

struct ReferenceResult {
    unsigned result;            // the contract's code: 0, 1, 2, 3 or 4
    std::vector<uint8_t> out;   // the bytes before the end code or the fault
    size_t endBits;             // result 0: bits up to and including the end code (header included)
};

// Expands stream as explode would when its first read gets min(2048, size)
// bytes.
ReferenceResult ReferenceExplode(const uint8_t *stream, size_t size);

#endif
