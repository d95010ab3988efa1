/*
 * implode.cpp -- compress through the library's callbacks: the contract's
 * implode.
 *
 * Everything implode keeps lives in the caller's work area of
 * CMP_BUFFER_SIZE bytes: the callbacks, an input window with the dictionary
 * in front of the bytes still to code, hash chains over byte pairs and the
 * output block.  Nothing is allocated, and nothing static is written but
 * setup.exe's code tables, which implode fills on its first call unless the
 * program has prepared them (code_tables.h).
 *
 * The matcher is a lazy hash-chain matcher.  Chains link every earlier
 * position with the same hash of its first two bytes, newest first, at most
 * one dictionary back.  At each position the longest match on the chain is
 * taken unless the next position has a longer one; a short match is taken
 * only when its code is shorter than the literals it replaces, and a copy of
 * length 2 only within its 256-byte reach.  The packaging tool's stronger
 * parse is implode_optimal.cpp; both write the same format.
 *
 * Input is read in requests of 4,096 bytes until a read returns 0; output goes
 * to the write callback in blocks of 2,048 bytes and a last, shorter block.
 * Results: CMP_NO_ERROR (0); CMP_INVALID_DICTSIZE (1) when *dsize is not
 * 1,024, 2,048 or 4,096; CMP_INVALID_MODE (2) when *type is not CMP_BINARY or
 * CMP_ASCII.  Nothing is read or written on an error.
 */
#include <string.h>

#include "codec/code_tables.h"
#include "codec/codes.h"
#include "codec/pkware.h"

#define IMP_READ_SIZE    4096                 /* bytes asked of each read */
#define IMP_BLOCK_SIZE   2048                 /* bytes per write */
#define IMP_HISTORY      PK_MAX_DICT
#define IMP_SLIDE_AT     (2 * IMP_HISTORY)    /* move the window down once coding gets here */
#define IMP_LOOKAHEAD    (PK_MAX_LENGTH + 2)  /* bytes wanted ahead of the coding position */
#define IMP_WINDOW_SIZE  (IMP_SLIDE_AT + IMP_LOOKAHEAD + IMP_READ_SIZE)
#ifndef IMP_HASH_BITS
#define IMP_HASH_BITS    12                   /* chains: hash of three bytes */
#endif
#define IMP_HASH_SIZE    (1u << IMP_HASH_BITS)
#ifndef IMP_PAIR_BITS
#define IMP_PAIR_BITS    12                   /* newest position per hash of two bytes */
#endif
#define IMP_PAIR_SIZE    (1u << IMP_PAIR_BITS)
#ifndef IMP_CHAIN_DEPTH
#define IMP_CHAIN_DEPTH  1024                 /* candidates tried per position */
#endif
#ifndef IMP_NICE_LENGTH
#define IMP_NICE_LENGTH  64                   /* a match this long ends the chain walk */
#endif
#ifndef IMP_GOOD_LENGTH
#define IMP_GOOD_LENGTH  32                   /* a match this long is taken without looking ahead */
#endif

/* The per-byte steps are inlined into the coding loop: as calls they cost
 * more than their work on incompressible input, where every byte is a
 * search that finds nothing and a literal. */
#if defined(__GNUC__)
#define IMP_INLINE inline __attribute__((always_inline))
#else
#define IMP_INLINE inline
#endif

