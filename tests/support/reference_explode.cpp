// reference_explode.cpp -- see reference_explode.h.
#include "tests/support/reference_explode.h"

#include <map>
#include <string>

#include "codec/codes.h"

namespace {

// Decodes an imploded stream one bit at a time. ReferenceExplode checks the two header bytes, then
// loops over flag bits, each of which leads either a literal or a length and distance pair.
// BitReader holds the only cursor and an ok flag that no read sets back to true, so several reads
// may run before ok is tested. Input that runs out ends the loop in the shared result 4, with the
// bytes made so far kept in out.
struct BitReader {
    const uint8_t *data;
    size_t size;
    size_t bit = 16;   // after the header
    bool ok = true;
    unsigned One()
    {
        if (bit >= size * 8) {
            ok = false;
            return 0;
        }
        unsigned b = (data[bit / 8] >> (bit % 8)) & 1;
        bit++;
        return b;
    }
    unsigned Plain(unsigned n)   // first bit read is the least significant
    {
        unsigned v = 0;
        for (unsigned i = 0; i < n; i++)
            v |= One() << i;
        return v;
    }
    // Read bits until they spell one of the codes (a complete prefix code:
    // some code always matches); its index, or -1 when the input ran out.
    int Code(const char *const *codes, int n)
    {
        std::string seen;
        for (;;) {
            seen += One() ? '1' : '0';
            if (!ok)
                return -1;
            int found = Lookup(codes, n, seen);
            if (found >= 0)
                return found;
        }
    }
    // The index of the code spelled by text, or -1: a map built once per table.
    static int Lookup(const char *const *codes, int n, const std::string &text)
    {
        // Keyed by the table's address, so a table's contents must not change after its first
        // lookup.
        static std::map<const char *const *, std::map<std::string, int>> maps;
        std::map<std::string, int> &m = maps[codes];
        if (m.empty())
            for (int i = 0; i < n; i++)
                m[codes[i]] = i;
        auto it = m.find(text);
        return it == m.end() ? -1 : it->second;
    }
};

}  // namespace

ReferenceResult ReferenceExplode(const uint8_t *stream, size_t size)
{
    ReferenceResult r{0, {}, 0};
    size_t first = size < 2048 ? size : 2048;
    if (first <= 4) {
        r.result = 3;
        return r;
    }
    unsigned mode = stream[0], dictBits = stream[1];
    // Tested before the mode, so a header wrong in both bytes gives 1, not 2.
    if (dictBits < 4 || dictBits > 6) {
        r.result = 1;
        return r;
    }
    if (mode > 1) {
        r.result = 2;
        return r;
    }
    BitReader in{stream, size};
    for (;;) {
        unsigned flag = in.One();
        if (!in.ok)
            break;
        if (flag == 0) {
            unsigned byte = mode == 0 ? in.Plain(8) : (unsigned)in.Code(kLiteralCodeText, 256);
            if (!in.ok)
                break;
            r.out.push_back((uint8_t)byte);
            continue;
        }
        int code = in.Code(kLengthCodeText, 16);
        if (!in.ok)
            break;
        unsigned length = kLengthBase[code] + in.Plain(kLengthExtra[code]);
        if (!in.ok)
            break;
        if (length == PK_END_LENGTH) {
            r.result = 0;
            r.endBits = in.bit;
            return r;
        }
        int d = in.Code(kDistanceCodeText, 64);
        unsigned low = length == 2 ? 2 : dictBits;
        // Codes carry the high bits: d = 3 with length 2 and low bits 01 gives (3 << 2) + 1 + 1 =
        // 14. When input runs out d may be -1; the ok test below discards it.
        unsigned distance = ((unsigned)d << low) + in.Plain(low) + 1;
        if (!in.ok || distance > r.out.size())
            break;
        // Byte by byte, because the source may overlap the output: distance 1 with length 5
        // repeats the last byte five times.
        for (unsigned i = 0; i < length; i++)
            r.out.push_back(r.out[r.out.size() - distance]);
    }
    r.result = 4;
    return r;
}
