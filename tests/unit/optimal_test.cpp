// optimal_test.cpp -- ImplodeOptimal: its arguments, mode choice and
// variants; every stream it writes expands with our explode and the peers.
#include <gtest/gtest.h>

#include "codec/implode_optimal.h"
#include "tests/support/codec_io.h"
#include "tests/support/peers.h"

// Runs ImplodeOptimal over generated inputs and one Windows program. ExpectExpandsEverywhere is
// the shared round-trip check: each non-empty stream goes through several independent decoders, so
// an error that encoder and decoder share cannot hide. The later tests compare streams with one
// another instead: forced modes against the chosen one, variant 0 against others, and the optimal
// parse against the fast encoder. Generated inputs with a seed or length argument let those size
// comparisons be repeated.
static const unsigned kVariants[] = {0, 1, 2, 7, 1000};

static void ExpectExpandsEverywhere(const Bytes &stream, const Bytes &want)
{
    // Empty input is judged by size alone and never reaches the decoders: two header bytes and the
    // two-byte end code make four.
    if (want.empty()) {
        EXPECT_EQ(4u, stream.size());
        return;
    }
    CodecRun ours = RunExplode(stream);
    EXPECT_EQ(0u, ours.result);
    EXPECT_TRUE(want == ours.out) << "our explode";
    Bytes out;
    EXPECT_EQ(0, PeerExplode(stream.data(), stream.size(), &out));
    EXPECT_TRUE(want == out) << "StormLib's explode";
    // The first stream byte is the literal mode. Dynamite is asked only about binary streams, so
    // ASCII ones rest on the other two decoders.
    if (stream[0] == CMP_BINARY) {
        EXPECT_EQ(0, DynamiteExplode(stream.data(), stream.size(), &out));
        EXPECT_TRUE(want == out) << "dynamite";
    }
}

TEST(ImplodeOptimal, RejectsBadArguments)
{
    Bytes out{1, 2, 3};
    Bytes in = Text(100);
    EXPECT_EQ(CMP_INVALID_DICTSIZE, ImplodeOptimal(in.data(), in.size(), CMP_BINARY, 1000, 0, &out));
    // Mode 5 and size 8192 are both invalid, and the expected code names the size: the dictionary
    // is checked before the mode.
    EXPECT_EQ(CMP_INVALID_DICTSIZE, ImplodeOptimal(in.data(), in.size(), 5, 8192, 0, &out));
    EXPECT_EQ(CMP_INVALID_MODE, ImplodeOptimal(in.data(), in.size(), 2, 4096, 0, &out));
    // A negative mode is not in itself a request to choose; only IMPLODE_CHOOSE_MODE is.
    EXPECT_EQ(CMP_INVALID_MODE, ImplodeOptimal(in.data(), in.size(), -2, 4096, 0, &out));
}

TEST(ImplodeOptimal, GivesTheFormatCheckAndTheEmptyStream)
{
    const char ai[] = "AIAIAIAIAIAIA";
    Bytes out;
    // The length 13 leaves out the array's terminating zero. The stream is two header bytes, the
    // literals A and I, then one copy of 11 bytes from distance 2 that overlaps its own output,
    // and the end code. Header byte 0x04 stands for 1024 and 0x06 below for 4096: the power of two
    // less 6.
    ASSERT_EQ(0, ImplodeOptimal((const uint8_t *)ai, 13, CMP_BINARY, 1024, 0, &out));
    EXPECT_EQ((Bytes{0x00, 0x04, 0x82, 0x24, 0x25, 0x8f, 0x80, 0x7f}), out);
    ASSERT_EQ(0, ImplodeOptimal(nullptr, 0, IMPLODE_CHOOSE_MODE, 4096, 0, &out));
    EXPECT_EQ((Bytes{0x00, 0x06, 0x01, 0xFF}), out);   // a tie: binary
}