struct ImplodeState {
    PkReadFn read;
    PkWriteFn write;
    void *param;
    uint64_t bits;          /* output bits not yet in out[], first bit in bit 0 */
    unsigned count;
    unsigned outLen;        /* bytes in out[] */
    unsigned mode;
    unsigned dictBits;
    unsigned dictBytes;
    unsigned cur;           /* next window byte to code */
    unsigned fill;          /* window bytes that hold input */
    unsigned hashed;        /* window bytes entered into the chains */
    int inEnded;
    uint16_t head[IMP_HASH_SIZE];  /* newest window position per three-byte hash */
    uint16_t prev[IMP_HISTORY];    /* by position modulo the dictionary: the next older one */
    uint8_t pairs[IMP_PAIR_SIZE];  /* low byte of the newest window position per two-byte hash */
    uint8_t window[IMP_WINDOW_SIZE + 8];
    uint8_t out[IMP_BLOCK_SIZE + 16];
};
static_assert(sizeof(ImplodeState) + 7 <= CMP_BUFFER_SIZE, "implode state must fit its work area");
static_assert((PK_SHORT_REACH & (PK_SHORT_REACH - 1)) == 0 && PK_SHORT_REACH <= 256 && IMP_HISTORY % PK_SHORT_REACH == 0,
              "the pair table's low bytes must fix a position within reach and survive a window move");

/* The codes by symbol (codes.h's CodeSet).  A length is coded as its length
 * code (one of 16) and the extra bits above the code's base, and the code is
 * found from the 16 bases (LengthCode) rather than kept for each of the 518
 * lengths, which would take 1.5 KB more of every program image that carries
 * implode.  setup.exe builds the set at run time (code_tables.h). */
#ifdef CODEC_TABLES_AT_RUN_TIME
static const CodeSet &kEncode = BuiltCodes;
#else
static constexpr CodeSet kEncode = CodeSetFromTexts();
#endif

/* The length code of a length from 2 to PK_END_LENGTH. */
static inline unsigned LengthCode(unsigned length)
{
    unsigned code = 15;
    while (kLengthBase[code] > length)
        code--;
    return code;
}

/* A length's code and extra bits as one field, and its width. */
static inline unsigned LengthValue(unsigned length)
{
    unsigned code = LengthCode(length);
    return kEncode.value[LENGTH_CODES + code] | (length - kLengthBase[code]) << kEncode.width[LENGTH_CODES + code];
}

static inline unsigned LengthBits(unsigned length)
{
    unsigned code = LengthCode(length);
    return kEncode.width[LENGTH_CODES + code] + kLengthExtra[code];
}

static inline unsigned TripleHash(const uint8_t *p)
{
    return ((unsigned)(p[0] << 16 | p[1] << 8 | p[2]) * 2654435761u) >> (32 - IMP_HASH_BITS);
}

static inline unsigned PairHash(const uint8_t *p)
{
    return ((unsigned)(p[0] << 8 | p[1]) * 2654435761u) >> (32 - IMP_PAIR_BITS);
}

static void StoreLittle32(uint8_t *p, uint32_t v)
{
    p[0] = (uint8_t)v;
    p[1] = (uint8_t)(v >> 8);
    p[2] = (uint8_t)(v >> 16);
    p[3] = (uint8_t)(v >> 24);
}

/* Append n (at most 32) bits; a full output block goes to the writer. */
static inline void PutBits(ImplodeState *s, uint32_t value, unsigned n)
{
    s->bits |= (uint64_t)value << s->count;
    s->count += n;
    if (s->count >= 32) {
        StoreLittle32(s->out + s->outLen, (uint32_t)s->bits);
        s->outLen += 4;
        s->bits >>= 32;
        s->count -= 32;
        if (s->outLen >= IMP_BLOCK_SIZE) {
            unsigned size = IMP_BLOCK_SIZE;
            s->write((char *)s->out, &size, s->param);
            s->outLen -= IMP_BLOCK_SIZE;
            memmove(s->out, s->out + IMP_BLOCK_SIZE, s->outLen);
        }
    }
}

static inline unsigned LiteralBits(const ImplodeState *s, unsigned byte)
{
    return s->mode == CMP_BINARY ? 9 : 1u + kEncode.width[LITERAL_CODES + byte];
}

static inline unsigned LowBits(const ImplodeState *s, unsigned length)
{
    return length == 2 ? 2 : s->dictBits;
}

static unsigned CopyBits(const ImplodeState *s, unsigned length, unsigned distance)
{
    unsigned low = LowBits(s, length);
    return 1u + LengthBits(length) + kEncode.width[DISTANCE_CODES + ((distance - 1) >> low)] + low;
}

