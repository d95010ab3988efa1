// log_merge_test.cpp -- the stored text of a re-install: the earlier log's
// records this run did not write, carried in before the U record.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "uninstall/log_merge.h"

// Checks how the records of an earlier log are joined to the text of the present run, and which
// path names count as uninstall logs. Text builds a script with its "MS" line and records, StartOf
// finds where the records begin, and Merge passes both to MergeEarlierLog with the earlier records
// and the new U value. Expected results are built with Text as well, so a comparison covers the
// whole merged text: script, own records, carried records, then the U record.
static const char kScript[] = "Title = Test Product\r\n";
// The value alone: MergeEarlierLog puts "U=" before it and CR LF behind it, so expected texts must
// add the "U=" themselves.
static const char kU[] = "C:\\WINDOWS\\Unsu.exe /U:C:\\P\\Unsu01.su";

// A text as the installer holds it: the script, "MS", the records.
static std::string Text(const std::vector<std::string> &records)
{
    std::string text = std::string(kScript) + "\r\nMS\r\n";
    for (const std::string &r : records)
        text += r + "\r\n";
    return text;
}

static size_t StartOf(const std::string &text)
{
    // The 4 steps over "MS", CR and LF to the first record. The search takes the first match, so
    // the script text must not contain that sequence itself.
    return text.find("MS\r\n") + 4;
}

// The merged text for this run's records and the earlier log's.
static std::string Merge(const std::vector<std::string> &mine, const std::string &earlierRecords)
{
    std::string text = Text(mine);
    char out[32000];
    long n = MergeEarlierLog(text.c_str(), StartOf(text), earlierRecords.c_str(), kU, out, sizeof out);
    // A refused merge must leave an empty text, and a successful one must return its length
    // without the NUL.
    EXPECT_EQ(n < 0 ? 0 : (size_t)n, std::strlen(out));
    return n < 0 ? "(does not fit)" : out;
}

static std::string Records(const std::vector<std::string> &records)
{
    std::string text;
    for (const std::string &r : records)
        text += r + "\r\n";
    return text;
}

TEST(MergeEarlierLog, ReinstallCarriesTheFolderItMadeAndTheFilesOnlyItNamed) {
    // The second run finds the folder: no D record of its own.  Its file of
    // the same name, in other letters, is not carried twice.
    std::string earlier = Records({ "D=C:\\P", "F=C:\\P\\app.exe", "F=C:\\P\\v1only.txt", "R=Vendor\\Product",
                                    "U=C:\\WINDOWS\\Unsu.exe /U:C:\\P\\Unsu.su" });
    // This run's records keep their place and spelling, and the carried ones follow in the order
    // of the earlier log. The earlier U record is dropped, since the new one takes its place at
    // the end.
    EXPECT_EQ(Text({ "F=c:\\p\\APP.EXE", "R=Vendor\\Product", "D=C:\\P", "F=C:\\P\\v1only.txt",
                     std::string("U=") + kU }),
              Merge({ "F=c:\\p\\APP.EXE", "R=Vendor\\Product" }, earlier));
}

