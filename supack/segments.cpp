/*
 * segments.cpp -- compress and expand single payload segments in memory.
 *
 * A segment may hold any bytes but the 13 marker bytes: the installer finds
 * the segment boundaries by searching for them and has no escape.  The
 * codec's packaging encoder can choose among several valid parses of the
 * same input, so a stream that happens to contain the marker is encoded
 * again with another parse rather than refused.
 */
#include "supack/segments.h"

#include <errno.h>
#include <string.h>

#include "codec/implode_optimal.h"
#include "codec/pkware.h"
#include "package/container.h"

// Compression encodes the input again under successive variant numbers until a marker search over
// the result finds nothing. Expansion runs explode between two callbacks: ReadStream feeds it from
// the file, and WriteExpanded hands each block to the caller's function, then hashes and counts
// it. Both callbacks share one ExpandState, whose out record collects the failures that explode
// itself cannot report. The remaining functions are block takers for that expansion, adapters from
// stdio to the FileSeam interface, and small file and message helpers.
long FindMarkerInBytes(const uint8_t *bytes, size_t len)
{
    // A zero first byte means the marker has not been assembled yet; this must come before the
    // first comparison.
    if (SegmentMarker[0] == 0)
        AssembleSegmentMarker();
    // Adding to i, not subtracting from len, keeps an input shorter than the marker from wrapping
    // around in size_t; it simply gets no pass.
    for (size_t i = 0; i + SEGMENT_MARKER_LENGTH <= len; i++)
        if (bytes[i] == '<' && memcmp(bytes + i, SegmentMarker, SEGMENT_MARKER_LENGTH) == 0)
            return (long)i;
    return -1;
}

int CompressSegment(const std::vector<uint8_t> &in, std::vector<uint8_t> *out, unsigned *variant)
{
    return CompressSegmentWith(ImplodeOptimal, in, out, variant);
}

int CompressSegmentWith(ImplodeFn encode, const std::vector<uint8_t> &in, std::vector<uint8_t> *out,
                        unsigned *variant)
{
    for (unsigned v = 0; v < SEGMENT_VARIANTS; v++) {
        // Each try starts empty, so no bytes of a rejected parse stay in front of the next one.
        // *variant is set only on success.
        out->clear();
        if (encode(in.data(), in.size(), IMPLODE_CHOOSE_MODE, SEGMENT_DICT_BYTES, v, out) != 0)
            return -1;
        if (FindMarkerInBytes(out->data(), out->size()) < 0) {
            *variant = v;
            return 1;
        }
    }
    return 0;
}

uint64_t HashBytes(uint64_t hash, const uint8_t *bytes, size_t len)
{
    // The hash carries over between calls, so hashing a file block by block gives the same value
    // as hashing it in one piece.
    for (size_t i = 0; i < len; i++)
        hash = (hash ^ bytes[i]) * 0x100000001b3ull;
    return hash;
}

struct ExpandState {
    FILE *file;
    long left;                  /* stream bytes still to read */
    uint64_t limit;
    ExpandedBlockFn take;
    void *ctx;
    SegmentExpansion *out;
    int overflow;
};

/* explode's reader: the next bytes of the stream from the file; a failed
 * or short read ends the input, and explode then fails on the cut stream. */
static unsigned int ReadStream(char *buf, unsigned int *size, void *param)
{
    ExpandState *s = (ExpandState *)param;
    // With 5000 bytes left and requests of 2048, the reads are 2048, 2048, 904 and then 0, never
    // running into the next segment.
    long want = (long)*size < s->left ? (long)*size : s->left;
    if (want <= 0)
        return 0;
    size_t got = fread(buf, 1, (size_t)want, s->file);
    if (got != (size_t)want) {
        // explode only sees its input end, so this flag is what tells an unreadable file from a
        // damaged stream.
        s->out->readFailed = 1;
        s->left = 0;
        return 0;
    }
    s->left -= want;
    return (unsigned int)got;
}

