/*
 * implode_optimal.cpp -- an optimal parse for the imploded stream.
 *
 * Every token's cost in bits is fixed by the format's tables (a literal: 9
 * bits in binary mode, 1 + its code in ASCII mode; a copy: 1 + its length
 * code and extra bits + its distance code + its low bits), so the cheapest
 * stream is a shortest path: a forward pass over the positions keeps the
 * cheapest cost of coding the first i bytes, relaxes the literal at i and
 * every copy that a match finder offers at i, and the path is read back from
 * the end.
 *
 * The match finder offers, for every length, the nearest distance that gives
 * it, which is also the cheapest (the distance codes never get shorter as d
 * grows).  Lengths of 3 and more come from hash chains over three bytes,
 * walked newest first up to MATCH_DEPTH candidates; length 2 comes from the
 * last position of each byte pair, within its 256-byte reach.  Two shortcuts
 * keep the pass quick and cost almost nothing: a match of LONG_MATCH bytes or
 * more is taken as it stands (the positions inside it are not expanded), and
 * the chain walk stops at the longest possible match.
 *
 * A nonzero variant adds a small pseudo-random cost to copies, so the parse
 * picks other tokens where the input leaves a choice; the stream stays valid
 * and expands to the same bytes.  Input that offers no choice at all (no
 * repeats) comes out the same for every variant.
 */
#include "codec/implode_optimal.h"

#include <string.h>

#include "codec/codes.h"

#ifndef MATCH_DEPTH
#define MATCH_DEPTH  1024
#endif
#define MATCH_DEPTH_      /* chain candidates tried per position */
#ifndef LONG_MATCH
#define LONG_MATCH   300
#endif
#define LONG_MATCH_      /* a match this long is taken without looking inside it */
#define HASH3_BITS   16

