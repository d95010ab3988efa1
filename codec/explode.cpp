/*
 * explode.cpp -- expand an imploded stream through the library's callbacks.
 *
 * Everything explode keeps lives in the caller's work area of
 * EXP_BUFFER_SIZE bytes: the callbacks, the bit buffer, a 2,048-byte input
 * block and the output window.  Nothing is allocated and nothing static is
 * written; the only statics are the code tables (code_tables.h): read-only
 * data, or in setup.exe storage that explode fills on its first call unless
 * the program has prepared it.
 *
 * The window holds the last 4,096 bytes written (the largest dictionary) in
 * front of the block being expanded.  When the block reaches 4,096 bytes it
 * goes to the write callback and the window moves down by one block; the
 * last, shorter block goes out at the end code.  No write is made for an
 * empty block.
 *
 * Results, tested in this order before any output: CMP_BAD_DATA (3) when the
 * first read delivers 4 bytes or fewer, CMP_INVALID_DICTSIZE (1) when header
 * byte 1 is not 4, 5 or 6, CMP_INVALID_MODE (2) when header byte 0 is not 0 or
 * 1.  Then CMP_ABORT (4) for a copy that reaches back before the first byte of
 * the output or input that ends before the end code; the bytes expanded
 * before the bad token have been delivered.  CMP_NO_ERROR (0) at the end code.
 * The tables are complete prefix codes, so there is no undecodable code.
 */
#include <string.h>

#include "codec/code_tables.h"
#include "codec/codes.h"
#include "codec/explode_narrow.h"
#include "codec/pkware.h"

#define EXP_READ_SIZE    2048                 /* most bytes asked of one read */
#define EXP_BLOCK_SIZE   4096                 /* bytes per write */
#define EXP_HISTORY      PK_MAX_DICT          /* window bytes kept in front of the block */
#define EXP_FLUSH_AT     (EXP_HISTORY + EXP_BLOCK_SIZE)
#define EXP_COPY_SLACK   16                   /* wide copies may write this far past a copy */
#define EXP_WINDOW_SIZE  (EXP_FLUSH_AT + PK_MAX_LENGTH + EXP_COPY_SLACK)
#define EXP_TOKEN_BITS   30                   /* widest token: 1 + 7 + 8 + 8 + 6 bits */
#define EXP_HEAD_BITS    16                   /* widest literal or length: 1 + 7 + 8 bits */
#define EXP_DISTANCE_BITS 14                  /* widest distance: 8 + 6 bits */
#define EXP_MORE         0xFFFFFFFFu          /* internal: no result yet */

struct ExplodeState {
    PkReadFn read;
    PkWriteFn write;
    void *param;
    uint64_t bits;          /* next bits of the stream, first bit in bit 0 */
    unsigned count;         /* how many of them are valid */
    unsigned inPos;         /* next byte of in[] to go into the bit buffer */
    unsigned inLen;         /* bytes in in[] */
    int inEnded;            /* the read callback returned 0 */
    unsigned mode;          /* CMP_BINARY or CMP_ASCII */
    unsigned dictBits;      /* 4, 5 or 6 */
    unsigned pos;           /* next byte of window[] to write */
    unsigned historyStart;  /* first window byte that holds output */
    uint8_t in[EXP_READ_SIZE + 8];
    uint8_t window[EXP_WINDOW_SIZE];
};
/* The caller's area need not be aligned: the state starts at the next 8-byte
 * boundary inside it. */
static_assert(sizeof(ExplodeState) + 7 <= EXP_BUFFER_SIZE, "explode state must fit its work area");

#ifdef CODEC_TABLES_AT_RUN_TIME
static const DecodeTables &kDecode = BuiltDecodeTables;
#else
static constexpr DecodeTables kDecode = BuildDecodeTables();
#endif

/* How DecodeTokens knows the literal mode: built in, or (for a narrow bit
 * buffer, whose hot path DecodeNarrowly has both built in) read from the
 * state, which only the tokens near the end of each input block pay for. */
enum { kBinaryLiterals, kAsciiLiterals, kEitherLiterals };

/* The bit buffer: the machine's word (see DecodeTokens). */
typedef uintptr_t BitWord;

/* The next sizeof(Word) input bytes as a little-endian number. */
template <typename Word>
static inline Word LoadLittle(const uint8_t *p)
{
    Word v = 0;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    memcpy(&v, p, sizeof v);
#else
    for (int i = (int)sizeof v - 1; i >= 0; i--)
        v = v << 8 | p[i];
#endif
    return v;
}

