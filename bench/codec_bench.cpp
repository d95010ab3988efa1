// codec_bench.cpp -- the codec against the StormLib peer on a corpus built
// from files every Debian machine with the project's packages has.
//
//   codec_bench                 the full comparison table (make bench)
//   codec_bench --write-streams FILE
//                               every corpus file imploded in both modes,
//                               for explode_bench (make bench)
//   codec_bench --callgrind binary|ascii
//                               only our explode over the corpus once, with
//                               callgrind's instrumentation switched on around
//                               it (make callgrind runs it under valgrind and
//                               divides the instructions by the output bytes)
//
// Corpus categories: Win32 programs and libraries from Wine, text from
// /usr/share/common-licenses and /usr/share/doc, already-compressed .gz
// files from /usr/share/doc.  Each is filled in file-name order up to its
// byte budget.  Sizes are in bytes, speeds in MB/s of uncompressed data.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <valgrind/callgrind.h>

#include "codec/implode_optimal.h"
#include "codec/pkware.h"
#include "tests/support/peers.h"

namespace fs = std::filesystem;
// Measures the codec by running it and a peer over the same in-memory corpus, so disk reading
// stays out of the timings. main picks one of three runs, and each begins with LoadCorpus, which
// fills the categories from installed files. The codec pulls input and pushes output through
// callbacks that share an Io cursor, and OurImplode and OurExplode wrap that into calls on whole
// vectors. The comparison adds up a Totals for each category and checks round trips as it goes.
// The work buffers are static, so the wrappers must stay on one thread.
typedef std::vector<uint8_t> Bytes;

