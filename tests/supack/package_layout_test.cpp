// package_layout_test.cpp -- packages written by supack build, checked byte
// by byte without the tool's own reader: markers, padding, an independently
// computed sum, and every segment expanded by a peer decoder to its source.
// Also the re-encoding of a segment whose stream holds the marker.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "tests/support/peers.h"   // PeerExplode: StormLib's explode
#include "package/container.h"
#include "supack/package_reader.h"
#include "supack/segments.h"
#include "supack/tool.h"

namespace fs = std::filesystem;

// The marker is 13 bytes: '<', eleven 'i' and '>'. The literal 13 in MarkerOffsets and in the
// layout test is this length, so they must change together.
static std::vector<uint8_t> Marker()
{
    std::vector<uint8_t> m(1, '<');
    m.insert(m.end(), 11, 'i');
    m.push_back('>');
    return m;
}

// A file that cannot be opened gives an empty vector, not an error, so the tests check the build's
// exit code before they look at the bytes.
static std::vector<uint8_t> Slurp(const fs::path &p)
{
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The stream is a temporary, so it is flushed and closed at the end of the statement and the file
// is complete when the next call reads it. An existing file of the same name is replaced.
static void Put(const fs::path &p, const std::vector<uint8_t> &bytes)
{
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary).write((const char *)bytes.data(), (std::streamsize)bytes.size());
}

static void Put(const fs::path &p, const std::string &text) { Put(p, std::vector<uint8_t>(text.begin(), text.end())); }

