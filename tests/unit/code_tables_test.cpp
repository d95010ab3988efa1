// code_tables_test.cpp -- setup.exe's run-time builder of the code tables:
// its codes are the code texts, and its tables are the compiler's, byte for
// byte.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "codec/code_tables.h"
#include "codec/codes.h"

// Storage with every byte set to pattern (setup.exe's is cleared), so that a
// byte the builder leaves unwritten shows as a difference.
template <typename T>
static std::unique_ptr<T> Scribbled(uint8_t pattern)
{
    std::unique_ptr<T> p(new T);
    std::memset(p.get(), pattern, sizeof(T));
    return p;
}

struct TextTable { const char *name; const char *const *texts; unsigned count; unsigned first; };
static const TextTable kTextTables[] = {
    {"length codes", kLengthCodeText, 16, LENGTH_CODES},
    {"distance codes", kDistanceCodeText, 64, DISTANCE_CODES},
    {"literal codes", kLiteralCodeText, 256, LITERAL_CODES},
};

// The widths alone give every code of the texts: this checks both the
// packed widths and the rule that the texts are complemented canonical codes.
TEST(BuildCodeTables, TheWidthsGiveTheCodeTexts)
{
    auto decode = Scribbled<DecodeTables>(0xA5);
    auto codes = Scribbled<CodeSet>(0xA5);
    BuildCodeTables(decode.get(), codes.get());
    for (const TextTable &t : kTextTables) {
        SCOPED_TRACE(t.name);
        for (unsigned i = 0; i < t.count; i++) {
            SCOPED_TRACE(i);
            const char *text = t.texts[i];
            unsigned width = codes->width[t.first + i];
            ASSERT_EQ(std::strlen(text), width);
            std::string got;
            for (unsigned bit = 0; bit < width; bit++)   // in the order the bits are read
                got += (codes->value[t.first + i] >> bit & 1) ? '1' : '0';
            EXPECT_EQ(text, got);
            EXPECT_EQ(0u, codes->value[t.first + i] >> width);
        }
    }
}

TEST(BuildCodeTables, GivesTheCompilersTablesOverAnyStorage)
{
    static constexpr DecodeTables kDecode = BuildDecodeTables();
    static constexpr CodeSet kCodes = CodeSetFromTexts();
    for (uint8_t pattern : {0x00, 0xFF, 0x5A}) {
        SCOPED_TRACE(pattern);
        auto decode = Scribbled<DecodeTables>(pattern);
        auto codes = Scribbled<CodeSet>(pattern);
        BuildCodeTables(decode.get(), codes.get());
        EXPECT_EQ(0, std::memcmp(&kDecode, decode.get(), sizeof kDecode)) << "explode's tables differ";
        EXPECT_EQ(0, std::memcmp(&kCodes, codes.get(), sizeof kCodes)) << "implode's codes differ";
        // A second build over built tables changes nothing.
        BuildCodeTables(decode.get(), codes.get());
        EXPECT_EQ(0, std::memcmp(&kDecode, decode.get(), sizeof kDecode));
        EXPECT_EQ(0, std::memcmp(&kCodes, codes.get(), sizeof kCodes));
    }
}