namespace {

constexpr EncodeTables kEncode = BuildEncodeTables();

struct Match {
    unsigned length;
    unsigned distance;
};

struct BitWriter {
    std::vector<uint8_t> *out;
    uint64_t bits = 0;
    unsigned count = 0;
    void Put(uint32_t value, unsigned n)
    {
        bits |= (uint64_t)value << count;
        count += n;
        while (count >= 8) {
            out->push_back((uint8_t)bits);
            bits >>= 8;
            count -= 8;
        }
    }
    void Finish()
    {
        if (count)
            out->push_back((uint8_t)bits);
        bits = 0;
        count = 0;
    }
};

unsigned LowBits(unsigned length, unsigned dictBits) { return length == 2 ? 2 : dictBits; }

unsigned CopyCost(unsigned length, unsigned distance, unsigned dictBits)
{
    unsigned low = LowBits(length, dictBits);
    return 1u + kEncode.lengthBits[length] + kEncode.distanceBits[(distance - 1) >> low] + low;
}

unsigned LiteralCost(unsigned mode, uint8_t byte)
{
    return mode == CMP_BINARY ? 9u : 1u + kEncode.literalBits[byte];
}

unsigned MatchLength(const uint8_t *a, const uint8_t *b, unsigned limit)
{
    unsigned n = 0;
    while (n + 8 <= limit) {
        uint64_t x, y;
        memcpy(&x, a + n, 8);
        memcpy(&y, b + n, 8);
        if (x != y)
            return n + ((unsigned)__builtin_ctzll(x ^ y) >> 3);
        n += 8;
    }
    while (n < limit && a[n] == b[n])
        n++;
    return n;
}

uint32_t Mix(uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

/* The matches offered at every position, found once and shared by both
 * literal modes: per position a run of (length, nearest distance) with
 * growing lengths, the length-2 entry first when there is one. */
struct MatchTable {
    std::vector<uint32_t> first;    /* index into matches, per position, and one more */
    std::vector<Match> matches;
};

void FindAllMatches(const uint8_t *in, size_t len, unsigned dictBytes, MatchTable *t)
{
    t->first.assign(len + 1, 0);
    t->matches.clear();
    std::vector<int32_t> head3((size_t)1 << HASH3_BITS, -1);
    std::vector<int32_t> prev3(len, -1);
    std::vector<int32_t> last2(65536, -1);
    size_t skipUntil = 0;
    for (size_t i = 0; i < len; i++) {
        t->first[i] = (uint32_t)t->matches.size();
        unsigned limit = len - i < PK_MAX_LENGTH ? (unsigned)(len - i) : PK_MAX_LENGTH;
        unsigned pair = i + 1 < len ? (unsigned)(in[i] << 8 | in[i + 1]) : 0;
        uint32_t h = i + 2 < len ? ((uint32_t)(in[i] << 16 | in[i + 1] << 8 | in[i + 2]) * 2654435761u) >> (32 - HASH3_BITS) : 0;
        if (i >= skipUntil) {
            if (i + 1 < len && last2[pair] >= 0 && i - (size_t)last2[pair] <= PK_SHORT_REACH)
                t->matches.push_back({2, (unsigned)(i - (size_t)last2[pair])});
            if (i + 2 < len) {
                unsigned best = 2;
                int32_t candidate = head3[h];
                for (unsigned depth = MATCH_DEPTH; depth && candidate >= 0 && i - (size_t)candidate <= dictBytes; depth--) {
                    const uint8_t *there = in + candidate;
                    if (there[best] == in[i + best]) {
                        unsigned length = MatchLength(there, in + i, limit);
                        if (length > best) {
                            best = length;
                            t->matches.push_back({length, (unsigned)(i - (size_t)candidate)});
                            if (length >= limit)
                                break;
                        }
                    }
                    candidate = prev3[candidate];
                }
                if (best >= LONG_MATCH)
                    skipUntil = i + best;
            }
        }
        if (i + 1 < len)
            last2[pair] = (int32_t)i;
        if (i + 2 < len) {
            prev3[i] = head3[h];
            head3[h] = (int32_t)i;
        }
    }
    t->first[len] = (uint32_t)t->matches.size();
}

/* The cheapest parse of in[] with the offered matches, written as a stream. */
void EncodeParse(const uint8_t *in, size_t len, unsigned mode, unsigned dictBits, unsigned variant,
                 const MatchTable &t, std::vector<uint8_t> *out)
{
    const uint32_t kNone = 0xFFFFFFFFu;
    std::vector<uint32_t> cost(len + 1, kNone);
    std::vector<uint16_t> tokenLength(len + 1, 0);   /* 1: literal; else the copy length */
    std::vector<uint16_t> tokenDistance(len + 1, 0);
    cost[0] = 0;
    for (size_t i = 0; i < len; i++) {
        uint32_t here = cost[i];
        uint32_t c = here + LiteralCost(mode, in[i]);
        if (c < cost[i + 1]) {
            cost[i + 1] = c;
            tokenLength[i + 1] = 1;
        }
        unsigned penalty = variant ? Mix((uint32_t)i * 2654435761u ^ variant * 0x9E3779B9u) % 3 : 0;
        unsigned from = 2;
        unsigned longest = 0;
        for (uint32_t k = t.first[i]; k < t.first[i + 1]; k++) {
            const Match &m = t.matches[k];
            if (m.length > 2 && from == 2)
                from = 3;   /* length 2 only from the pair entry, the one within its reach */
            unsigned top = m.length < LONG_MATCH ? m.length : LONG_MATCH - 1;
            for (unsigned l = from; l <= top; l++) {
                c = here + CopyCost(l, m.distance, dictBits) + penalty;
                if (c < cost[i + l]) {
                    cost[i + l] = c;
                    tokenLength[i + l] = (uint16_t)l;
                    tokenDistance[i + l] = (uint16_t)m.distance;
                }
            }
            if (top + 1 > from)
                from = top + 1;
            if (m.length >= LONG_MATCH) {
                /* a long match: only its full length */
                c = here + CopyCost(m.length, m.distance, dictBits) + penalty;
                if (c < cost[i + m.length]) {
                    cost[i + m.length] = c;
                    tokenLength[i + m.length] = (uint16_t)m.length;
                    tokenDistance[i + m.length] = (uint16_t)m.distance;
                }
            }
            longest = m.length;
        }
        /* A long match is taken whole: the positions inside it start nothing
         * (the match finder offered nothing there either). */
        if (longest >= LONG_MATCH)
            i += longest - 1;
    }

    /* Read the path back from the end, then write it forwards. */
    std::vector<uint32_t> path;
    for (size_t at = len; at > 0; at -= tokenLength[at] == 1 ? 1 : tokenLength[at])
        path.push_back((uint32_t)at);

    out->clear();
    out->reserve(len / 2 + 16);
    out->push_back((uint8_t)mode);
    out->push_back((uint8_t)dictBits);
    BitWriter w{out};
    size_t pos = 0;
    for (size_t k = path.size(); k-- > 0;) {
        size_t at = path[k];
        if (tokenLength[at] == 1) {
            uint8_t byte = in[pos];
            if (mode == CMP_BINARY)
                w.Put((uint32_t)byte << 1, 9);
            else
                w.Put((uint32_t)kEncode.literalValue[byte] << 1, 1u + kEncode.literalBits[byte]);
            pos++;
        } else {
            unsigned length = tokenLength[at], distance = tokenDistance[at];
            unsigned low = LowBits(length, dictBits);
            unsigned d = (distance - 1) >> low;
            w.Put(1u | kEncode.lengthValue[length] << 1, 1u + kEncode.lengthBits[length]);
            w.Put(kEncode.distanceValue[d] | ((distance - 1) & ((1u << low) - 1)) << kEncode.distanceBits[d],
                  kEncode.distanceBits[d] + low);
            pos += length;
        }
    }
    w.Put(1u | kEncode.lengthValue[PK_END_LENGTH] << 1, 1u + kEncode.lengthBits[PK_END_LENGTH]);
    w.Finish();
}

}  // namespace

int ImplodeOptimal(const uint8_t *in, size_t len, int mode, unsigned dictBytes, unsigned variant,
                   std::vector<uint8_t> *out)
{
    unsigned dictBits;
    switch (dictBytes) {
    case 1024: dictBits = 4; break;
    case 2048: dictBits = 5; break;
    case 4096: dictBits = 6; break;
    default: return CMP_INVALID_DICTSIZE;
    }
    if (mode != CMP_BINARY && mode != CMP_ASCII && mode != IMPLODE_CHOOSE_MODE)
        return CMP_INVALID_MODE;

    MatchTable table;
    FindAllMatches(in, len, dictBytes, &table);
    if (mode != IMPLODE_CHOOSE_MODE) {
        EncodeParse(in, len, (unsigned)mode, dictBits, variant, table, out);
        return CMP_NO_ERROR;
    }
    std::vector<uint8_t> ascii;
    EncodeParse(in, len, CMP_BINARY, dictBits, variant, table, out);
    EncodeParse(in, len, CMP_ASCII, dictBits, variant, table, &ascii);
    if (ascii.size() < out->size())
        out->swap(ascii);
    return CMP_NO_ERROR;
}
