// messages_test.cpp -- which script texts are formatted before they are shown.
#include <gtest/gtest.h>

#include "package/messages.h"

struct FormatCase { const char *key; const char *text; int formatted; };
static const FormatCase kFormatCases[] = {
    { "UnistalErr1", "%d files are missing:\\n%s\\nGo on?", 1 },
    { "UnistalErr1", "Files are missing. Go on?", 1 },       // fewer placeholders are safe
    { "UnistalErr2", "%d files in use:\r\n%s", 1 },
    { "UnistalErr2", "%s files", 0 },                        // a text where the count goes
    { "UnistalErr2", "%d %d", 0 },
    { "UnistalErr2", "%d files: %s (%s)", 0 },               // one placeholder too many
    { "UnistalErr3", "Cannot delete %s", 1 },
    { "UnistalErr3", "Cannot delete %d", 0 },
    { "UnistalErr4", "%s holds:\r\n%s", 1 },
    { "UnistalErr4", "%s holds %d files", 0 },
    { "UninstallConfirm", "Remove \\b? 100%% sure?", 0 },    // plain texts are shown as written
    { "UnistallFinish", "%s done", 0 },
    { "NoSuchKey", "%d", 0 },
    { "UnistalErr3", "<UnistalErr3>", 1 },                   // a missing key reads as its name
};

TEST(ScriptTextFormatted, FormatsOnlyWhenThePlaceholdersFit) {
    for (const FormatCase &c : kFormatCases) {
        SCOPED_TRACE(std::string(c.key) + ": " + c.text);
        EXPECT_EQ(c.formatted, ScriptTextFormatted(c.key, c.text));
    }
}