/* Ask the read callback for the next block; 0 once it has reported the end. */
static unsigned ReadBlock(ExplodeState *s)
{
    unsigned size = EXP_READ_SIZE;
    unsigned n = s->read((char *)s->in, &size, s->param);
    if (n > EXP_READ_SIZE)
        n = EXP_READ_SIZE;   /* a callback that claims more than it was asked for */
    s->inPos = 0;
    s->inLen = n;
    if (n == 0)
        s->inEnded = 1;
    return n;
}

/* Fill the bit buffer a byte at a time, reading new blocks as needed, until
 * it holds more than the width of Word less 8 bits (56 or 24) or the input
 * has ended. */
template <typename Word>
static void RefillSlowly(ExplodeState *s)
{
    while (s->count <= sizeof(Word) * 8 - 8) {
        if (s->inPos < s->inLen) {
            s->bits |= (uint64_t)s->in[s->inPos++] << s->count;
            s->count += 8;
        } else if (s->inEnded || ReadBlock(s) == 0) {
            return;
        }
    }
}

/* Deliver window[EXP_HISTORY .. pos) in full blocks; with last, also the
 * shorter rest.  After a full block the window moves down by a block, so
 * the last EXP_HISTORY bytes stay in front of pos. */
static void Flush(ExplodeState *s, int last)
{
    unsigned size;
    while (s->pos >= EXP_FLUSH_AT) {
        size = EXP_BLOCK_SIZE;
        s->write((char *)s->window + EXP_HISTORY, &size, s->param);
        memmove(s->window, s->window + EXP_BLOCK_SIZE, s->pos - EXP_BLOCK_SIZE);
        s->pos -= EXP_BLOCK_SIZE;
        s->historyStart = 0;
    }
    if (last && s->pos > EXP_HISTORY) {
        size = s->pos - EXP_HISTORY;
        s->write((char *)s->window + EXP_HISTORY, &size, s->param);
        s->pos = EXP_HISTORY;
    }
}

/*
 * Copy length bytes from distance bytes back.  Overlapping copies are legal
 * and common (distance 1 repeats the last byte), so the bytes must come out
 * as if copied forward one at a time.  Wide copies are used where that gives
 * the same bytes: 8 or 16 at a time when the distance is at least as wide,
 * and for a short distance the period is widened to a multiple of it once the
 * first period has been written.  Up to EXP_COPY_SLACK bytes past the copy
 * may be overwritten; they lie beyond pos and are written again before use.
 */
static inline void CopyMatch(uint8_t *dst, unsigned distance, unsigned length)
{
    uint8_t *end = dst + length;
    const uint8_t *src = dst - distance;
    if (distance >= 16) {
        do {
            memcpy(dst, src, 16);
            dst += 16;
            src += 16;
        } while (dst < end);
        return;
    }
    if (distance < 8) {
        if (distance == 1) {
            uint64_t fill = 0x0101010101010101ull * src[0];
            do {
                memcpy(dst, &fill, 8);
                dst += 8;
            } while (dst < end);
            return;
        }
        /* Write one period less than a multiple of the distance that is at
         * least 8, then the output repeats with that wider period. */
        unsigned wide = distance;
        while (wide < 8)
            wide += distance;
        unsigned first = wide - distance;
        if (first > length)
            first = length;
        for (unsigned i = 0; i < first; i++)
            dst[i] = src[i];
        dst += first;
        src = dst - wide;
    }
    while (dst < end) {
        memcpy(dst, src, 8);
        dst += 8;
        src += 8;
    }
}

/*
 * The hot path of a narrow bit buffer: whole tokens while two refills of a
 * word are inside the input block, so that no bit of a token can be
 * missing and nothing needs checking but the distance.  Each token refills
 * before its literal or length and again before its distance, a word at a
 * time: at least 24 bits then, more than either half can take.  The input
 * and window positions are pointers here, so that the loop's values fit in
 * the registers of a 32-bit machine.  Works on *bits, *count, *inPos and
 * the state's pos and historyStart (Flush moves them); returns EXP_MORE
 * when the block is nearly used up, CMP_NO_ERROR at the end code, CMP_ABORT
 * for a distance before the start.
 */
