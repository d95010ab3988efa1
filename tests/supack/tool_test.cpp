// tool_test.cpp -- what supack prints of a package's texts: control
// characters escaped, readable text left as it is.
#include <gtest/gtest.h>

#include <string>

#include "supack/tool.h"

struct PrintCase { std::string in; std::string out; };
static const PrintCase kPrint[] = {
    { "T|Bin\\app.exe", "T|Bin\\app.exe" },
    { "a\x1b[31mred", "a\\x1B[31mred" },
    { std::string("a\0b", 3), "a\\x00b" },
    { "bell\x07 del\x7f", "bell\\x07 del\\x7F" },
    { "caf\xc3\xa9 \xe2\x82\xac", "caf\xc3\xa9 \xe2\x82\xac" },   // UTF-8 é and the euro sign stay
    { "\xc2\x9b" "2J", "\\xC2\\x9B2J" },                           // C1 CSI in UTF-8 is escaped
    { "\x9b" "2J", "\\x9B2J" },                                    // and as a lone 8-bit byte
    { "ANSI \xe9t\xe9", "ANSI \\xE9t\\xE9" },                      // not UTF-8: shown by value
    { "\xe2\x82", "\\xE2\\x82" },                                  // a sequence cut short
    { "\xc0\xaf", "\\xC0\\xAF" },                                  // an overlong form
};

TEST(Printable, EscapesControlCharactersAndBytesThatAreNoText) {
    for (const PrintCase &c : kPrint) {
        SCOPED_TRACE(c.out);
        EXPECT_EQ(c.out, Printable(c.in));
    }
}
