// directory_removal_test.cpp -- logged folders removed innermost first over a
// fake file system that counts the calls; the reports in log order.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "uninstall/directory_removal.h"

// Folders and files by path; a folder is empty when no entry starts with
// its path and a backslash.  Every call is counted.
struct FakeDisk {
    std::set<std::string> folders, files;
    std::set<std::string> stuck;   // folders whose removal fails (in use)
    std::vector<std::string> reports;
    long calls = 0;

    bool HoldsEntries(const std::string &folder) const {
        std::string prefix = folder + "\\";
        for (const auto *set : { &folders, &files })
            for (const std::string &p : *set)
                if (p.compare(0, prefix.size(), prefix) == 0)
                    return true;
        return false;
    }
};

static int Exists(void *ctx, const char *path)
{
    FakeDisk *disk = static_cast<FakeDisk *>(ctx);
    disk->calls++;
    return disk->folders.count(path) || disk->files.count(path);
}

static int List(void *ctx, const char *path)
{
    FakeDisk *disk = static_cast<FakeDisk *>(ctx);
    disk->calls++;
    if (!disk->folders.count(path))
        return 0;
    return disk->HoldsEntries(path) ? 2 : 1;
}

static int Remove(void *ctx, const char *path)
{
    FakeDisk *disk = static_cast<FakeDisk *>(ctx);
    disk->calls++;
    if (disk->stuck.count(path) || !disk->folders.count(path) || disk->HoldsEntries(path))
        return 0;
    disk->folders.erase(path);
    return 1;
}

static void Report(void *ctx, const char *path)
{
    static_cast<FakeDisk *>(ctx)->reports.push_back(path);
}

// The log text: "D=folder" CR LF for each, as the installer writes them.
static std::string Log(const std::vector<std::string> &records)
{
    std::string text;
    for (const std::string &r : records)
        text += r + "\r\n";
    return text;
}

static void RemoveOver(FakeDisk &disk, const std::string &log)
{
    DirectoryOps ops = { &disk, Exists, List, Remove, Report };
    RemoveLoggedDirectories(log.c_str(), &ops);
}

// A chain C:\P\L1\L2...\Ln, logged outermost first, as one item makes it.
static std::vector<std::string> Chain(int levels, FakeDisk &disk)
{
    std::vector<std::string> records;
    std::string path = "C:\\P";
    for (int i = 1; i <= levels; i++) {
        path += "\\L" + std::to_string(i);
        disk.folders.insert(path);
        records.push_back("D=" + path);
    }
    return records;
}

static std::vector<std::string> SideBySide(int count, FakeDisk &disk)
{
    std::vector<std::string> records;
    for (int i = 1; i <= count; i++) {
        std::string path = "C:\\P\\S" + std::to_string(i);
        disk.folders.insert(path);
        records.push_back("D=" + path);
    }
    return records;
}

TEST(RemoveLoggedDirectories, ChainCostsWhatFoldersSideBySideCost) {
    FakeDisk chain, flat;
    RemoveOver(chain, Log(Chain(60, chain)));
    RemoveOver(flat, Log(SideBySide(60, flat)));
    EXPECT_TRUE(chain.folders.empty());
    EXPECT_TRUE(flat.folders.empty());
    EXPECT_TRUE(chain.reports.empty());
    EXPECT_EQ(flat.calls, chain.calls);
    FakeDisk deep;
    RemoveOver(deep, Log(Chain(120, deep)));
    EXPECT_TRUE(deep.folders.empty());
    EXPECT_EQ(2 * chain.calls, deep.calls);   // linear: twice the depth (paths near 511 characters), twice the calls
    std::printf("folder removal: a chain of 60 levels %ld calls, 60 folders side by side %ld, "
                "120 levels %ld\n", chain.calls, flat.calls, deep.calls);
}

TEST(RemoveLoggedDirectories, AnyRecordOrderRemovesEveryEmptyLevel) {
    // Inner before outer, a level logged twice, lines that are no record.
    FakeDisk disk;
    disk.folders = { "C:\\A", "C:\\A\\B", "C:\\A\\B\\C", "C:\\Z" };
    RemoveOver(disk, Log({ "D=C:\\A\\B", "F=C:\\A\\gone.txt", "D=C:\\Z", "D=C:\\A\\B\\C", "garbage", "D=C:\\A",
                    "D=C:\\A\\B" }));
    EXPECT_TRUE(disk.folders.empty());
    EXPECT_TRUE(disk.reports.empty());
}

TEST(RemoveLoggedDirectories, ReportsWhatHoldsOtherFilesInLogOrder) {
    // A user's file two levels down: the empty level below it goes, the
    // two levels that hold it stay and are reported, outermost first as
    // logged; a folder that will not go (in use) is reported by its parent.
    FakeDisk disk;
    disk.folders = { "C:\\A", "C:\\A\\B", "C:\\A\\B\\C", "C:\\Q", "C:\\Q\\Busy" };
    disk.files = { "C:\\A\\B\\user.txt" };
    disk.stuck = { "C:\\Q\\Busy" };
    RemoveOver(disk, Log({ "D=C:\\A", "D=C:\\A\\B", "D=C:\\A\\B\\C", "D=C:\\Q", "D=C:\\Q\\Busy" }));
    EXPECT_EQ((std::set<std::string>{ "C:\\A", "C:\\A\\B", "C:\\Q", "C:\\Q\\Busy" }), disk.folders);
    EXPECT_EQ((std::vector<std::string>{ "C:\\A", "C:\\A\\B", "C:\\Q" }), disk.reports);
}

TEST(RemoveLoggedDirectories, PassesOverFoldersAlreadyGoneAndValuesTooLong) {
    FakeDisk disk;
    std::string longValue = "C:\\" + std::string(520, 'x');
    disk.folders = { longValue, "C:\\Kept" };
    RemoveOver(disk, Log({ "D=C:\\Gone", "D=" + longValue, "D=" }));
    EXPECT_EQ(2u, disk.folders.size());   // the long one would be cut into another name: untouched
    EXPECT_TRUE(disk.reports.empty());
}
