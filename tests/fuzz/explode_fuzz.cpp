// explode_fuzz.cpp -- libFuzzer target for explode.
//
// Every input is expanded by explode, by explode with the 32-bit bit buffer
// of 32-bit builds and by the plain reference decoder; the result codes and
// the bytes delivered must agree, and explode must stay
// inside its buffers (the build adds AddressSanitizer and UBSan).  A result
// of 0 must mean a real end code: the stream cut right after the end code's
// last byte still expands to the same bytes with 0, and cut one byte shorter
// it fails (with 3 when that leaves 4 bytes or fewer) -- a decoder that invented bits past the end of its input (or
// took a damaged stream's early end for success) would accept that.  The
// first input byte also picks how many bytes each read delivers, so short
// reads and block edges are covered too.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "codec/explode_narrow.h"
#include "codec/pkware.h"
#include "tests/support/reference_explode.h"

namespace {

struct Io {
    const uint8_t *data;
    size_t size;
    size_t pos;
    size_t chunk;         // most bytes per read after the first
    bool first;
    std::vector<uint8_t> out;
};

unsigned int Read(char *buf, unsigned int *size, void *param)
{
    Io *io = static_cast<Io *>(param);
    if (*size > 2048)
        abort();   // explode asks for at most 2,048 bytes
    size_t n = io->size - io->pos;
    if (n > *size)
        n = *size;
    if (!io->first && io->chunk && n > io->chunk)
        n = io->chunk;
    io->first = false;
    std::memcpy(buf, io->data + io->pos, n);
    io->pos += n;
    return (unsigned int)n;
}

void Write(char *buf, unsigned int *size, void *param)
{
    Io *io = static_cast<Io *>(param);
    if (*size == 0 || *size > 4096)
        abort();   // blocks of 4,096 and a last, shorter, non-empty one
    if (io->out.size() % 4096)
        abort();   // a short block came before this one
    io->out.insert(io->out.end(), (uint8_t *)buf, (uint8_t *)buf + *size);
}

unsigned Explode(const uint8_t *data, size_t size, size_t chunk, std::vector<uint8_t> *out,
                 unsigned (*decoder)(PkReadFn, PkWriteFn, char *, void *) = explode)
{
    static char work[EXP_BUFFER_SIZE + 1];   // the fuzzer's own buffer, odd address on purpose
    Io io{data, size, 0, chunk, true, {}};
    unsigned r = decoder(Read, Write, work + 1, &io);
    out->swap(io.out);
    return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t inputSize)
{
    if (inputSize < 1)
        return 0;
    static const size_t kChunks[] = {0, 0, 0, 1, 3, 7, 8, 9, 1000};
    size_t chunk = kChunks[input[0] % (sizeof kChunks / sizeof kChunks[0])];
    const uint8_t *data = input + 1;
    size_t size = inputSize - 1;

    std::vector<uint8_t> out;
    unsigned r = Explode(data, size, chunk, &out);
    ReferenceResult want = ReferenceExplode(data, size);
    if (r != want.result || out != want.out)
        abort();
    // The decoder of 32-bit builds must agree as well.
    std::vector<uint8_t> narrow;
    if (Explode(data, size, chunk, &narrow, ExplodeWith32BitBuffer) != r || narrow != out)
        abort();
    if (r == 0) {
        // The end code's last byte; the first read must still bring more
        // than 4 bytes, so the stream keeps at least 5.
        size_t end = (want.endBits + 7) / 8;
        size_t keep = end < 5 ? 5 : end;
        std::vector<uint8_t> again;
        if (Explode(data, keep, chunk, &again) != 0 || again != out)
            abort();
        if (Explode(data, end - 1, chunk, &again) == 0)
            abort();
    }
    return 0;
}
