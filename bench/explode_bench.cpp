// explode_bench.cpp -- explode alone over a file of imploded streams, built
// for the machine (x86-64) and for Win32 (i686, run under Wine), so that
// make bench can print the two side by side.  Not a test: it prints figures.
//
//   explode_bench STREAMS [ROUNDS]
//
// STREAMS is written by codec_bench --write-streams: for each stream a
// header of 16 bytes (mode, 3 zero bytes, input length, stream length,
// FNV-1a sum of the input; all little-endian) and the stream.  Every stream
// is first expanded once and compared, by length and sum, with its input;
// then each mode is timed
// over all its streams ROUNDS times (default 7) into a write callback that
// only counts, and the median round is printed as MB/s of output:
//
//   explode binary <MB/s>
//   explode ascii <MB/s>
//
// Exit 0, or 1 when the file cannot be read or a stream expands wrongly.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "codec/pkware.h"

namespace {

struct Stream {
    unsigned mode;
    uint32_t inputLength;
    uint32_t sum;
    std::vector<uint8_t> bytes;
};

struct Io {
    const uint8_t *in;
    size_t len, pos;
    uint64_t written;
    uint32_t sum;
};

unsigned int ReadIo(char *buf, unsigned int *size, void *param)
{
    Io *io = static_cast<Io *>(param);
    size_t n = io->len - io->pos;
    if (n > *size)
        n = *size;
    std::memcpy(buf, io->in + io->pos, n);
    io->pos += n;
    return (unsigned int)n;
}

void CountIo(char *, unsigned int *size, void *param) { static_cast<Io *>(param)->written += *size; }

void SumIo(char *buf, unsigned int *size, void *param)
{
    Io *io = static_cast<Io *>(param);
    for (unsigned i = 0; i < *size; i++)
        io->sum = (io->sum ^ (uint8_t)buf[i]) * 16777619u;
    io->written += *size;
}

uint32_t Little32(const uint8_t *p) { return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24; }

int Load(const char *path, std::vector<Stream> *streams)
{
    FILE *f = std::fopen(path, "rb");
    if (!f) {
        std::fprintf(stderr, "explode_bench: cannot open %s\n", path);
        return 0;
    }
    uint8_t head[16];
    int ok = 1;
    while (ok && std::fread(head, 1, 16, f) == 16) {
        Stream s;
        s.mode = head[0];
        s.inputLength = Little32(head + 4);
        uint32_t length = Little32(head + 8);
        s.sum = Little32(head + 12);
        s.bytes.resize(length);
        ok = s.mode <= 1 && std::fread(s.bytes.data(), 1, length, f) == length;
        streams->push_back(std::move(s));
    }
    std::fclose(f);
    if (!ok || streams->empty()) {
        std::fprintf(stderr, "explode_bench: %s is not a file of streams (codec_bench --write-streams)\n", path);
        return 0;
    }
    return 1;
}

double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 2 || argc > 3 || (argc == 3 && std::atoi(argv[2]) < 1)) {
        std::fprintf(stderr, "usage: explode_bench STREAMS [ROUNDS]\n");
        return 2;
    }
    int rounds = argc == 3 ? std::atoi(argv[2]) : 7;
    std::vector<Stream> streams;
    if (!Load(argv[1], &streams))
        return 1;
    static char work[EXP_BUFFER_SIZE];
    for (const Stream &s : streams) {
        Io io{s.bytes.data(), s.bytes.size(), 0, 0, 2166136261u};
        if (explode(ReadIo, SumIo, work, &io) != CMP_NO_ERROR || io.written != s.inputLength || io.sum != s.sum) {
            std::fprintf(stderr, "explode_bench: a stream of %u bytes expanded wrongly\n", s.inputLength);
            return 1;
        }
    }
    for (unsigned mode = 0; mode < 2; mode++) {
        std::vector<double> times;
        uint64_t bytes = 0;
        for (int r = 0; r < rounds; r++) {
            bytes = 0;
            double t0 = Now();
            for (const Stream &s : streams) {
                if (s.mode != mode)
                    continue;
                Io io{s.bytes.data(), s.bytes.size(), 0, 0, 0};
                explode(ReadIo, CountIo, work, &io);
                bytes += io.written;
            }
            times.push_back(Now() - t0);
        }
        std::sort(times.begin(), times.end());
        double median = times[times.size() / 2];
        std::printf("explode %s %.1f\n", mode ? "ascii" : "binary", median > 0 ? bytes / median / 1e6 : 0.0);
    }
    return 0;
}
