// run_time_tables_test.cpp -- the codec compiled as setup.exe compiles it,
// with its code tables built at run time, in a program that never calls
// PrepareCodeTables: explode and implode build the tables on their first
// call (CTest runs each test in a process of its own, so each test's first
// call is the process's first).  Streams go both ways between it and the
// StormLib peer, which shares none of its tables.
#include <gtest/gtest.h>

#include "codec/pkware.h"
#include "tests/support/codec_io.h"
#include "tests/support/peers.h"

// Text uses the short and the long literal codes and many copies.
static Bytes Sample() { return Text(40000); }

TEST(RunTimeTables, ExplodeBuildsThemOnItsFirstCall)
{
    Bytes data = Sample();
    for (unsigned mode : {CMP_ASCII, CMP_BINARY}) {
        SCOPED_TRACE(mode);
        Bytes stream;
        ASSERT_EQ(0, PeerImplode(data.data(), data.size(), mode, 4096, &stream));
        CodecRun run = RunExplode(stream);   // both bit buffers
        EXPECT_EQ(0u, run.result);
        EXPECT_EQ(data, run.out);
    }
}

TEST(RunTimeTables, ImplodeBuildsThemOnItsFirstCall)
{
    Bytes data = Sample();
    for (unsigned mode : {CMP_ASCII, CMP_BINARY}) {
        SCOPED_TRACE(mode);
        Bytes stream = Implode(data, mode, 1024);
        Bytes out;
        ASSERT_EQ(0, PeerExplode(stream.data(), stream.size(), &out));
        EXPECT_EQ(data, out);
    }
}