static void WriteExpanded(char *buf, unsigned int *size, void *param)
{
    ExpandState *s = (ExpandState *)param;
    // This callback cannot stop explode, which may go on delivering; later blocks are dropped
    // here.
    if (s->overflow || s->out->takeFailed)
        return;
    // With a limit of 10000 and 8192 bytes expanded, a block of 4096 is dropped whole and expanded
    // stays 8192.
    if (s->out->expanded + *size > s->limit) {
        s->overflow = 1;
        return;
    }
    if (s->take && !s->take(s->ctx, (const uint8_t *)buf, *size)) {
        s->out->takeFailed = 1;
        return;
    }
    // Done only after take accepted the block, so hash and expanded cover the same bytes.
    s->out->hash = HashBytes(s->out->hash, (const uint8_t *)buf, *size);
    s->out->expanded += *size;
}

int ExpandSegmentAt(FILE *file, long offset, long length, uint64_t limit, ExpandedBlockFn take, void *ctx,
                    SegmentExpansion *out)
{
    static char work[EXP_BUFFER_SIZE];
    *out = SegmentExpansion();
    out->hash = HASH_START;
    ExpandState s = { file, length, limit, take, ctx, out, 0 };
    if (fseek(file, offset, SEEK_SET) != 0) {
        out->readFailed = 1;
        s.left = 0;
    }
    int result = (int)explode(ReadStream, WriteExpanded, work, &s);
    // Overflow wins over explode's own result, which can be 0 because explode never learns of the
    // limit.
    out->result = s.overflow ? -1 : result;
    return out->result == 0 && !out->takeFailed && !out->readFailed;
}

int WriteFileBytes(void *ctx, const uint8_t *bytes, size_t len)
{
    return fwrite(bytes, 1, len, (FILE *)ctx) == len;
}

int MatchFileBytes(void *ctx, const uint8_t *bytes, size_t len)
{
    uint8_t block[4096];
    FILE *f = (FILE *)ctx;
    while (len > 0) {
        size_t n = len < sizeof block ? len : sizeof block;
        if (fread(block, 1, n, f) != n || memcmp(block, bytes, n) != 0)
            return 0;
        bytes += n;
        len -= n;
    }
    return 1;
}

const char *ExplodeResultText(int result)
{
    switch (result) {
    case CMP_NO_ERROR: return "expands to its end";
    case CMP_INVALID_DICTSIZE: return "bad dictionary size in its header";
    case CMP_INVALID_MODE: return "bad literal mode in its header";
    case CMP_BAD_DATA: return "too short: 4 bytes or fewer";
    case CMP_ABORT: return "damaged: a bad code, or it ends before its end code";
    case -1: return "expands past the size limit";
    default: return "unknown explode result";
    }
}

static long StdioRead(void *ctx, void *buf, long want)
{
    FILE *f = (FILE *)ctx;
    // A short count is passed on as it is; 0 without an error means the end of the file.
    size_t got = fread(buf, 1, (size_t)want, f);
    if (got == 0 && ferror(f))
        return -1;
    return (long)got;
}

static long StdioSeek(void *ctx, long offset, int origin)
{
    FILE *f = (FILE *)ctx;
    int whence = origin == SEAM_SET ? SEEK_SET : origin == SEAM_CUR ? SEEK_CUR : SEEK_END;
    if (fseek(f, offset, whence) != 0)
        return -1;
    return ftell(f);
}

static long StdioWrite(void *ctx, const void *buf, long len)
{
    return fwrite(buf, 1, (size_t)len, (FILE *)ctx) == (size_t)len ? len : -1;
}

int OpenStdioSeam(StdioSeam *s, const char *path, int update)
{
    memset(s, 0, sizeof *s);
    s->file = fopen(path, update ? "r+b" : "rb");
    if (!s->file)
        return 0;
    s->seam.ctx = s->file;
    s->seam.Read = StdioRead;
    s->seam.Seek = StdioSeek;
    s->seam.Write = update ? StdioWrite : NULL;
    return 1;
}

int CloseStdioSeam(StdioSeam *s)
{
    int ok = 1;
    if (s->file)
        ok = fclose(s->file) == 0;
    s->file = NULL;
    return ok;
}

int ReadWholeFile(const std::string &path, std::vector<uint8_t> *bytes)
{
    FILE *f = fopen(path.c_str(), "rb");
    bytes->clear();
    if (!f)
        return 0;
    uint8_t block[65536];
    size_t got;
    while ((got = fread(block, 1, sizeof block, f)) > 0)
        bytes->insert(bytes->end(), block, block + got);
    int ok = !ferror(f);
    // fclose may change errno, and the caller needs the value the failed read left.
    int saved = errno;
    fclose(f);
    errno = saved;
    return ok;
}
