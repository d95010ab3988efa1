// codec_io.h -- run our implode/explode over byte vectors and record how they
// used their callbacks; build streams token by token; shaped sample inputs.
#ifndef CODEC_IO_H
#define CODEC_IO_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

typedef std::vector<uint8_t> Bytes;

struct CodecRun {
    unsigned result = 0;
    Bytes out;
    std::vector<unsigned> readAsks;     // the size asked by each read
    std::vector<unsigned> writeSizes;   // the size of each block written
    size_t readCalls = 0;
    size_t readsAfterEnd = 0;           // reads made after one returned 0
};

// Our explode over stream; each read delivers at most maxPerRead bytes (0:
// as many as asked).  The work area is exactly EXP_BUFFER_SIZE bytes at
// workOffset bytes into its allocation, so a sanitizer sees any overrun.
CodecRun RunExplode(const Bytes &stream, size_t maxPerRead = 0, size_t workOffset = 0);
// Our implode of data.
CodecRun RunImplode(const Bytes &data, unsigned mode, unsigned dictBytes, size_t maxPerRead = 0);
// Our implode, the stream only (fails the test on a nonzero result).
Bytes Implode(const Bytes &data, unsigned mode, unsigned dictBytes);

// Assembles a stream token by token from the format's tables.
struct StreamBuilder {
    Bytes bytes;
    uint64_t bits = 0;
    unsigned count = 0;
    unsigned dictBits;
    StreamBuilder(unsigned mode, unsigned dictBits);
    void Put(uint32_t value, unsigned n);
    void Literal(uint8_t byte);                  // as the header's mode codes it
    void Copy(unsigned length, unsigned distance);
    void End();                                  // the end code and padding
    Bytes Finish();                              // End() and the bytes
    unsigned mode;
};

// What a stream of tokens expands to, for checking: a plain reference model.
void ReferenceCopy(Bytes *out, unsigned length, unsigned distance);

// Shaped inputs.
Bytes RandomBytes(size_t n, uint32_t seed);
Bytes Text(size_t n);                        // English-like text with line breaks
Bytes RunOf(size_t n, uint8_t byte);
Bytes RepeatAtDistance(size_t distance, size_t repeat, uint32_t seed);  // random bytes, then the first `repeat` again `distance` back
Bytes PairsAtDistance(size_t distance, uint32_t seed);  // pairs that recur exactly `distance` back with nothing longer

// A file read whole; fails the calling test (with the path) when it is absent.
Bytes ReadWholeFile(const std::string &path, bool *ok);
// The first of the names that exists under Wine's i386 Windows folders, or "".
std::string FindWineFile(const char *name);

#endif