template <typename Word>
static unsigned DecodeNarrowly(ExplodeState *s, Word *bitsIo, unsigned *countIo, unsigned *inPosIo)
{
    const bool ascii = s->mode == CMP_ASCII;
    constexpr unsigned kWordBits = sizeof(Word) * 8;
    const uint8_t *next = s->in + *inPosIo;
    const uint8_t *const last = s->in + s->inLen - 2 * sizeof(Word);   /* the last token start that may refill twice */
    uint8_t *out = s->window + s->pos;
    const uint8_t *floor = s->window + s->historyStart;
    uint8_t *const flushAt = s->window + EXP_FLUSH_AT;
    const unsigned dictBits = s->dictBits;
    Word bits = *bitsIo;
    unsigned count = *countIo;
    unsigned result = EXP_MORE;

    while (next <= last) {
        bits |= LoadLittle<Word>(next) << count;
        next += (kWordBits - 1 - count) >> 3;
        count |= kWordBits - 8;
        if (!(bits & 1)) {
            unsigned used;
            if (ascii) {
                unsigned e = kDecode.literal[(bits >> 1) & 0xFF];
                if (e & LIT_LINK)
                    e = kDecode.literal[256 + (e & 0xFF) + ((unsigned)(bits >> 9) & ((1u << ((e >> 8) & 0x0F)) - 1))];
                *out++ = (uint8_t)e;
                used = 1 + (e >> 8);
            } else {
                *out++ = (uint8_t)(bits >> 1);
                used = 9;
            }
            bits >>= used;
            count -= used;
        } else {
            unsigned e = kDecode.length[(bits >> 1) & 0x7F];
            unsigned used = 1 + (e & 0xFF);
            unsigned length = (e >> 16) + ((unsigned)(bits >> used) & ((1u << ((e >> 8) & 0xFF)) - 1));
            used += (e >> 8) & 0xFF;
            if (length == PK_END_LENGTH) {
                result = CMP_NO_ERROR;
                break;
            }
            bits >>= used;
            count -= used;
            bits |= LoadLittle<Word>(next) << count;
            next += (kWordBits - 1 - count) >> 3;
            count |= kWordBits - 8;
            unsigned d = kDecode.distance[bits & 0xFF];
            used = d >> 8;
            unsigned low = length == 2 ? 2 : dictBits;
            unsigned distance = ((d & 0x3F) << low) + ((unsigned)(bits >> used) & ((1u << low) - 1)) + 1;
            if (distance > (unsigned)(out - floor)) {
                result = CMP_ABORT;
                break;
            }
            bits >>= used + low;
            count -= used + low;
            CopyMatch(out, distance, length);
            out += length;
        }
        if (out >= flushAt) {
            s->pos = (unsigned)(out - s->window);
            Flush(s, 0);
            out = s->window + s->pos;
            floor = s->window + s->historyStart;
        }
    }
    s->pos = (unsigned)(out - s->window);
    *bitsIo = bits;
    *countIo = count;
    *inPosIo = (unsigned)(next - s->in);
    return result;
}

/*
 * Decode tokens until the end code or an error.  The hot path keeps the bit
 * buffer, the input position and the window position in locals and refills
 * a whole word at a time while a word of input is left in the block.  Near
 * the end of a block it refills byte by byte (reading the next block) and
 * decodes one token with Careful set, which checks that the token's bits
 * are really there before anything is written: input that ends inside a
 * token is a truncated stream.
 *
 * Word is the bit buffer: 64 bits where the machine shifts them in one
 * instruction, 32 bits on a 32-bit machine, where a 64-bit buffer takes two
 * registers of seven and every shift is a sequence.  A refill leaves at
 * least the width of Word less 8 bits (56 or 24); 56 hold a whole token,
 * 24 do not, so a 32-bit buffer decodes a copy in two halves, the length
 * (at most EXP_HEAD_BITS) and then the distance (at most EXP_DISTANCE_BITS),
 * refilling between them when fewer bits are left than a distance can
 * take.  Both give the same bytes and the same result.
 */