static IMP_INLINE void PutLiteral(ImplodeState *s, unsigned byte)
{
    if (s->mode == CMP_BINARY)
        PutBits(s, byte << 1, 9);
    else
        PutBits(s, (uint32_t)kEncode.value[LITERAL_CODES + byte] << 1, 1u + kEncode.width[LITERAL_CODES + byte]);
}

static void PutCopy(ImplodeState *s, unsigned length, unsigned distance)
{
    unsigned low = LowBits(s, length);
    unsigned d = (distance - 1) >> low;
    PutBits(s, 1u | LengthValue(length) << 1, 1u + LengthBits(length));
    PutBits(s, kEncode.value[DISTANCE_CODES + d] | ((distance - 1) & ((1u << low) - 1)) << kEncode.width[DISTANCE_CODES + d],
            kEncode.width[DISTANCE_CODES + d] + low);
}

/* Number of equal bytes at a and b, at most limit.  The window has 8 bytes
 * of zeros behind its input, so the wide compares stay inside it. */
static inline unsigned MatchLength(const uint8_t *a, const uint8_t *b, unsigned limit)
{
    unsigned n = 0;
    while (n < limit) {
        uint64_t x, y;
        memcpy(&x, a + n, 8);
        memcpy(&y, b + n, 8);
        uint64_t diff = x ^ y;
        if (diff) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
            n += (unsigned)__builtin_ctzll(diff) >> 3;
#else
            while (a[n] == b[n]) n++;
#endif
            return n < limit ? n : limit;
        }
        n += 8;
    }
    return limit;
}

/* Enter window position p into its chain and the pair table.  A position
 * needs its next two bytes for its hash, so it is entered only once they are
 * in the window. */
static inline void Enter(ImplodeState *s, unsigned p, unsigned tripleHash, unsigned pairHash)
{
    s->prev[p & (IMP_HISTORY - 1)] = s->head[tripleHash];
    s->head[tripleHash] = (uint16_t)p;
    s->pairs[pairHash] = (uint8_t)p;
}

/* Enter window positions up to (not including) end; the last two bytes of
 * the input so far wait for more. */
static inline void HashUpTo(ImplodeState *s, unsigned end)
{
    if (end + 2 > s->fill)
        end = s->fill >= 2 ? s->fill - 2 : 0;
    for (unsigned p = s->hashed; p < end; p++) {
        const uint8_t *at = s->window + p;
        Enter(s, p, TripleHash(at), PairHash(at));
    }
    if (end > s->hashed)
        s->hashed = end;
}

/*
 * Longest match for the bytes at pos, searched before pos is entered into
 * the chains; pos is entered right after, with the hashes the search has
 * computed, so the caller's next HashUpTo starts behind it.  Every position
 * is searched at most once and in order, so entering it early changes
 * nothing a later search sees.
 *
 * Returns the length (0 for none) and sets *distance to the nearest
 * distance that gives it.  Chains are walked newest first and stop at the
 * first entry that is not older than the one before it (a slot reused since)
 * or lies more than a dictionary back.  Without a match of 3, the newest
 * position with the same pair hash gives a copy of 2 when it holds the same
 * two bytes within reach.  The pair table keeps only the low byte of that
 * position: a copy of 2 reaches back at most 256 bytes, so the low byte
 * fixes the position within reach.  An entry written longer ago names a
 * position within reach that holds no pair of that hash (it would have
 * replaced the entry), so its check fails as the reach check on a whole
 * position would.
 */
