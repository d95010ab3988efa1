// make_test_package.cpp -- assemble a setup package for the tool's tests,
// checks of supack's own left out: hostile item lines, zero-length or
// damaged segments, and files far larger than the memory a test gives
// supack.  Every stream is made by the contract's implode reading its
// input block by block, so the helper itself needs little memory.
//
//   make_test_package OUT IMAGE SCRIPT-SEGMENT [SEGMENT]...
//   SEGMENT:  FILE          FILE imploded
//             zeros:BYTES   BYTES zero bytes imploded (any size)
//             raw:FILE      FILE's bytes as the segment, unchanged
//             empty         a segment of no bytes
//
// The result is the image, the marker, the script stream, the marker, each
// segment followed by the marker, zero padding and the package sum.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "codec/pkware.h"
#include "package/container.h"

struct Output {
    FILE *file;
    uint64_t length;
    uint32_t sum;
    uint8_t pending[4];   // bytes of a word not yet complete
    size_t pendingCount;
    std::vector<uint8_t> tail;   // the last 12 bytes of the current stream, to spot a marker across writes
    bool markerInside;
};

static void Put(Output *o, const uint8_t *bytes, size_t len)
{
    if (len && fwrite(bytes, 1, len, o->file) != len) {
        perror("make_test_package: write");
        exit(1);
    }
    o->length += len;
    for (size_t i = 0; i < len; i++) {
        o->pending[o->pendingCount++] = bytes[i];
        if (o->pendingCount == 4) {
            o->sum = AddToPackageSum(o->sum, o->pending, 4);
            o->pendingCount = 0;
        }
    }
}

static void PutMarker(Output *o) { Put(o, (const uint8_t *)SegmentMarker, SEGMENT_MARKER_LENGTH); }

struct Source {
    FILE *file;        // NULL: zeros
    uint64_t zerosLeft;
};

static unsigned int ReadSource(char *buf, unsigned int *size, void *param)
{
    Source *s = (Source *)param;
    if (s->file)
        return (unsigned int)fread(buf, 1, *size, s->file);
    unsigned int n = *size < s->zerosLeft ? *size : (unsigned int)s->zerosLeft;
    memset(buf, 0, n);
    s->zerosLeft -= n;
    return n;
}

static Output *Current;

static void WriteStream(char *buf, unsigned int *size, void *)
{
    Output *o = Current;
    std::vector<uint8_t> look(o->tail);
    look.insert(look.end(), (uint8_t *)buf, (uint8_t *)buf + *size);
    for (size_t i = 0; i + SEGMENT_MARKER_LENGTH <= look.size(); i++)
        if (memcmp(look.data() + i, SegmentMarker, SEGMENT_MARKER_LENGTH) == 0)
            o->markerInside = true;
    size_t keep = look.size() < SEGMENT_MARKER_LENGTH - 1 ? look.size() : SEGMENT_MARKER_LENGTH - 1;
    o->tail.assign(look.end() - (long)keep, look.end());
    Put(o, (const uint8_t *)buf, *size);
}

static void ImplodeInto(Output *o, Source *source, const char *what)
{
    static char work[CMP_BUFFER_SIZE];
    unsigned int type = CMP_BINARY, dsize = 4096;
    o->tail.clear();
    o->markerInside = false;
    Current = o;
    implode(ReadSource, WriteStream, work, source, &type, &dsize);
    if (o->markerInside) {
        fprintf(stderr, "make_test_package: the stream of %s holds the segment marker\n", what);
        exit(1);
    }
}

static void PutFile(Output *o, const char *path, bool raw)
{
    FILE *f = fopen(path, "rb");
    if (!f) {
        perror(path);
        exit(1);
    }
    if (raw) {
        uint8_t block[65536];
        size_t n;
        while ((n = fread(block, 1, sizeof block, f)) > 0)
            Put(o, block, n);
    } else {
        Source s = { f, 0 };
        ImplodeInto(o, &s, path);
    }
    fclose(f);
}

int main(int argc, char **argv)
{
    if (argc < 4) {
        fprintf(stderr, "usage: make_test_package OUT IMAGE SCRIPT [SEGMENT]...\n"
                        "  SCRIPT and each SEGMENT: FILE | zeros:BYTES | raw:FILE | empty\n");
        return 2;
    }
    AssembleSegmentMarker();
    Output o = {};
    o.file = fopen(argv[1], "wb");
    if (!o.file) {
        perror(argv[1]);
        return 1;
    }
    PutFile(&o, argv[2], true);
    PutMarker(&o);
    for (int i = 3; i < argc; i++) {
        std::string a = argv[i];
        if (a == "empty") {
        } else if (a.compare(0, 6, "zeros:") == 0) {
            Source s = { NULL, strtoull(a.c_str() + 6, NULL, 10) };
            ImplodeInto(&o, &s, argv[i]);
        } else if (a.compare(0, 4, "raw:") == 0) {
            PutFile(&o, a.c_str() + 4, true);
        } else {
            PutFile(&o, argv[i], false);
        }
        PutMarker(&o);
    }
    static const uint8_t zeros[4] = { 0 };
    Put(&o, zeros, (size_t)((4 - o.length % 4) % 4));
    uint8_t sum[4] = { (uint8_t)o.sum, (uint8_t)(o.sum >> 8), (uint8_t)(o.sum >> 16), (uint8_t)(o.sum >> 24) };
    if (fwrite(sum, 1, 4, o.file) != 4 || fclose(o.file) != 0) {
        perror(argv[1]);
        return 1;
    }
    return 0;
}
