// interop_test.cpp -- streams cross between our codec and the independent
// peers (StormLib's implode/explode, dynamite's explode for binary mode):
// both literal modes, all three dictionaries, shaped inputs and Win32
// programs from the Wine package.
#include <gtest/gtest.h>

#include "codec/pkware.h"
#include "tests/support/codec_io.h"
#include "tests/support/peers.h"

static const char *const kWineFiles[] = {"notepad.exe", "winemine.exe"};

// The sizes sit on edges of the format: 518 is the longest copy, 256 the farthest distance for a
// copy of two bytes, and 1,024, 2,048 and 4,096 are the reaches of the three dictionaries.
static std::vector<std::pair<std::string, Bytes>> Inputs()
{
    std::vector<std::pair<std::string, Bytes>> inputs = {
        {"empty", {}},
        {"one byte", {0x7F}},
        {"long run", RunOf(70000, 0xCC)},
        {"run of 518 after a byte", [] { Bytes b{1}; Bytes r = RunOf(518, 2); b.insert(b.end(), r.begin(), r.end()); return b; }()},
        {"text", Text(40000)},
        {"random", RandomBytes(12000, 21)},
        {"pairs at 256", PairsAtDistance(256, 22)},
        {"repeat at 1,024", RepeatAtDistance(1024, 700, 23)},
        {"repeat at 2,048", RepeatAtDistance(2048, 700, 24)},
        {"repeat at 4,096", RepeatAtDistance(4096, 700, 25)},
    };
    return inputs;
}

// Checks one stream against both peers. Dynamite is asked in binary mode alone, so a stream with
// ASCII literals rests on StormLib's result.
static void ExpectPeersExpand(const Bytes &stream, const Bytes &want, unsigned mode)
{
    Bytes out;
    if (want.empty()) {
        // The 4-byte stream of nothing: every explode of the contract refuses
        // a first read of 4 bytes or fewer.
        EXPECT_EQ(4u, stream.size());
        EXPECT_EQ(CMP_BAD_DATA, PeerExplode(stream.data(), stream.size(), &out));
        if (mode == CMP_BINARY) {
            // Dynamite differs on this point: it takes the same 4 bytes as a valid stream and
            // gives no output.
            EXPECT_EQ(0, DynamiteExplode(stream.data(), stream.size(), &out));
            EXPECT_TRUE(out.empty());
        }
        // The checks below expect success from both peers, which does not hold for the empty
        // stream.
        return;
    }
    EXPECT_EQ(0, PeerExplode(stream.data(), stream.size(), &out));
    // The buffers are compared as a plain condition so that a failure reports two sizes and does
    // not print thousands of bytes.
    EXPECT_TRUE(want == out) << "StormLib's explode gave " << out.size() << " bytes of " << want.size();
    if (mode == CMP_BINARY) {
        EXPECT_EQ(0, DynamiteExplode(stream.data(), stream.size(), &out));
        EXPECT_TRUE(want == out) << "dynamite gave " << out.size() << " bytes of " << want.size();
    }
}

TEST(Interop, OurStreamsExpandWithThePeers)
{
    for (auto &[name, data] : Inputs()) {
        for (unsigned mode : {CMP_BINARY, CMP_ASCII}) {
            for (unsigned dict : {1024u, 2048u, 4096u}) {
                SCOPED_TRACE(name + " mode " + std::to_string(mode) + " dict " + std::to_string(dict));
                // The uncompressed data is the expected result, so our own explode has no part in
                // this direction and cannot hide a mistake shared with our implode.
                ExpectPeersExpand(Implode(data, mode, dict), data, mode);
            }
        }
    }
}

TEST(Interop, PeerStreamsExpandWithOurs)
{
    for (auto &[name, data] : Inputs()) {
        for (unsigned mode : {CMP_BINARY, CMP_ASCII}) {
            for (unsigned dict : {1024u, 2048u, 4096u}) {
                SCOPED_TRACE(name + " mode " + std::to_string(mode) + " dict " + std::to_string(dict));
                Bytes stream;
                // Stops here if the peer cannot compress, since there would be no valid stream to
                // judge our explode by.
                ASSERT_EQ(0, PeerImplode(data.data(), data.size(), mode, dict, &stream));
                CodecRun run = RunExplode(stream);
                if (data.empty()) {
                    EXPECT_EQ((unsigned)CMP_BAD_DATA, run.result);   // 4 bytes: too short for any explode
                } else {
                    EXPECT_EQ(0u, run.result);
                    EXPECT_TRUE(data == run.out);
                }
            }
        }
    }
}

TEST(Interop, HandAssembledEdgeTokensExpandAlikeEverywhere)
{
    // The tokens at the edges of the format, assembled directly so that they
    // occur whatever an encoder would choose.
    for (unsigned mode : {CMP_BINARY, CMP_ASCII}) {
        for (unsigned dictBits : {4u, 5u, 6u}) {
            SCOPED_TRACE("mode " + std::to_string(mode) + " dict bits " + std::to_string(dictBits));
            // The header stores the dictionary as a bit count: 64 shifted by 4, 5 and 6 gives
            // 1,024, 2,048 and 4,096.
            unsigned dict = 64u << dictBits;
            StreamBuilder b(mode, dictBits);
            // More literals than the dictionary holds come first, so even the copy at the full
            // distance finds data that has already been written.
            Bytes want = RandomBytes(dict + 10, dictBits);
            for (uint8_t byte : want)
                b.Literal(byte);
            // 263 and 264 lie on both sides of a change of length code, and 518 is the last length
            // before the end code. A copy of 518 from distance 1 overlaps itself: it reads bytes
            // that the same copy has just produced.
            const std::pair<unsigned, unsigned> copies[] = {
                {2, 256}, {2, 1}, {518, 1}, {518, dict}, {3, dict}, {2, 255}, {264, 2}, {263, dict - 1}, {519 - 1, 17},
            };
            for (auto [length, distance] : copies) {
                b.Copy(length, distance);
                // The expected bytes grow in step with the stream. Each copy reaches back into the
                // output of the earlier ones, so both calls must see the same pairs in the same
                // order.
                ReferenceCopy(&want, length, distance);
            }
            Bytes stream = b.Finish();
            CodecRun run = RunExplode(stream);
            EXPECT_EQ(0u, run.result);
            EXPECT_TRUE(want == run.out);
            ExpectPeersExpand(stream, want, mode);
        }
    }
}

TEST(Interop, Win32ProgramsCrossBothWays)
{
    for (const char *name : kWineFiles) {
        SCOPED_TRACE(name);
        std::string path = FindWineFile(name);
        // A program that is not installed fails the test, so a run without these files cannot pass
        // for a good one.
        ASSERT_FALSE(path.empty()) << name << " not found under Wine's i386-windows folders; "
                                   << "scripts/install-deps.sh installs wine32 -- run it";
        bool ok = false;
        // The flag tells a failed read from an empty file, which the returned bytes alone could
        // not.
        Bytes data = ReadWholeFile(path, &ok);
        ASSERT_TRUE(ok) << path;
        for (unsigned mode : {CMP_BINARY, CMP_ASCII}) {
            Bytes ours = Implode(data, mode, 4096);
            ExpectPeersExpand(ours, data, mode);
            Bytes theirs;
            // The same program now goes the other way, from the peer's implode to our explode,
            // within the same mode.
            ASSERT_EQ(0, PeerImplode(data.data(), data.size(), mode, 4096, &theirs));
            CodecRun run = RunExplode(theirs);
            EXPECT_EQ(0u, run.result);
            EXPECT_TRUE(data == run.out);
        }
    }
}