// A source tree in a temporary directory named after the process id. Two fixtures alive at once in
// one process would share that directory and delete each other's files, so each test holds just
// one.
struct Fixture {
    fs::path dir;
    std::vector<uint8_t> image, script;
    std::vector<std::vector<uint8_t>> files;   // in item order, shortcuts left out
    Fixture()
    {
        dir = fs::temp_directory_path() / ("supack_layout_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        // A fixed seed: mt19937 gives the same numbers on every platform, so a failing run can be
        // repeated.
        std::mt19937 random(7);
        image = { 'M', 'Z' };
        for (int i = 0; i < 1001; i++)   // odd length, so padding is needed
            image.push_back((uint8_t)(random() % 200));
        // Four items but three files: Item02 is a shortcut and brings no bytes of its own. Item04
        // names its source with src=, and that path exists only under lib, so the build must also
        // search the second --source directory.
        std::string text = "Title = Acme\r\nItem01 = T|Bin\\app.exe\r\nItem02 = P|Acme\\App.lnk, T|Bin\\app.exe\r\n"
                           "Item03 = w|notes.txt\r\nItem04 = c|help.dll, src=built/help.dll\r\n";
        script.assign(text.begin(), text.end());
        std::vector<uint8_t> app, notes, dll;
        // Each run of 251 bytes starts with 100 random ones and goes on with a counting pattern,
        // so the stream mixes bytes that hardly compress with bytes that repeat. 70,000 bytes are
        // also far more than the 4,096-byte dictionary holds.
        for (int i = 0; i < 70000; i++)
            app.push_back((uint8_t)(i % 251 < 100 ? random() : i));
        for (int i = 0; i < 300; i++)
            for (char c : std::string("Acme notes, line " + std::to_string(i) + "\r\n"))
                notes.push_back((uint8_t)c);
        dll.assign(5, 'x');
        files = { app, notes, dll };
        Put(dir / "image.exe", image);
        // The source tree mirrors the destinations: T|Bin\app.exe is read from src/T/Bin/app.exe,
        // and w|notes.txt from src/w_/notes.txt, with an underscore after the lower-case letter.
        Put(dir / "src/setup.script", script);
        Put(dir / "src/T/Bin/app.exe", app);
        Put(dir / "src/w_/notes.txt", notes);
        Put(dir / "lib/built/help.dll", dll);
    }
    // Runs also when a failed ASSERT returns early from the test, so no tree is left behind.
    ~Fixture() { fs::remove_all(dir); }
    // Runs the command inside the test process. argv points into the strings of args, so args must
    // not grow or change once the pointers are taken; argv[0] is the command word, not a program
    // path.
    int Build(const fs::path &out)
    {
        std::vector<std::string> args = { "build", (dir / "src/setup.script").string(), "-o", out.string(),
                                          "--image", (dir / "image.exe").string(), "--source",
                                          (dir / "src").string(), "--source", (dir / "lib").string(), "-q" };
        std::vector<char *> argv;
        for (std::string &a : args)
            argv.push_back(a.data());
        return BuildCommand((int)argv.size(), argv.data());
    }
};

// Offsets come back in ascending order. Stepping 13 past a match cannot run beyond the end,
// because the whole match lies inside the bytes.
static std::vector<size_t> MarkerOffsets(const std::vector<uint8_t> &bytes)
{
    std::vector<uint8_t> m = Marker();
    std::vector<size_t> at;
    for (auto it = bytes.begin(); (it = std::search(it, bytes.end(), m.begin(), m.end())) != bytes.end(); it += 13)
        at.push_back((size_t)(it - bytes.begin()));
    return at;
}

TEST(BuildCommand, WritesTheLayoutByteForByte) {
    Fixture f;
    ASSERT_EQ(EXIT_DONE, f.Build(f.dir / "out.exe"));
    std::vector<uint8_t> p = Slurp(f.dir / "out.exe");

    ASSERT_GT(p.size(), f.image.size());
    EXPECT_TRUE(std::equal(f.image.begin(), f.image.end(), p.begin()));
    std::vector<size_t> markers = MarkerOffsets(p);
    // Three files give five markers, and these enclose four segments. This is an ASSERT because
    // the lines below index the list.
    ASSERT_EQ(2u + f.files.size(), markers.size());   // after the image, the script and each file
    EXPECT_EQ(f.image.size(), markers[0]);

    // Behind the last marker come 0 to 3 zero bytes and the four-byte sum, hence 4 to 7 bytes. If
    // end is 4k + 3, one zero fills the word and 5 bytes remain.
    size_t end = markers.back() + 13;
    ASSERT_EQ(0u, p.size() % 4);
    ASSERT_LE(p.size() - end, 7u);
    ASSERT_GE(p.size() - end, 4u);
    for (size_t i = end; i < p.size() - 4; i++)
        EXPECT_EQ(0, p[i]) << "padding byte " << i;

    // The sum: every little-endian 32-bit word in front of it, added modulo 2^32.
    uint64_t sum = 0;
    // The padding is part of the sum. The size is a multiple of 4, so the last word read ends
    // exactly where the stored sum begins.
    for (size_t i = 0; i + 4 < p.size() + 0 && i < p.size() - 4; i += 4)
        sum += (uint64_t)p[i] | (uint64_t)p[i + 1] << 8 | (uint64_t)p[i + 2] << 16 | (uint64_t)p[i + 3] << 24;
    uint32_t stored = (uint32_t)p[p.size() - 4] | (uint32_t)p[p.size() - 3] << 8 |
                      (uint32_t)p[p.size() - 2] << 16 | (uint32_t)p[p.size() - 1] << 24;
    EXPECT_EQ((uint32_t)sum, stored);

    // Segment s lies between markers s and s + 1. Segment 0 is the script, so segment 1 is
    // compared with files[0].
    for (size_t s = 0; s + 1 < markers.size(); s++) {
        SCOPED_TRACE("segment " + std::to_string(s));
        std::vector<uint8_t> stream(p.begin() + (long)markers[s] + 13, p.begin() + (long)markers[s + 1]);
        // Guards the two header bytes read next.
        ASSERT_GT(stream.size(), 4u);
        EXPECT_LE(stream[0], 1);   // binary or ASCII
        EXPECT_EQ(6, stream[1]);   // 4,096-byte dictionary
        std::vector<uint8_t> expanded;
        EXPECT_EQ(0, PeerExplode(stream.data(), stream.size(), &expanded));
        EXPECT_EQ(s == 0 ? f.script : f.files[s - 1], expanded);
    }
}

TEST(BuildCommand, SameInputsGiveTheSameBytes) {
    Fixture f;
    ASSERT_EQ(EXIT_DONE, f.Build(f.dir / "one.exe"));
    ASSERT_EQ(EXIT_DONE, f.Build(f.dir / "two.exe"));
    // Only the output name differs between the two builds, so equal bytes show that neither this
    // name nor anything else that changes from run to run gets into the package.
    EXPECT_EQ(Slurp(f.dir / "one.exe"), Slurp(f.dir / "two.exe"));
    EXPECT_FALSE(fs::exists(f.dir / "two.exe.supack-tmp"));
}

// An encoder whose first `marked` variants put the marker into the stream.
static unsigned MarkedVariants;
// Counts the calls to MarkedEncoder. It is static because the encoder's parameters have no room
// for a context, and it runs on until a test resets it.
static unsigned VariantsAsked;
// Not a real compressor: it writes a two-byte header, the input as it is, perhaps the marker, and
// the variant number. Assigning *out first drops what an earlier try left there.
static int MarkedEncoder(const uint8_t *in, size_t len, int, unsigned, unsigned variant, std::vector<uint8_t> *out)
{
    VariantsAsked++;
    *out = { 0, 6 };
    out->insert(out->end(), in, in + len);
    if (variant < MarkedVariants) {
        std::vector<uint8_t> m = Marker();
        out->insert(out->end(), m.begin(), m.end());
    }
    out->push_back((uint8_t)variant);
    return 0;
}

TEST(CompressSegment, EncodesAgainWhenTheStreamHoldsTheMarker) {
    std::vector<uint8_t> in = { 1, 2, 3 }, out;
    // A start value no success would give, so the check below cannot pass on a variable that was
    // never written.
    unsigned variant = 99;
    // Variants 0, 1 and 2 hold the marker and variant 3 is the first without it, hence four calls.
    MarkedVariants = 3;
    VariantsAsked = 0;
    EXPECT_EQ(1, CompressSegmentWith(MarkedEncoder, in, &out, &variant));
    EXPECT_EQ(3u, variant);
    EXPECT_EQ(4u, VariantsAsked);
    EXPECT_EQ(-1, FindMarkerInBytes(out.data(), out.size()));

    // More marked variants than the segment code will try, so it has to give up and return 0. The
    // counter is not reset, which is why the four earlier calls are subtracted below.
    MarkedVariants = 1000;
    EXPECT_EQ(0, CompressSegmentWith(MarkedEncoder, in, &out, &variant));
    EXPECT_EQ(SEGMENT_VARIANTS, VariantsAsked - 4);
}

TEST(CompressSegment, RealEncoderStreamsExpandWithThePeer) {
    std::vector<uint8_t> text(5000, 'a'), out;
    // Every seventh byte departs from the run of 'a' (index 7 becomes 'h'), so the text has both
    // long repeats and literals.
    for (size_t i = 0; i < text.size(); i += 7)
        text[i] = (uint8_t)('a' + i % 26);
    unsigned variant;
    ASSERT_EQ(1, CompressSegment(text, &out, &variant));
    std::vector<uint8_t> expanded;
    EXPECT_EQ(0, PeerExplode(out.data(), out.size(), &expanded));
    EXPECT_EQ(text, expanded);
}

// A package assembled by hand from the peer's streams: ASCII mode and a
// 1,024-byte dictionary for the file, binary/2,048 for the script.
static std::vector<uint8_t> HandMadePackage(const std::string &script, const std::vector<uint8_t> &file)
{
    std::vector<uint8_t> p = { 'M', 'Z', 1, 2, 3 }, s, f, m = Marker();
    // EXPECT rather than ASSERT, since a gtest ASSERT returns without a value and this function
    // must return one.
    EXPECT_EQ(0, PeerImplode((const uint8_t *)script.data(), script.size(), 0, 2048, &s));
    EXPECT_EQ(0, PeerImplode(file.data(), file.size(), 1, 1024, &f));
    for (const std::vector<uint8_t> *part : { &m, &s, &m, &f, &m })
        p.insert(p.end(), part->begin(), part->end());
    while (p.size() % 4)
        p.push_back(0);
    // The 32-bit sum wraps by itself, which is the modulo 2^32. The zero padding must come first,
    // or the last word would be read past the end.
    uint32_t sum = 0;
    for (size_t i = 0; i < p.size(); i += 4)
        sum += (uint32_t)p[i] | (uint32_t)p[i + 1] << 8 | (uint32_t)p[i + 2] << 16 | (uint32_t)p[i + 3] << 24;
    for (int i = 0; i < 4; i++)
        p.push_back((uint8_t)(sum >> (8 * i)));
    return p;
}

TEST(ReadPackage, VerifiesAPackageBuiltElsewhereInAnyModeAndDictionary) {
    Fixture f;
    std::vector<uint8_t> text(4000, 'a');
    for (size_t i = 0; i < text.size(); i++)
        text[i] = (uint8_t)("Acme packet writing "[i % 20]);
    Put(f.dir / "foreign.exe", HandMadePackage("Title = Acme\r\nItem01 = T|readme.txt\r\n", text));
    PackageReport r;
    ASSERT_EQ(1, ReadPackage((f.dir / "foreign.exe").string().c_str(), &r)) << (r.problems.empty() ? "" : r.problems[0]);
    EXPECT_EQ(0, r.scriptMode);
    // The stored number is a shift of 64: 64 << 5 is the script's 2,048 bytes, and 64 << 4 the
    // file's 1,024.
    EXPECT_EQ(5, r.scriptDictBits);
    ASSERT_EQ(1u, r.files.size());
    EXPECT_EQ(1, r.files[0].mode);
    EXPECT_EQ(4, r.files[0].dictBits);
    EXPECT_EQ(text.size(), r.files[0].expanded);
    // The reported hash covers the expanded bytes, not the compressed stream.
    EXPECT_EQ(HashBytes(HASH_START, text.data(), text.size()), r.files[0].hash);
}

TEST(ReadPackage, FindsADamagedSegmentEvenWhenTheSumFits) {
    Fixture f;
    std::vector<uint8_t> text(4000, 'x');
    std::vector<uint8_t> p = HandMadePackage("Title = Acme\r\nItem01 = T|readme.txt\r\n", text);
    std::vector<size_t> markers = MarkerOffsets(p);
    ASSERT_EQ(3u, markers.size());
    // Cut the file segment short: drop its last bytes, then seal again.
    std::vector<uint8_t> cut(p.begin(), p.begin() + (long)markers[2] - 2);
    std::vector<uint8_t> m = Marker();
    // With the closing marker back in place the package still has three; only the file's stream
    // lacks its last two bytes.
    cut.insert(cut.end(), m.begin(), m.end());
    while (cut.size() % 4)
        cut.push_back(0);
    // Resealing with a fitting sum leaves the damaged stream as the only thing to find, so
    // expanding the segment must reveal it.
    uint32_t sum = 0;
    for (size_t i = 0; i < cut.size(); i += 4)
        sum += (uint32_t)cut[i] | (uint32_t)cut[i + 1] << 8 | (uint32_t)cut[i + 2] << 16 | (uint32_t)cut[i + 3] << 24;
    for (int i = 0; i < 4; i++)
        cut.push_back((uint8_t)(sum >> (8 * i)));
    Put(f.dir / "cut.exe", cut);
    PackageReport r;
    EXPECT_EQ(0, ReadPackage((f.dir / "cut.exe").string().c_str(), &r));
    EXPECT_EQ(1, r.sumOk);
    ASSERT_FALSE(r.problems.empty());
    EXPECT_NE(std::string::npos, r.problems[0].find("Item01"));
}

// Segments of no bytes (markers back to back) are reported, never read
// through a null pointer; run under the sanitizers by make sanitize.
TEST(ReadPackage, ReportsZeroLengthSegments) {
    Fixture f;
    std::vector<uint8_t> m = Marker(), script;
    std::string text = "Title = Acme\r\nItem01 = T|a.txt\r\n";
    ASSERT_EQ(0, PeerImplode((const uint8_t *)text.data(), text.size(), 0, 4096, &script));
    std::vector<std::vector<uint8_t>> parts = { m, script, m, m };   // the file segment is empty
    std::vector<std::vector<uint8_t>> noScript = { m, m, m };        // the script segment too
    for (const auto *layout : { &parts, &noScript }) {
        std::vector<uint8_t> p = { 'M', 'Z' };
        for (const std::vector<uint8_t> &part : *layout)
            p.insert(p.end(), part.begin(), part.end());
        while (p.size() % 4)
            p.push_back(0);
        // Taken before the four sum bytes are appended, as the sum never covers itself.
        uint32_t sum = AddToPackageSum(0, p.data(), p.size());
        for (int i = 0; i < 4; i++)
            p.push_back((uint8_t)(sum >> (8 * i)));
        Put(f.dir / "zero.exe", p);
        PackageReport r;
        EXPECT_EQ(0, ReadPackage((f.dir / "zero.exe").string().c_str(), &r));
        ASSERT_FALSE(r.problems.empty());
        // Without a script there is no item to name, so the first problem must speak of the script
        // segment instead.
        EXPECT_NE(std::string::npos, r.problems[0].find(layout == &parts ? "Item01" : "the script segment"))
            << r.problems[0];
    }
}

// A package past 2 GiB is refused before it is read.
TEST(ReadPackage, RefusesAPackageTheInstallerCannotAddress) {
    Fixture f;
    ASSERT_EQ(EXIT_DONE, f.Build(f.dir / "out.exe"));
    fs::resize_file(f.dir / "out.exe", (uintmax_t)PACKAGE_MOST_BYTES + 1);   // sparse
    PackageReport r;
    EXPECT_EQ(0, ReadPackage((f.dir / "out.exe").string().c_str(), &r));
    // Exactly one problem: reading stops at the size check, and the zeros now at the end add no
    // complaint about the sum.
    ASSERT_EQ(1u, r.problems.size());
    EXPECT_NE(std::string::npos, r.problems[0].find("2 GiB"));
}
