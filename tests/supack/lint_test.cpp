// lint_test.cpp -- each lint finding on the smallest script that shows it,
// and silence on the example product's script.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>
#include <fstream>
#include <sstream>
#include <string>

#include "supack/lint.h"
#include "supack/script_checks.h"

#ifndef EXAMPLE_SCRIPT
#error "EXAMPLE_SCRIPT must name the example product's script"
#endif

// Every key the installer looks up with a harmless value, so that a case
// shows only its own finding.
static std::string CompleteScript()
{
    // The order matters: Registry stands above RegistryX and Banner above BannerFontFace, since
    // lint reports the reverse, as the cases below show.
    std::string s = "Title = Acme\r\nBanner = Acme Setup\r\nBannerFontFace = Arial\r\nDirTarget = Acme\r\n"
                    "Registry =\r\nRegistryX =\r\nRegistryY =\r\nUninstallTitle = Acme removal\r\n";
    // The first 22 entries are skipped here, so a key inserted among them gets a line only if it
    // is written out above. The null pointer at the table's end stops the loop.
    for (const char *const *k = ScriptKeys + 22; *k; k++) {
        std::string key = *k;
        std::string value = "Text";
        // Message keys that are formatted need the placeholders lint expects, in their order;
        // plain "Text" would be a finding of its own and spoil the clean base.
        if (key == "MsgCopying3" || key == "UnistalErr4") value = "%s in %s";
        else if (key.compare(0, 10, "MsgDetail4") == 0 || key == "MsgErrCreateDir" || key == "MsgErrShortcut" ||
                 key == "MsgErrCopyFile" || key == "UnistalErr3") value = "%s";
        else if (key == "MsgNoSpace") value = "Drive %c is full";
        else if (key == "UnistalErr1" || key == "UnistalErr2") value = "%d files: %s";
        s += key + " = " + value + "\r\n";
    }
    return s;
}