TEST(ImplodeOptimal, EveryVariantExpandsEverywhere)
{
    // The repeat distances 1,024 and 4,096 equal the smallest and the largest dictionary, so the
    // parse meets matches right at its reach and, with smaller dictionaries, beyond it.
    std::vector<std::pair<std::string, Bytes>> inputs = {
        {"one byte", {9}},
        {"long run", RunOf(50000, 0)},
        {"text", Text(30000)},
        {"random", RandomBytes(5000, 31)},
        {"pairs at 256", PairsAtDistance(256, 32)},
        {"repeat at 1,024", RepeatAtDistance(1024, 900, 33)},
        {"repeat at 4,096", RepeatAtDistance(4096, 900, 34)},
    };
    for (auto &[name, data] : inputs) {
        for (int mode : {CMP_BINARY, CMP_ASCII, IMPLODE_CHOOSE_MODE}) {
            for (unsigned dict : {1024u, 2048u, 4096u}) {
                // Seven inputs, three modes, three dictionaries and five variants make 315
                // streams, so the trace must name all four to identify a failure.
                for (unsigned variant : kVariants) {
                    SCOPED_TRACE(name + " mode " + std::to_string(mode) + " dict " + std::to_string(dict) +
                                 " variant " + std::to_string(variant));
                    Bytes out;
                    ASSERT_EQ(0, ImplodeOptimal(data.data(), data.size(), mode, dict, variant, &out));
                    ExpectExpandsEverywhere(out, data);
                }
            }
        }
    }
}

TEST(ImplodeOptimal, Win32ProgramExpandsEverywhere)
{
    std::string path = FindWineFile("winemine.exe");
    // A missing program fails the test rather than skipping it, so an incomplete setup cannot pass
    // unnoticed.
    ASSERT_FALSE(path.empty()) << "winemine.exe not found under Wine's i386-windows folders; "
                               << "scripts/install-deps.sh installs wine32 -- run it";
    bool ok = false;
    Bytes data = ReadWholeFile(path, &ok);
    ASSERT_TRUE(ok);
    for (unsigned variant : {0u, 3u}) {
        Bytes out;
        ASSERT_EQ(0, ImplodeOptimal(data.data(), data.size(), IMPLODE_CHOOSE_MODE, 4096, variant, &out));
        ExpectExpandsEverywhere(out, data);
    }
}

TEST(ImplodeOptimal, ChoosesTheSmallerMode)
{
    for (const Bytes &data : {Text(20000), RandomBytes(20000, 5)}) {
        Bytes binary, ascii, chosen;
        ImplodeOptimal(data.data(), data.size(), CMP_BINARY, 4096, 0, &binary);
        ImplodeOptimal(data.data(), data.size(), CMP_ASCII, 4096, 0, &ascii);
        ImplodeOptimal(data.data(), data.size(), IMPLODE_CHOOSE_MODE, 4096, 0, &chosen);
        // Whole streams are compared, not just sizes. The strict less-than gives a tie to binary,
        // which is the rule the empty stream above also shows.
        EXPECT_EQ(ascii.size() < binary.size() ? ascii : binary, chosen);
    }
}

TEST(ImplodeOptimal, OtherVariantsChooseOtherTokens)
{
    Bytes data = Text(20000);
    Bytes best;
    ImplodeOptimal(data.data(), data.size(), CMP_BINARY, 4096, 0, &best);
    for (unsigned variant : {1u, 2u, 3u}) {
        Bytes other;
        ImplodeOptimal(data.data(), data.size(), CMP_BINARY, 4096, variant, &other);
        // An equal stream would mean the variant number had no effect on the parse; a larger or
        // equally long one is allowed.
        EXPECT_NE(best, other) << variant;
        EXPECT_LE(best.size(), other.size()) << "variant 0 is the best parse";
    }
}

TEST(ImplodeOptimal, IsNoLargerThanTheFastEncoder)
{
    // The parse weighs every choice the fast encoder could make, so it never
    // loses to it on inputs whose matches both find.
    for (const Bytes &data : {Text(40000), RunOf(10000, 3), RepeatAtDistance(2048, 2000, 8)}) {
        for (unsigned mode : {CMP_BINARY, CMP_ASCII}) {
            Bytes optimal;
            ImplodeOptimal(data.data(), data.size(), (int)mode, 4096, 0, &optimal);
            // Equal sizes pass, since on simple inputs such as the run both encoders may find the
            // same tokens.
            EXPECT_LE(optimal.size(), Implode(data, mode, 4096).size());
        }
    }
}