static IMP_INLINE unsigned FindMatch(ImplodeState *s, unsigned pos, unsigned *distance)
{
    unsigned limit = s->fill - pos;
    if (limit > PK_MAX_LENGTH)
        limit = PK_MAX_LENGTH;
    if (limit < 2)
        return 0;
    const uint8_t *here = s->window + pos;
    unsigned pairHash = PairHash(here);
    unsigned pairLow = s->pairs[pairHash];
    unsigned best = 2;
    unsigned bestDistance = 0;
    if (limit >= 3) {
        unsigned tripleHash = TripleHash(here);
        unsigned oldest = pos > s->dictBytes ? pos - s->dictBytes : 0;
        unsigned newer = pos;
        unsigned candidate = s->head[tripleHash];
        if (s->hashed == pos) {
            Enter(s, pos, tripleHash, pairHash);
            s->hashed = pos + 1;
        }
        for (unsigned depth = IMP_CHAIN_DEPTH; depth && candidate < newer && candidate >= oldest; depth--) {
            const uint8_t *there = s->window + candidate;
            if (there[best] == here[best] && there[0] == here[0] && there[1] == here[1]) {
                unsigned length = MatchLength(there, here, limit);
                if (length > best) {
                    best = length;
                    bestDistance = pos - candidate;
                    if (length >= limit || length >= IMP_NICE_LENGTH)
                        break;
                }
            }
            newer = candidate;
            candidate = s->prev[candidate & (IMP_HISTORY - 1)];
        }
        if (bestDistance) {
            *distance = bestDistance;
            return best;
        }
    }
    unsigned back = ((pos - pairLow - 1) & (PK_SHORT_REACH - 1)) + 1;
    if (back <= pos && s->window[pos - back] == here[0] && s->window[pos - back + 1] == here[1]) {
        *distance = back;
        return 2;
    }
    return 0;
}

/* Whether a copy is worth its code: short copies can cost more than the
 * literals they stand for (ASCII mode, far distances). */
static bool CopyPays(const ImplodeState *s, unsigned pos, unsigned length, unsigned distance)
{
    if (length > 6)
        return true;
    unsigned literals = 0;
    for (unsigned i = 0; i < length; i++)
        literals += LiteralBits(s, s->window[pos + i]);
    return CopyBits(s, length, distance) < literals;
}

/* Bits a copy saves over coding its bytes as literals: the measure by which
 * the look-ahead compares a copy here with one a byte further on. */
static int Savings(const ImplodeState *s, unsigned pos, unsigned length, unsigned distance)
{
    int literals = 0;
    if (s->mode == CMP_BINARY) {
        literals = 9 * (int)length;
    } else {
        for (unsigned i = 0; i < length; i++)
            literals += (int)LiteralBits(s, s->window[pos + i]);
    }
    return literals - (int)CopyBits(s, length, distance);
}

/* Whether a literal and then the copy found one byte on beat the copy found
 * here.  A longer copy wins when it saves more bits.  A copy of the same
 * length wins in ASCII mode when it and the literal before it cost less than
 * this copy and the literal after it (literal costs differ by byte there);
 * in binary mode that rule measured worse, so it needs a longer copy. */
static bool LaterCopyWins(const ImplodeState *s, unsigned length, unsigned distance, unsigned next, unsigned nextDistance)
{
    if (next > length)
        return Savings(s, s->cur + 1, next, nextDistance) > Savings(s, s->cur, length, distance);
    if (next < length || s->mode == CMP_BINARY || s->cur + length >= s->fill)
        return false;
    return CopyBits(s, next, nextDistance) + LiteralBits(s, s->window[s->cur]) <
           CopyBits(s, length, distance) + LiteralBits(s, s->window[s->cur + length]);
}

/* Move the window down by one dictionary, and the chain entries with it;
 * entries that fall off the front become 0, which the chain walk treats as
 * the oldest possible position and checks like any other.  The pair table's
 * low bytes stay as they are: the move is a multiple of 256. */
static void Slide(ImplodeState *s)
{
    memmove(s->window, s->window + IMP_HISTORY, s->fill - IMP_HISTORY + 8);
    s->cur -= IMP_HISTORY;
    s->fill -= IMP_HISTORY;
    s->hashed -= IMP_HISTORY;
    for (unsigned i = 0; i < IMP_HASH_SIZE; i++)
        s->head[i] = s->head[i] >= IMP_HISTORY ? (uint16_t)(s->head[i] - IMP_HISTORY) : 0;
    for (unsigned i = 0; i < IMP_HISTORY; i++)
        s->prev[i] = s->prev[i] >= IMP_HISTORY ? (uint16_t)(s->prev[i] - IMP_HISTORY) : 0;
}

