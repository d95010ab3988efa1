/*
 * explode.cpp -- expand an imploded stream through the library's callbacks.
 *
 * Everything explode keeps lives in the caller's work area of
 * EXP_BUFFER_SIZE bytes: the callbacks, the bit buffer, a 2,048-byte input
 * block and the output window.  Nothing is allocated and nothing static is
 * written; the only statics are the read-only code tables of codes.h.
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

#include "codec/codes.h"
#include "codec/pkware.h"

#define EXP_READ_SIZE    2048                 /* most bytes asked of one read */
#define EXP_BLOCK_SIZE   4096                 /* bytes per write */
#define EXP_HISTORY      PK_MAX_DICT          /* window bytes kept in front of the block */
#define EXP_FLUSH_AT     (EXP_HISTORY + EXP_BLOCK_SIZE)
#define EXP_COPY_SLACK   16                   /* wide copies may write this far past a copy */
#define EXP_WINDOW_SIZE  (EXP_FLUSH_AT + PK_MAX_LENGTH + EXP_COPY_SLACK)
#define EXP_TOKEN_BITS   30                   /* widest token: 1 + 7 + 8 + 8 + 6 bits */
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

static constexpr DecodeTables kDecode = BuildDecodeTables();

static inline uint64_t LoadLittle64(const uint8_t *p)
{
    uint64_t v = 0;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    memcpy(&v, p, 8);
#else
    for (int i = 7; i >= 0; i--)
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
 * it holds more than 56 bits or the input has ended. */
static void RefillSlowly(ExplodeState *s)
{
    while (s->count <= 56) {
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
 * Decode tokens until the end code or an error.  The hot path keeps the bit
 * buffer, the input position and the window position in locals and refills
 * a whole word at a time while at least 8 input bytes are left in the block.
 * Near the end of a block it refills byte by byte (reading the next block)
 * and decodes one token with Careful set, which checks that the token's
 * bits are really there before anything is written: input that ends inside
 * a token is a truncated stream.
 */
template <bool Ascii>
static unsigned DecodeTokens(ExplodeState *s)
{
    const uint8_t *in = s->in;
    uint8_t *window = s->window;
    const unsigned dictBits = s->dictBits;
    uint64_t bits = s->bits;
    unsigned count = s->count;
    unsigned inPos = s->inPos;
    unsigned inLen = s->inLen;
    unsigned pos = s->pos;
    unsigned historyStart = s->historyStart;
    unsigned result = EXP_MORE;

    for (;;) {
        bool careful;
        if (inPos + 8 <= inLen) {
            bits |= LoadLittle64(in + inPos) << count;
            inPos += (63 - count) >> 3;
            count |= 56;
            careful = false;
        } else {
            s->bits = bits;
            s->count = count;
            s->inPos = inPos;
            RefillSlowly(s);
            bits = s->bits;
            count = s->count;
            inPos = s->inPos;
            inLen = s->inLen;
            careful = true;
        }
        do {
            unsigned used;
            if (!(bits & 1)) {
                unsigned byte;
                if (Ascii) {
                    unsigned e = kDecode.literal[(bits >> 1) & 0xFF];
                    if (e & LIT_LINK)
                        e = kDecode.literal[256 + (e & 0xFF) + ((bits >> 9) & ((1u << ((e >> 8) & 0x0F)) - 1))];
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
        } while (!careful && count >= EXP_TOKEN_BITS);
        if (result != EXP_MORE)
            break;
    }
    s->pos = pos;
    Flush(s, 1);
    return result;
}

unsigned int explode(PkReadFn read, PkWriteFn write, char *work, void *param)
{
    ExplodeState *s = (ExplodeState *)(work + ((8 - ((uintptr_t)work & 7)) & 7));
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
    return s->mode == CMP_ASCII ? DecodeTokens<true>(s) : DecodeTokens<false>(s);
}