TEST(MergeEarlierLog, RecordsOfOneKindNameOneThing) {
    struct Case { const char *name; std::string mine, earlier; bool carried; };
    // F, C, P and Q records all name a file, and n and N both name a service, so within such a
    // group an equal value is the same thing and this run's letter wins. D and F stay apart even
    // for one path, as do R and X. Values must match to their end: "a.txt" does not cover
    // "a.txt.old".
    const std::vector<Case> cases = {
        { "a file now kept as C", "C=C:\\S\\h.dll", "F=C:\\S\\h.dll", false },
        { "a shortcut and a file of one path", "P=C:\\M\\a.lnk", "F=C:\\M\\a.lnk", false },
        { "a Q file now F", "F=C:\\S\\d.sys", "Q=C:\\S\\d.sys", false },
        { "a service made before, found now", "n=lumodrv", "N=lumodrv", false },
        { "a service found before, made now", "N=lumodrv", "n=lumodrv", false },
        { "a key of another kind, same name", "R=.lmo", "X=.lmo", true },
        { "a folder and a file of one path", "F=C:\\P\\x", "D=C:\\P\\x", true },
        { "another value", "F=C:\\P\\a.txt", "F=C:\\P\\a.txt.old", true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string carried = c.carried ? c.earlier + "\r\n" : "";
        EXPECT_EQ(Text({ c.mine }) + carried + "U=" + kU + "\r\n", Merge({ c.mine }, c.earlier + "\r\n"));
    }
}

TEST(MergeEarlierLog, CarriesOnlyWholeRecordsOnce) {
    // With "C:\" the value has 523 characters, more than the 511 that AppendLogRecord accepts, so
    // the merge must leave it out rather than carry a shortened path.
    std::string longValue = "F=C:\\" + std::string(520, 'x');
    // Only the first line survives. The second repeats it in other letters, the U record is never
    // carried, "MS", "no record" and "X" lack "=" as their second character, and the last line has
    // no CR LF.
    std::string earlier = "F=C:\\P\\b.txt\r\nF=c:\\p\\B.TXT\r\nU=C:\\WINDOWS\\Unsu.exe /U:old\r\nMS\r\n"
                          "no record\r\n" + longValue + "\r\nX\r\nF=C:\\P\\cut";
    EXPECT_EQ(Text({ "F=C:\\P\\a.txt", "F=C:\\P\\b.txt", std::string("U=") + kU }),
              Merge({ "F=C:\\P\\a.txt" }, earlier));
}

// The U record already in this run's text is taken out and written again after the carried D
// record, so it stays last and single.
TEST(MergeEarlierLog, ATextThatEndsWithItsURecordGetsOneUAtTheEnd) {
    std::string text = Text({ "F=C:\\P\\a.txt", "U=C:\\WINDOWS\\Unsu.exe /U:C:\\P\\Unsu01.su" });
    char out[32000];
    ASSERT_GT(MergeEarlierLog(text.c_str(), StartOf(text), "D=C:\\P\r\n", kU, out, sizeof out), 0);
    EXPECT_EQ(Text({ "F=C:\\P\\a.txt", "D=C:\\P", std::string("U=") + kU }), out);
}

TEST(MergeEarlierLog, ATextThatDoesNotFitGivesNothing) {
    std::string text = Text({ "F=C:\\P\\a.txt" });
    std::string earlier = "D=C:\\P\r\n";
    std::string whole = text + earlier + "U=" + kU + "\r\n";
    // The one extra byte is for the NUL, which makes this the smallest buffer that works.
    std::vector<char> out(whole.size() + 1);
    EXPECT_EQ((long)whole.size(), MergeEarlierLog(text.c_str(), StartOf(text), earlier.c_str(), kU,
                                                  out.data(), out.size()));
    EXPECT_EQ(whole, out.data());
    // One byte short of the whole, too short for this run's own text with its NUL, and room for
    // the NUL alone. Each must give -1 and an empty text, never a merge with some records missing.
    for (size_t size : { whole.size(), text.size(), (size_t)1 }) {
        SCOPED_TRACE(size);
        EXPECT_EQ(-1, MergeEarlierLog(text.c_str(), StartOf(text), earlier.c_str(), kU, out.data(), size));
        EXPECT_EQ(0, out[0]);
    }
}

TEST(IsUninstallLogName, TakesTheNamesTheRegistrationGives) {
    struct Case { const char *path; int want; };
    // The last part of the path must be "Unsu", then nothing or exactly two digits, then ".su", in
    // any mix of letter case. A bare name without a folder counts; a trailing backslash or a
    // letter before "Unsu" does not.
    const Case cases[] = {
        { "C:\\P\\Unsu.su", 1 }, { "C:\\P\\UNSU.SU", 1 }, { "C:\\P\\Unsu01.su", 1 }, { "C:\\P\\unsu98.SU", 1 },
        { "Unsu.su", 1 }, { "C:\\P\\Unsu1.su", 0 }, { "C:\\P\\Unsu001.su", 0 }, { "C:\\P\\Unsuab.su", 0 },
        { "C:\\W\\system32\\kernel32.dll", 0 }, { "C:\\P\\Unsu.su\\", 0 }, { "C:\\P\\XUnsu.su", 0 }, { "", 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(c.want, IsUninstallLogName(c.path));
    }
}