template <typename Word, int Literals>
static unsigned DecodeTokens(ExplodeState *s)
{
    constexpr unsigned kWordBits = sizeof(Word) * 8;
    constexpr bool kSplit = kWordBits - 8 < EXP_TOKEN_BITS;
    constexpr unsigned kEnough = kSplit ? EXP_HEAD_BITS : EXP_TOKEN_BITS;
    const bool ascii = Literals == kEitherLiterals ? s->mode == CMP_ASCII : Literals == kAsciiLiterals;
    const uint8_t *in = s->in;
    uint8_t *window = s->window;
    const unsigned dictBits = s->dictBits;
    Word bits = (Word)s->bits;
    unsigned count = s->count;
    unsigned inPos = s->inPos;
    unsigned inLen = s->inLen;
    unsigned pos = s->pos;
    unsigned historyStart = s->historyStart;
    unsigned result = EXP_MORE;

    for (;;) {
        if constexpr (kSplit) {
            if (inPos + 2 * sizeof(Word) <= inLen) {
                s->pos = pos;
                result = DecodeNarrowly<Word>(s, &bits, &count, &inPos);
                pos = s->pos;
                historyStart = s->historyStart;
                if (result != EXP_MORE)
                    break;
            }
        }
        bool careful;
        if (inPos + sizeof(Word) <= inLen) {
            bits |= LoadLittle<Word>(in + inPos) << count;
            inPos += (kWordBits - 1 - count) >> 3;
            count |= kWordBits - 8;
            careful = false;
        } else {
            s->bits = bits;
            s->count = count;
            s->inPos = inPos;
            RefillSlowly<Word>(s);
            bits = (Word)s->bits;
            count = s->count;
            inPos = s->inPos;
            inLen = s->inLen;
            careful = true;
        }
        do {
            unsigned used;
            if (!(bits & 1)) {
                unsigned byte;
                if (ascii) {
                    unsigned e = kDecode.literal[(bits >> 1) & 0xFF];
                    if (e & LIT_LINK)
                        e = kDecode.literal[256 + (e & 0xFF) + ((unsigned)(bits >> 9) & ((1u << ((e >> 8) & 0x0F)) - 1))];
                    byte = e & 0xFF;
                    used = 1 + (e >> 8);
                } else {
                    byte = (unsigned)(bits >> 1) & 0xFF;
                    used = 9;
                }
                if (careful && used > count) {
                    result = CMP_ABORT;
                    break;
                }
                window[pos++] = (uint8_t)byte;
            } else {
                unsigned e = kDecode.length[(bits >> 1) & 0x7F];
                used = 1 + (e & 0xFF);
                unsigned extra = (e >> 8) & 0xFF;
                unsigned length = (e >> 16) + ((unsigned)(bits >> used) & ((1u << extra) - 1));
                used += extra;
                if (length == PK_END_LENGTH) {
                    if (careful && used > count)
                        result = CMP_ABORT;
                    else
                        result = CMP_NO_ERROR;
                    break;
                }
                if (kSplit) {
                    if (careful && used > count) {
                        result = CMP_ABORT;
                        break;
                    }
                    bits >>= used;
                    count -= used;
                    used = 0;
                    if (count < EXP_DISTANCE_BITS) {
                        if (!careful && inPos + sizeof(Word) <= inLen) {
                            bits |= LoadLittle<Word>(in + inPos) << count;
                            inPos += (kWordBits - 1 - count) >> 3;
                            count |= kWordBits - 8;
                        } else {
                            s->bits = bits;
                            s->count = count;
                            s->inPos = inPos;
                            RefillSlowly<Word>(s);
                            bits = (Word)s->bits;
                            count = s->count;
                            inPos = s->inPos;
                            inLen = s->inLen;
                            careful = true;
                        }
                    }
                }
                unsigned d = kDecode.distance[(bits >> used) & 0xFF];
                used += d >> 8;
                unsigned low = length == 2 ? 2 : dictBits;
                unsigned distance = ((d & 0x3F) << low) + ((unsigned)(bits >> used) & ((1u << low) - 1)) + 1;
                used += low;
                if ((careful && used > count) || distance > pos - historyStart) {
                    result = CMP_ABORT;
                    break;
                }
                CopyMatch(window + pos, distance, length);
                pos += length;
            }
            bits >>= used;
            count -= used;
            if (pos >= EXP_FLUSH_AT) {
                s->pos = pos;
                Flush(s, 0);
                pos = s->pos;
                historyStart = s->historyStart;
            }
        } while (!careful && count >= kEnough);
        if (result != EXP_MORE)
            break;
    }
    s->pos = pos;
    Flush(s, 1);
    return result;
}

template <typename Word>
static unsigned ExplodeWith(PkReadFn read, PkWriteFn write, char *work, void *param)
{
    ExplodeState *s = (ExplodeState *)(work + ((8 - ((uintptr_t)work & 7)) & 7));
    PrepareCodeTables();
    s->read = read;
    s->write = write;
    s->param = param;
    s->inEnded = 0;
    if (ReadBlock(s) <= 4)
        return CMP_BAD_DATA;
    if (s->in[1] < 4 || s->in[1] > 6)
        return CMP_INVALID_DICTSIZE;
    if (s->in[0] != CMP_BINARY && s->in[0] != CMP_ASCII)
        return CMP_INVALID_MODE;
    s->mode = s->in[0];
    s->dictBits = s->in[1];
    s->inPos = 2;
    s->bits = 0;
    s->count = 0;
    s->pos = EXP_HISTORY;
    s->historyStart = EXP_HISTORY;
    if (sizeof(Word) * 8 - 8 < EXP_TOKEN_BITS)
        return DecodeTokens<Word, kEitherLiterals>(s);   /* the mode is the narrow hot path's to know */
    return s->mode == CMP_ASCII ? DecodeTokens<Word, kAsciiLiterals>(s) : DecodeTokens<Word, kBinaryLiterals>(s);
}

unsigned int explode(PkReadFn read, PkWriteFn write, char *work, void *param)
{
    return ExplodeWith<BitWord>(read, write, work, param);
}

unsigned int ExplodeWith32BitBuffer(PkReadFn read, PkWriteFn write, char *work, void *param)
{
    return ExplodeWith<uint32_t>(read, write, work, param);
}
