// placeholders_test.cpp -- which script texts may be formatted with their arguments.
#include <gtest/gtest.h>

#include "package/placeholders.h"

struct FitCase { const char *text; const char *args; int fit; };
static const FitCase kFitCases[] = {
    { "%d files are missing:\r\n%s", "ds", 1 },
    { "Not enough space on drive %c:", "d", 1 },
    { "Removed %s", "ss", 1 },                 // fewer placeholders than arguments
    { "%s (%s)", "ss", 1 },
    { "100%% done", "", 1 },
    { "%-10s|%05d|%.3s|%lu|%hs|%X", "sdsdsd", 1 },
    { "plain text", "", 1 },
    { "%s files are missing", "ds", 0 },        // a text where a number goes
    { "%d %d", "ds", 0 },
    { "%s %s %s", "ss", 0 },                    // more placeholders than arguments
    { "%s", "", 0 },                            // a plain text is never formatted with %s
    { "wide %S", "s", 0 },
    { "wide %ls", "s", 0 },
    { "star %*d", "d", 0 },
    { "ends in %", "", 0 },
    { "odd %q", "d", 0 },
    // wsprintfA takes "-", "#" and "0" once each, in that order; at a flag out
    // of place its placeholder ends, "d" is plain text and "%s" gets the number
    { "%-#05d files: %s", "ds", 1 },
    { "%00d files: %s", "ds", 1 },              // the second 0 is the width
    { "%0-d files: %s", "ds", 0 },
    { "%#-d files: %s", "ds", 0 },
    { "%0#d files: %s", "ds", 0 },
    { "%--d files: %s", "ds", 0 },
};

TEST(PlaceholdersFit, OnlyMatchingPlaceholdersAreFormatted) {
    for (const FitCase &c : kFitCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.fit, PlaceholdersFit(c.text, c.args));
    }
}

TEST(ScriptTextArguments, KnowsTheFormattedTexts) {
    EXPECT_STREQ("ds", ScriptTextArguments("UnistalErr1"));
    EXPECT_STREQ("d", ScriptTextArguments("MsgNoSpace"));
    EXPECT_STREQ("ss", ScriptTextArguments("MsgDetail4u"));
    EXPECT_STREQ("", ScriptTextArguments("UninstallConfirm"));
}