// The base script with lines put in front, each replacing the base's own
// line of its key, so that a case shows no second line of a key.
static std::string WithLines(const std::string &lines, std::string base)
{
    for (size_t at = 0; at < lines.size();) {
        size_t end = lines.find('\n', at);
        // The key ends at the first blank, equals sign or line end. An empty line gives an empty
        // key, and the inner loop is then skipped.
        std::string key = lines.substr(at, lines.find_first_of(" =\r\n", at) - at);
        for (size_t b = 0; !key.empty() && b < base.size(); b = base.find('\n', b) + 1) {
            // The blank behind the key keeps a short key from matching a longer one: "Registry "
            // does not match the line "RegistryX =".
            if (base.compare(b, key.size() + 1, key + " ") == 0) {
                base.erase(b, base.find('\n', b) + 1 - b);
                break;
            }
            // Without this check the step to the next line would add 1 to npos, wrap to 0 and
            // search the base from its start forever.
            if (base.find('\n', b) == std::string::npos)
                break;
        }
        // A last line without a line feed has been handled by now, and there is no next one to go
        // to.
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    // The new lines come first, so a case can give their line numbers without knowing how long the
    // base is.
    return lines + base;
}

// Joins the findings into one text of the form "line key: text", one per line. No findings give an
// empty string, so comparing with "" demands silence and a failure prints what lint said.
static std::string Findings(const std::string &text)
{
    std::string all;
    for (const LintFinding &f : LintScript(text))
        all += std::to_string(f.line) + " " + f.key + ": " + f.text + "\n";
    return all;
}

// The pattern Item%02d counts as one entry here, however many item lines a script may have. A
// change to the table may also shift the index 22 in CompleteScript and the count of 56 missing
// keys tested below.
TEST(ScriptKeys, ListsTheSeventyOneKeys) {
    size_t n = 0;
    while (ScriptKeys[n])
        n++;
    EXPECT_EQ(71u, n);
}

// The other cases build on this base, so when this test fails, look here first: their failures may
// come from the base and not from their own line.
TEST(LintScript, CompleteScriptIsClean) {
    EXPECT_EQ("", Findings(CompleteScript()));
}

// A positive line is the expected line number, counted from 1; -1 stands for the first appended
// line, whose number is worked out in the test. The key is the one the finding carries, which need
// not be a script key: mixed line ends are reported under "line ends". A null says skips the check
// of the text.
struct LintCase { const char *name; const char *prepend; const char *append; const char *key; int line; const char *says; };
// prepend lines stand before the complete script (line 1 on), append lines behind it.
static const LintCase kCases[] = {
    { "RegistryFsd above Registry", "RegistryFsd = ACME\r\n", "", "Registry", 1, "move the Registry line" },
    { "Registry below RegistryX", "RegistryX = .acd\r\nRegistry = Acme\r\n", "", "Registry", 1, "move the Registry line" },
    { "Banner below BannerFontFace", "BannerFontFace = Arial\r\n", "", "Banner", 1, "move the Banner line" },
    { "Item10 below Item100", "Item100 = T|a.txt\r\nItem10 = T|b.txt\r\n", "", "Item10", 1, "move the Item10 line" },
    { "Item10 only as Item100", "Item100 = T|a.txt\r\n", "", "Item10", 1, "no line of its own" },
    { "plain text with a placeholder", "MsgInit = Loading %s\r\n", "", "MsgInit", 1, "placeholders" },
    { "a plain text with %% for a percent sign", "MsgExpl3 = 100%% done\r\n", "", "MsgExpl3", 1, "two percent signs" },
    { "placeholders in the wrong order", "UnistalErr1 = %s missing: %d\r\n", "", "UnistalErr1", 1, "\"ds\"" },
    { "a number where a text goes", "MsgErrCopyFile = Cannot write %d\r\n", "", "MsgErrCopyFile", 1, "\"s\"" },
    { "a wide text placeholder", "MsgErrShortcut = %S\r\n", "", "MsgErrShortcut", 1, "cannot take" },
    { "semicolon in the middle", "MsgExpl1 = Close Acme;then go on\r\n", "", "MsgExpl1", 1, "cuts the value" },
    { "Title too long", "Title = AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA\r\n", "", "Title", 1, "63" },
    { "BackColor too long", "BackColor = Magenta!!\r\n", "", "BackColor", 1, "7" },
    { "Banner too long after expansion", "Title = ABCDEFGHIJKLMNOPQRSTUVWXYZ\r\nBanner = \\b \\b \\b\r\n", "", "Banner", 2, "63" },
    { "backslash n in an item path", "Item01 = T|bin\\new.exe\r\n", "", "Item01", 1, "line break" },
    { "backslash b in DirTarget", "DirTarget = Acme\\bin\r\n", "", "DirTarget", 1, "line break" },
    { "FileDateTime not a date", "FileDateTime = yesterday\r\n", "", "FileDateTime", 1, "not DEFAULT" },
    { "FileDateTime out of range", "FileDateTime = 2001/13/1 10:00:00\r\n", "", "FileDateTime", 1, "not DEFAULT" },
    { "item line loading rejects", "Item01 = T:app.exe\r\n", "", "Item01", 1, "would reject" },
    { "a lone LF ends a line", "MsgExpl3 = Copying\nMsgExpl4 = Done\r\n", "", "line ends", 1, "mixed line ends (1 LF" },
    { "a line MS", "", "MS\r\n", "MS", -1, "start of the installation log" },
    { "an item number of one digit", "Item1 = T|a.txt\r\n", "", "Item1", 1, "never read" },
    { "item number 0", "Item00 = T|a.txt\r\n", "", "Item00", 1, "never read" },
    { "an item number past 100", "Item101 = T|a.txt\r\n", "", "Item101", 1, "never read" },
};

// Looks for one finding that agrees in key, line and text together. Further findings are
// tolerated, because a faulty line may cause more than one.
TEST(LintScript, FindsEachFault) {
    for (const LintCase &c : kCases) {
        SCOPED_TRACE(c.name);
        std::string base = CompleteScript();
        std::string text = WithLines(c.prepend, base) + c.append;
        // Counts the line feeds in front of the appended part and adds 1: behind 80 complete
        // lines, the appended line is number 81.
        int line = c.line > 0 ? c.line : 1 + (int)std::count(text.begin(), text.end() - std::strlen(c.append), '\n');
        bool found = false;
        for (const LintFinding &f : LintScript(text))
            if (f.key == c.key && f.line == line && (!c.says || f.text.find(c.says) != std::string::npos))
                found = true;
        EXPECT_TRUE(found) << Findings(text);
    }
}

// Stricter than the test above: each line goes alone into the complete script, and the result must
// hold no finding at all, not even one about another key.
TEST(LintScript, AcceptsWhatIsNotAFault) {
    std::string base = CompleteScript();
    const char *fine[] = {
        "Registry = Acme ; a comment after a blank\r\n",
        "MsgDetail4u = %s\r\n",                       // details texts may use one %s of the two
        "MsgExpl2a = Ends in a semicolon;\r\n",
        "FileDateTime = default\r\n",
        "FileDateTime = 2001/2/28 23:59:59\r\n",
        "Item01 = T|bin\\tools.exe\r\n",             // "\t" is no escape
        "Item01 = T|a.txt, src=new\\notes.txt\r\n",   // src= is read literally
        "UninstallTitle = 100%% sure\r\n",
        "MsgExpl3 = 100% done, 5% to go\r\n",          // a plain text shows "%" as written
        "MsgExpl3 = 100%\r\n",
        "Item99 = T|z.txt\r\n",                     // two digits: read
    };
    for (const char *line : fine) {
        SCOPED_TRACE(line);
        EXPECT_EQ("", Findings(WithLines(line, base)));
    }
}

// The keys a script lacks make one finding that names each of them once,
// with the advice for DirTarget and the Registry keys; options whose
// absence is a default are not named.
TEST(LintScript, ReportsAllMissingKeysInOneFinding) {
    // With Title as the single line, the other required keys are missing, and they must be
    // gathered in one finding.
    std::vector<LintFinding> findings = LintScript("Title = Acme\r\n");
    std::vector<LintFinding> missing;
    for (const LintFinding &f : findings)
        if (f.key == "missing keys")
            missing.push_back(f);
    // This has to stop the test on failure, as missing[0] is read next.
    ASSERT_EQ(1u, missing.size()) << Findings("Title = Acme\r\n");
    const std::string &says = missing[0].text;
    EXPECT_EQ(0, missing[0].line);
    // Of the 71 entries 15 are left out of this count: Title, which is present, and 14 whose
    // absence is not reported.
    EXPECT_EQ(0u, says.find("56 keys the installer looks up are missing"));
    // Cuts out the bare list of names, from behind the "): " that closes the explanation up to the
    // semicolon where the advice starts.
    std::string list = says.substr(says.find("): ") + 3);
    list = list.substr(0, list.find(';'));
    for (const char *const *k = ScriptKeys; *k; k++) {
        std::string key = *k;
        // The list and the name are both wrapped in separators, so that a match is a whole name.
        // "Registry" is not found inside "RegistryX", and the first and last names match like the
        // rest.
        size_t at = (", " + list + ",").find(", " + key + ",");
        if (key == "Title" || key == "Item%02d" || key == "TryOnFloppy" || key == "BackColor" || key == "NeededSpace")
            EXPECT_EQ(std::string::npos, at) << key << " is named but need not be";
        else if (key == "MsgQueryCancel" || key == "DirTarget" || key == "RegistryY" || key == "UnistalErr5")
            EXPECT_NE(std::string::npos, at) << key << " is not named";
        // If the first and the last match are at the same place, the name occurs once.
        if (at != std::string::npos)
            EXPECT_EQ(at, (", " + list + ",").rfind(", " + key + ",")) << key << " is named twice";
    }
    EXPECT_NE(std::string::npos, says.find("write \"DirTarget =\""));
    EXPECT_NE(std::string::npos, says.find("write \"Registry =\", \"RegistryX =\", \"RegistryY =\" for none"));
}

// Compares the whole message, which pins the singular wording and shows that no advice follows
// when neither DirTarget nor a Registry key is missing.
TEST(LintScript, OneMissingKeyIsNamedAlone) {
    std::string script = CompleteScript();
    size_t at = script.find("MsgQueryCancel");
    script.erase(at, script.find('\n', at) + 1 - at);
    EXPECT_EQ("0 missing keys: 1 key the installer looks up is missing (it would show or use \"<Key>\" in "
              "their place): MsgQueryCancel\n",
              Findings(script));
}

// Reads in binary mode so that the line ends reach lint as they are in the file. The open is
// checked with EXPECT, since ASSERT cannot be used in a function that returns a value; the calling
// test is still marked as failed.
static std::string ExampleScript()
{
    std::ifstream in(EXAMPLE_SCRIPT, std::ios::binary);
    EXPECT_TRUE(in) << EXAMPLE_SCRIPT;
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Ties the example to the rules: a new lint check that objects to it fails here.
TEST(LintScript, ExampleProductIsClean) {
    EXPECT_EQ("", Findings(ExampleScript()));
}

// lint is silent also about options whose absence is a default, so check
// that the example writes every key and every kind letter.
TEST(ExampleProduct, HasEveryKeyAndEveryKindLetter) {
    std::string text = ExampleScript();
    for (const char *const *k = ScriptKeys; *k; k++) {
        // Item%02d is a pattern and never a key in a script, so Item01 stands in for it.
        std::string key = std::strcmp(*k, "Item%02d") == 0 ? "Item01" : *k;
        EXPECT_EQ(0, FindKeyLine(text, key.c_str()) < 0) << key << " has no line";
    }
    std::string kinds;
    // The kind is the first character of the path spec: "T|a.txt" adds T.
    for (const ScriptItem &item : ReadScriptItems(text))
        kinds += item.entry.pathSpec[0];
    // Capital and small letters are looked for separately, so the example needs an item for each
    // of the twelve.
    for (char kind : std::string("CSQPTWcsqptw"))
        EXPECT_NE(std::string::npos, kinds.find(kind)) << "no item of kind " << kind;
    // At least one item must also use a letter outside these twelve, such as the F that stands
    // before a full path.
    EXPECT_NE(std::string::npos, kinds.find_first_not_of("CSQPTWcsqptw")) << "no item of another letter";
}

TEST(LintScript, ReportsDestinationsWindowsCannotCreateAndCrLineEnds) {
    std::vector<LintFinding> found = LintScript("Title = A\r\nItem01 = T|con.txt\r\nItem02 = T|ok.txt\rBanner = B\r\n");
    int device = 0, cr = 0;
    for (const LintFinding &f : found) {
        device += f.key == "Item01" && f.line == 2 && f.text.find("device name CON") != std::string::npos;
        cr += f.key == "CR" && f.line == 3;
    }
    EXPECT_EQ(1, device);
    EXPECT_EQ(1, cr);
}

// The room lint measures each page text against is its control's size in
// the dialog templates, so a changed template cannot leave lint behind.
TEST(PageTextRooms, MatchTheDialogTemplates) {
    std::ifstream in(SETUP_RC);
    ASSERT_TRUE(in) << SETUP_RC;
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    for (const PageTextRoom *r = PageTextRooms; r->key; r++) {
        SCOPED_TRACE(r->key);
        // Stays -1 if the control is not found in its dialog, so a renamed control or dialog fails
        // the comparison below.
        int width = -1, height = -1;
        bool inDialog = false;
        for (const std::string &line : lines) {
            // A dialog begins at a line that starts with its name and a blank, and ends at a line
            // that is exactly "END"; an indented END does not close it. This keeps a control of
            // the same name in another dialog from being measured.
            if (line.compare(0, std::strlen(r->dialog) + 1, std::string(r->dialog) + " ") == 0)
                inDialog = true;
            else if (line == "END")
                inDialog = false;
            size_t at = line.find(std::string(", ") + r->control + ",");
            if (!inDialog || at == std::string::npos)
                continue;
            int x, y;
            // The 3 skips the comma and blank before the control's name and the comma behind it.
            // In ", CTRL, 10, 20, 200, 40" reading starts at " 10" and gives width 200 and height
            // 40. The position in x and y is read just to get past it.
            ASSERT_EQ(4, std::sscanf(line.c_str() + at + std::strlen(r->control) + 3, "%d, %d, %d, %d", &x, &y,
                                     &width, &height)) << line;
        }
        EXPECT_EQ(width, r->width);
        EXPECT_EQ(height, r->height);
    }
}