/* Keep IMP_LOOKAHEAD bytes ahead of cur while the input lasts. */
static void FillWindow(ImplodeState *s)
{
    while (!s->inEnded && s->fill - s->cur < IMP_LOOKAHEAD) {
        while (s->cur >= IMP_SLIDE_AT)
            Slide(s);
        unsigned size = IMP_READ_SIZE;
        unsigned n = s->read((char *)s->window + s->fill, &size, s->param);
        if (n > IMP_READ_SIZE)
            n = IMP_READ_SIZE;   /* a callback that claims more than it was asked for */
        if (n == 0)
            s->inEnded = 1;
        s->fill += n;
        memset(s->window + s->fill, 0, 8);
    }
}

static void CompressAll(ImplodeState *s)
{
    unsigned pending = 0;          /* a match found for cur by the look-ahead */
    unsigned pendingDistance = 0;
    for (;;) {
        FillWindow(s);
        if (s->cur >= s->fill)
            break;
        unsigned distance = 0;
        unsigned length;
        if (pending) {
            length = pending;
            distance = pendingDistance;
            pending = 0;
        } else {
            HashUpTo(s, s->cur);
            length = FindMatch(s, s->cur, &distance);
        }
        if (length && !CopyPays(s, s->cur, length, distance))
            length = 0;
        if (length && length < IMP_GOOD_LENGTH && s->cur + 1 < s->fill) {
            HashUpTo(s, s->cur + 1);
            unsigned nextDistance = 0;
            unsigned next = FindMatch(s, s->cur + 1, &nextDistance);
            if (LaterCopyWins(s, length, distance, next, nextDistance)) {
                PutLiteral(s, s->window[s->cur]);
                s->cur++;
                pending = next;
                pendingDistance = nextDistance;
                continue;
            }
        }
        if (length) {
            PutCopy(s, length, distance);
            s->cur += length;
        } else {
            PutLiteral(s, s->window[s->cur]);
            s->cur++;
        }
    }
}

unsigned int implode(PkReadFn read, PkWriteFn write, char *work, void *param,
                     unsigned int *type, unsigned int *dsize)
{
    unsigned dictBits;
    switch (*dsize) {
    case 1024: dictBits = 4; break;
    case 2048: dictBits = 5; break;
    case 4096: dictBits = 6; break;
    default: return CMP_INVALID_DICTSIZE;
    }
    if (*type != CMP_BINARY && *type != CMP_ASCII)
        return CMP_INVALID_MODE;
    PrepareCodeTables();

    ImplodeState *s = (ImplodeState *)(work + ((8 - ((uintptr_t)work & 7)) & 7));
    memset(s, 0, sizeof *s);
    s->read = read;
    s->write = write;
    s->param = param;
    s->mode = *type;
    s->dictBits = dictBits;
    s->dictBytes = *dsize;
    s->out[0] = (uint8_t)s->mode;
    s->out[1] = (uint8_t)dictBits;
    s->outLen = 2;

    CompressAll(s);

    /* The end code, then the last byte's unused bits stay zero. */
    PutBits(s, 1u | LengthValue(PK_END_LENGTH) << 1, 1u + LengthBits(PK_END_LENGTH));
    while (s->count > 0) {
        s->out[s->outLen++] = (uint8_t)s->bits;
        s->bits >>= 8;
        s->count = s->count > 8 ? s->count - 8 : 0;
    }
    unsigned sent = 0;
    while (sent < s->outLen) {
        unsigned block = s->outLen - sent < IMP_BLOCK_SIZE ? s->outLen - sent : IMP_BLOCK_SIZE;
        unsigned size = block;
        s->write((char *)s->out + sent, &size, s->param);
        sent += block;
    }
    return CMP_NO_ERROR;
}