namespace {

// One corpus group and its selection limits. Fill appends to files and names together, so index i
// means the same file in both; Measure relies on that to name a file in its report.
struct Category {
    const char *name;
    std::vector<std::string> dirs;
    bool (*wanted)(const fs::path &);
    size_t budget;
    size_t maxFile;
    std::vector<Bytes> files;
    std::vector<std::string> names;
};

bool IsWin32(const fs::path &p)
{
    std::string e = p.extension().string();
    return e == ".exe" || e == ".dll";
}
// Excludes by extension instead of listing text types, so names without an extension are accepted
// too. The budget and maxFile limits are applied later, in Fill.
bool IsText(const fs::path &p)
{
    std::string e = p.extension().string();
    return e != ".gz" && e != ".xz" && e != ".bz2" && e != ".zip" && e != ".png" && e != ".jpg";
}
bool IsGzip(const fs::path &p) { return p.extension() == ".gz"; }

// Gathers every wanted path first, then sorts, then spends the budget. Directory iteration has no
// defined order, so without the sort the chosen files could differ between machines with the same
// packages.
void Fill(Category *c)
{
    std::vector<fs::path> found;
    for (const std::string &dir : c->dirs) {
        std::error_code ec;
        // A missing directory is passed over without an error, which lets a category list
        // alternative locations. A category that ends up empty is caught in RunComparison.
        if (!fs::is_directory(dir, ec))
            continue;
        for (auto it = fs::recursive_directory_iterator(dir, fs::directory_options::skip_permission_denied, ec);
             it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (ec)
                break;
            // is_regular_file follows symbolic links, so links need their own test; otherwise a
            // file could enter the corpus again under a linked name.
            if (it->is_regular_file(ec) && !it->is_symlink(ec) && c->wanted(it->path()))
                found.push_back(it->path());
        }
    }
    std::sort(found.begin(), found.end());
    size_t total = 0;
    for (const fs::path &p : found) {
        std::error_code ec;
        size_t size = (size_t)fs::file_size(p, ec);
        // A file that does not fit is skipped rather than ending the loop, so smaller ones later
        // in the order can still use the remaining room. With a budget of 8,388,608 and 8,000,000
        // already taken, a file of 500,000 is passed over but a following one of 300,000 goes in.
        // Empty files are left out as well, so a non-empty category has a non-zero input size to
        // divide by.
        if (ec || size == 0 || size > c->maxFile || total + size > c->budget)
            continue;
        std::ifstream f(p, std::ios::binary);
        // The extra parentheses around the first argument keep this from being parsed as a
        // function declaration.
        Bytes b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        // A short read, or a file whose size changed since file_size, is dropped before it is
        // charged to the budget.
        if (b.size() != size)
            continue;
        total += size;
        c->files.push_back(std::move(b));
        c->names.push_back(p.string());
    }
}

std::vector<Category> LoadCorpus()
{
    std::vector<Category> corpus = {
        {"win32", {"/usr/lib/i386-linux-gnu/wine/i386-windows", "/usr/lib/wine/i386-windows"}, IsWin32, 24u << 20, 3u << 20, {}, {}},
        {"text", {"/usr/share/common-licenses", "/usr/share/doc"}, IsText, 8u << 20, 1u << 20, {}, {}},
        {"compressed", {"/usr/share/doc"}, IsGzip, 8u << 20, 1u << 20, {}, {}},
    };
    for (Category &c : corpus)
        Fill(&c);
    return corpus;
}

// ---- our codec over memory ----

struct Io {
    const uint8_t *in;
    size_t len, pos;
    Bytes *out;
};

// Hands out at most *size bytes and advances the cursor; a return of 0 marks the end of input. For
// 10,000 bytes and requests of 4,096 the calls return 4,096, 4,096, 1,808 and then 0.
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

void WriteIo(char *buf, unsigned int *size, void *param)
{
    Io *io = static_cast<Io *>(param);
    io->out->insert(io->out->end(), (uint8_t *)buf, (uint8_t *)buf + *size);
}

// Discard ignores its param and counts here instead, so a caller must reset this before a run.
size_t discarded;
void Discard(char *, unsigned int *size, void *) { discarded += *size; }

// Replaces the contents of out. The result of implode is not passed on, so callers judge a stream
// by expanding it and comparing.
void OurImplode(const Bytes &in, unsigned mode, Bytes *out)
{
    static char work[CMP_BUFFER_SIZE];
    out->clear();
    Io io{in.data(), in.size(), 0, out};
    // implode takes the mode and dictionary size by address, hence the local copies.
    unsigned int type = mode, dsize = 4096;
    implode(ReadIo, WriteIo, work, &io, &type, &dsize);
}

unsigned OurExplode(const Bytes &in, Bytes *out)
{
    static char work[EXP_BUFFER_SIZE];
    out->clear();
    Io io{in.data(), in.size(), 0, out};
    return explode(ReadIo, WriteIo, work, &io);
}

// Uses the steady clock so that a change of the system time cannot distort an interval.
double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Megabytes are 10^6 bytes: 8,000,000 bytes in 0.5 s gives 16. An interval too short for the clock
// gives 0 instead of a division by zero.
double Mbps(size_t bytes, double seconds) { return seconds > 0 ? bytes / seconds / 1e6 : 0; }

// ---- the full comparison ----

struct Totals {
    size_t input = 0;
    size_t ours[2] = {0, 0}, peer[2] = {0, 0};
    double oursImplodeTime[2] = {0, 0}, peerImplodeTime[2] = {0, 0};
    double oursExplodeTime[2] = {0, 0}, peerExplodeTime[2] = {0, 0};
    size_t optimal = 0, peerBest = 0;
    double optimalTime = 0;
    int optimalLarger = 0;
    int failures = 0;
    void Add(const Totals &t)
    {
        input += t.input;
        for (int m = 0; m < 2; m++) {
            ours[m] += t.ours[m];
            peer[m] += t.peer[m];
            oursImplodeTime[m] += t.oursImplodeTime[m];
            peerImplodeTime[m] += t.peerImplodeTime[m];
            oursExplodeTime[m] += t.oursExplodeTime[m];
            peerExplodeTime[m] += t.peerExplodeTime[m];
        }
        optimal += t.optimal;
        peerBest += t.peerBest;
        optimalTime += t.optimalTime;
        optimalLarger += t.optimalLarger;
        failures += t.failures;
    }
};

// Best of `rounds` timings of fn.
template <typename Fn>
double Timed(int rounds, Fn fn)
{
    double best = 1e30;
    for (int r = 0; r < rounds; r++) {
        double t0 = Now();
        fn();
        best = std::min(best, Now() - t0);
    }
    return best;
}

Totals Measure(const Category &c)
{
    Totals t;
    Bytes out;
    for (size_t i = 0; i < c.files.size(); i++) {
        const Bytes &data = c.files[i];
        t.input += data.size();
        Bytes streams[2][2];   // [ours/peer][mode]
        for (unsigned mode = 0; mode < 2; mode++) {
            t.oursImplodeTime[mode] += Timed(1, [&] { OurImplode(data, mode, &streams[0][mode]); });
            t.peerImplodeTime[mode] += Timed(1, [&] { PeerImplode(data.data(), data.size(), mode, 4096, &streams[1][mode]); });
            t.ours[mode] += streams[0][mode].size();
            t.peer[mode] += streams[1][mode].size();
            // Both decoders on the same (peer's) stream.
            const Bytes &s = streams[1][mode];
            t.oursExplodeTime[mode] += Timed(3, [&] { OurExplode(s, &out); });
            // This check has to come before the peer's decoder runs, since that writes to the same
            // out buffer.
            if (out != data)
                t.failures++;
            t.peerExplodeTime[mode] += Timed(3, [&] { PeerExplode(s.data(), s.size(), &out); });
            // An untimed round trip of our own stream, as the timed runs above decode only the
            // peer's.
            if (OurExplode(streams[0][mode], &out) != 0 || out != data)
                t.failures++;
        }
        Bytes optimal;
        t.optimalTime += Timed(1, [&] { ImplodeOptimal(data.data(), data.size(), IMPLODE_CHOOSE_MODE, 4096, 0, &optimal); });
        size_t best = std::min(streams[1][0].size(), streams[1][1].size());
        t.optimal += optimal.size();
        t.peerBest += best;
        // Compared with the smaller of the peer's two streams for this file: sizes of 900 and 850
        // make 850 the mark, so an optimal stream of 860 is reported.
        if (optimal.size() > best) {
            t.optimalLarger++;
            std::printf("  optimal larger than peer's better mode: %s (%zu > %zu)\n", c.names[i].c_str(), optimal.size(), best);
        }
        // The optimal stream goes through the peer's decoder, so an error shared by our encoder
        // and decoder cannot hide here.
        if (PeerExplode(optimal.data(), optimal.size(), &out) != 0 || out != data)
            t.failures++;
    }
    return t;
}

// Size ratios are ours over peer, so below 1 means smaller output. Speed-ups divide the peer's
// time by ours, so above 1 means ours is faster.
void PrintRow(const char *name, size_t files, const Totals &t)
{
    double in = (double)t.input;
    std::printf("%-11s %5zu %10zu", name, files, t.input);
    for (int m = 0; m < 2; m++)
        std::printf(" | %6.4f %6.4f %6.4f", t.ours[m] / in, t.peer[m] / in, (double)t.ours[m] / t.peer[m]);
    std::printf(" | %6.1f %6.1f %4.2fx", Mbps(t.input, t.oursImplodeTime[0]), Mbps(t.input, t.peerImplodeTime[0]),
                t.peerImplodeTime[0] / t.oursImplodeTime[0]);
    for (int m = 0; m < 2; m++)
        std::printf(" | %6.0f %6.0f %4.2fx", Mbps(t.input, t.oursExplodeTime[m]), Mbps(t.input, t.peerExplodeTime[m]),
                    t.peerExplodeTime[m] / t.oursExplodeTime[m]);
    std::printf(" | %6.4f %6.4f %5.1f %d\n", (double)t.optimal / t.peer[0], (double)t.optimal / t.peerBest,
                Mbps(t.input, t.optimalTime), t.optimalLarger);
}

int RunComparison()
{
    std::vector<Category> corpus = LoadCorpus();
    std::printf("Corpus (4,096 dictionary):\n");
    for (const Category &c : corpus) {
        size_t bytes = 0;
        for (const Bytes &b : c.files)
            bytes += b.size();
        std::printf("  %-11s %5zu files %10zu bytes\n", c.name, c.files.size(), bytes);
        // Stops before any measuring, since an empty category would make PrintRow divide by a zero
        // input size.
        if (c.files.empty()) {
            std::fprintf(stderr, "codec_bench: no files for category %s: install the project's packages (scripts/install-deps.sh)\n", c.name);
            return 1;
        }
    }
    std::printf("\nsize columns: compressed/input for ours, peer, and ours/peer; MB/s: ours, peer, ours speed-up\n");
    std::printf("optimal: ImplodeOptimal (better mode per file) / peer binary, / peer better mode, its MB/s, files larger than peer's better mode\n\n");
    std::printf("%-11s %5s %10s | %-20s | %-20s | %-20s | %-20s | %-20s | %s\n", "category", "files", "input",
                "implode binary size", "implode ASCII size", "implode bin MB/s", "explode bin MB/s", "explode ASCII MB/s",
                "optimal");
    Totals all;
    // Kept in corpus order, because the byte table below pairs rows[i] with corpus[i].
    std::vector<Totals> rows;
    int failures = 0;
    size_t files = 0;
    for (const Category &c : corpus) {
        Totals t = Measure(c);
        rows.push_back(t);
        PrintRow(c.name, c.files.size(), t);
        all.Add(t);
        files += c.files.size();
        failures += t.failures;
    }
    PrintRow("total", files, all);
    std::printf("\ncompressed bytes (implode binary ours/peer, ASCII ours/peer, optimal/peer better mode):\n");
    for (size_t i = 0; i < corpus.size(); i++)
        std::printf("  %-11s %10zu %10zu %10zu %10zu %10zu %10zu\n", corpus[i].name, rows[i].ours[0], rows[i].peer[0],
                    rows[i].ours[1], rows[i].peer[1], rows[i].optimal, rows[i].peerBest);
    if (failures) {
        std::printf("\n%d ROUND TRIPS FAILED\n", failures);
        return 1;
    }
    std::printf("\nall streams expanded to their input\n");
    return 0;
}

// ---- explode alone, for callgrind ----

int RunCallgrind(unsigned mode)
{
    std::vector<Category> corpus = LoadCorpus();
    std::vector<Bytes> streams;
    size_t expected = 0;
    for (const Category &c : corpus) {
        for (const Bytes &data : c.files) {
            // The stream is built in place at the back of the vector; the pointer is used at once,
            // before another emplace_back can move the elements.
            streams.emplace_back();
            OurImplode(data, mode, &streams.back());
            expected += data.size();
        }
    }
    static char work[EXP_BUFFER_SIZE];
    discarded = 0;
    int bad = 0;
    // Counting starts only here, after the corpus has been loaded and imploded, so that work stays
    // out of the figures. Outside valgrind these macros have no effect.
    CALLGRIND_ZERO_STATS;
    CALLGRIND_START_INSTRUMENTATION;
    for (const Bytes &s : streams) {
        Io io{s.data(), s.size(), 0, nullptr};
        if (explode(ReadIo, Discard, work, &io) != 0)
            bad++;
    }
    CALLGRIND_STOP_INSTRUMENTATION;
    CALLGRIND_DUMP_STATS_AT("explode");
    std::printf("explode %s mode: %zu streams, %zu output bytes\n", mode ? "ASCII" : "binary", streams.size(), discarded);
    std::printf("OUTPUT_BYTES=%zu\n", discarded);
    // Only the total length is compared with the input, not the contents, since Discard keeps no
    // bytes.
    return bad || discarded != expected ? 1 : 0;
}

// ---- the streams for explode_bench ----

void PutLittle32(uint8_t *p, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        p[i] = (uint8_t)(v >> (8 * i));
}

// Every file of the corpus imploded in both modes, in explode_bench's
// format.  Exit 0, or 1 when the file cannot be written.
int WriteStreams(const char *path)
{
    std::vector<Category> corpus = LoadCorpus();
    FILE *f = std::fopen(path, "wb");
    if (!f) {
        std::fprintf(stderr, "codec_bench: cannot create %s\n", path);
        return 1;
    }
    int ok = 1;
    size_t count = 0, bytes = 0;
    Bytes stream;
    for (const Category &c : corpus) {
        for (const Bytes &data : c.files) {
            // The sum covers the uncompressed input, so both modes' headers carry the same value.
            // The start value and multiplier must match those in explode_bench, which recomputes
            // it from the expanded output.
            uint32_t sum = 2166136261u;
            for (uint8_t b : data)
                sum = (sum ^ b) * 16777619u;
            for (unsigned mode = 0; mode < 2; mode++) {
                OurImplode(data, mode, &stream);
                // The initializer zeroes the remaining bytes, which gives the three padding bytes
                // after the mode.
                uint8_t head[16] = {(uint8_t)mode};
                PutLittle32(head + 4, (uint32_t)data.size());
                PutLittle32(head + 8, (uint32_t)stream.size());
                PutLittle32(head + 12, sum);
                // Once a write fails ok stays 0, and the short circuit skips all later writes.
                ok = ok && std::fwrite(head, 1, 16, f) == 16 && std::fwrite(stream.data(), 1, stream.size(), f) == stream.size();
                count++;
                // Counts input bytes once per mode, so a file of 100 bytes adds 200.
                bytes += data.size();
            }
        }
    }
    // fclose comes first so that it runs even after a failed write, and because buffered data may
    // fail only when it is flushed here.
    if (std::fclose(f) != 0 || !ok) {
        std::fprintf(stderr, "codec_bench: cannot write %s\n", path);
        return 1;
    }
    std::printf("%zu streams of %zu bytes in all written to %s\n", count, bytes, path);
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--write-streams") == 0)
        return WriteStreams(argv[2]);
    // The mode word is checked here, so the choice below only has to tell ascii from binary; any
    // other word falls through to the usage text and exit code 2.
    if (argc == 3 && std::strcmp(argv[1], "--callgrind") == 0 &&
        (std::strcmp(argv[2], "binary") == 0 || std::strcmp(argv[2], "ascii") == 0))
        return RunCallgrind(std::strcmp(argv[2], "ascii") == 0 ? CMP_ASCII : CMP_BINARY);
    if (argc == 1)
        return RunComparison();
    std::fprintf(stderr, "usage: codec_bench [--callgrind binary|ascii | --write-streams FILE]\n");
    return 2;
}
