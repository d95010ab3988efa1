// undo_test.cpp -- each kind of change and its undo over a fake file system
// and registry; the journal's record rule (whole records only, cut tails).
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/undo.h"

namespace {

struct Value {
    uint32_t type;
    std::string data;
    bool operator==(const Value &o) const { return type == o.type && data == o.data; }
};

// The machine as the seam sees it, and the journal written to it.
struct FakeMachine {
    std::map<std::string, std::string> files;   // path -> bytes
    std::set<std::string> folders;
    std::map<std::string, std::map<std::string, Value>> keys;   // "root|key" -> values
    std::set<std::string> services;
    std::set<std::string> restarts;                             // "destination|temporary"
    std::set<std::string> locked;                               // files that cannot be deleted or moved
    std::string journal;
    bool journalFull = false;

    bool operator==(const FakeMachine &o) const {
        return files == o.files && folders == o.folders && keys == o.keys && services == o.services &&
               restarts == o.restarts;
    }
};

std::string KeyId(char root, const char *key) { return std::string(1, root) + "|" + key; }

FakeMachine *M(void *ctx) { return static_cast<FakeMachine *>(ctx); }

int Exists(void *ctx, const char *path) { return M(ctx)->files.count(path) || M(ctx)->folders.count(path); }
int RemoveFile(void *ctx, const char *path) {
    if (M(ctx)->locked.count(path)) return UndoFailed;
    M(ctx)->files.erase(path);
    return UndoDone;
}
int RemoveFolder(void *ctx, const char *path) {
    std::string prefix = std::string(path) + "\\";
    for (auto &f : M(ctx)->files) if (f.first.rfind(prefix, 0) == 0) return UndoLeft;
    for (auto &d : M(ctx)->folders) if (d.rfind(prefix, 0) == 0) return UndoLeft;
    M(ctx)->folders.erase(path);
    return UndoDone;
}
int RestoreKept(void *ctx, const char *kept, const char *path) {
    if (M(ctx)->locked.count(path)) return UndoFailed;
    M(ctx)->files[path] = M(ctx)->files[kept];
    M(ctx)->files.erase(kept);
    return UndoDone;
}
int CancelRestart(void *ctx, const char *destination, const char *temporary) {
    M(ctx)->restarts.erase(std::string(destination) + "|" + temporary);
    return UndoDone;
}
int DeleteKey(void *ctx, char root, const char *key) {
    std::string id = KeyId(root, key);
    if (!M(ctx)->keys.count(id)) return UndoDone;
    if (!M(ctx)->keys[id].empty()) return UndoLeft;
    for (auto &k : M(ctx)->keys) if (k.first.rfind(id + "\\", 0) == 0) return UndoLeft;
    M(ctx)->keys.erase(id);
    return UndoDone;
}
int SetValue(void *ctx, char root, const char *key, const char *name, uint32_t type, const uint8_t *data,
             size_t size) {
    M(ctx)->keys[KeyId(root, key)][name] = Value{ type, std::string((const char *)data, size) };
    return UndoDone;
}
int DeleteValue(void *ctx, char root, const char *key, const char *name) {
    auto k = M(ctx)->keys.find(KeyId(root, key));
    if (k != M(ctx)->keys.end()) k->second.erase(name);
    return UndoDone;
}
int DeleteService(void *ctx, const char *name) { M(ctx)->services.erase(name); return UndoDone; }
int Append(void *ctx, const char *record, size_t length) {
    if (M(ctx)->journalFull) return 0;
    M(ctx)->journal.append(record, length);
    return 1;
}
int MoveFile(void *ctx, const char *from, const char *to) {
    if (M(ctx)->locked.count(from) || !M(ctx)->files.count(from)) return 0;
    M(ctx)->files[to] = M(ctx)->files[from];
    M(ctx)->files.erase(from);
    return 1;
}
int CopyFile(void *ctx, const char *from, const char *to) {
    if (!M(ctx)->files.count(from)) return 0;
    M(ctx)->files[to] = M(ctx)->files[from];
    return 1;
}
int KeyExists(void *ctx, char root, const char *key) { return M(ctx)->keys.count(KeyId(root, key)) != 0; }
int ReadValue(void *ctx, char root, const char *key, const char *name, uint32_t *type, uint8_t *data,
              size_t *size, size_t capacity) {
    auto k = M(ctx)->keys.find(KeyId(root, key));
    if (k == M(ctx)->keys.end() || !k->second.count(name)) return 0;
    const Value &v = k->second[name];
    if (v.data.size() > capacity) return -1;
    *type = v.type;
    memcpy(data, v.data.data(), v.data.size());
    *size = v.data.size();
    return 1;
}

UndoSeam SeamOver(FakeMachine *m) {
    UndoSeam s = { m, Exists, RemoveFile, RemoveFolder, RestoreKept, CancelRestart, DeleteKey, SetValue,
                   DeleteValue, DeleteService, Append, MoveFile, CopyFile, KeyExists, ReadValue };
    return s;
}

// Play the fake's journal as a roll-back or a recovery does; the number of
// records that could not be undone.
int Play(FakeMachine &m) {
    static size_t offsets[JOURNAL_MAX_RECORDS];
    UndoSeam seam = SeamOver(&m);
    int count = IndexJournal(m.journal.data(), m.journal.size(), "Product", offsets);
    return PlayJournal(m.journal.data(), m.journal.size(), offsets, count, &seam);
}

// A machine with an earlier installation of the product on it.
FakeMachine Installed() {
    FakeMachine m;
    m.folders = { "C:\\windows", "C:\\P" };
    m.files = { { "C:\\P\\prog.exe", "version 1" }, { "C:\\windows\\prod.ini", "[user]\r\n" },
                { "C:\\windows\\Unsu.exe", "uninstaller 1" } };
    m.keys[KeyId('U', "Software")] = {};
    m.keys[KeyId('U', "Software\\Prod")] = { { "Path", { 1, std::string("C:\\P\\", 6) } },
                                            { "User", { 1, "kept" } } };
    return m;
}

}  // namespace

// Every kind of change, made as the installer makes it (journal first), then
// undone: the machine is as it was before, byte for byte.
TEST(Undo, EachKindOfChangeIsUndone) {
    FakeMachine m = Installed();
    const FakeMachine before = m;
    UndoSeam seam = SeamOver(&m);
    char kept[UNDO_PATH_SIZE];
    ASSERT_EQ(ChangeReady, JournalHeader(&seam, "Product"));

    // a folder made, a file created in it
    ASSERT_EQ(ChangeReady, PrepareFolder(&seam, "C:\\P\\Docs"));
    m.folders.insert("C:\\P\\Docs");
    ASSERT_EQ(ChangeReady, PrepareNewFile(&seam, "C:\\P\\Docs\\a.txt"));
    m.files["C:\\P\\Docs\\a.txt"] = "new";
    // a file replaced: the earlier renamed aside in its folder
    ASSERT_EQ(ChangeReady, KeepAside(&seam, "C:\\P\\prog.exe", kept));
    EXPECT_STREQ("C:\\P\\prog.exe.su~0", kept);
    EXPECT_EQ("version 1", m.files[kept]);
    EXPECT_FALSE(m.files.count("C:\\P\\prog.exe"));
    m.files["C:\\P\\prog.exe"] = "version 2";
    // the ini file, the same way
    ASSERT_EQ(ChangeReady, KeepAside(&seam, "C:\\windows\\prod.ini", kept));
    m.files["C:\\windows\\prod.ini"] = "[new]\r\n";
    // the shared uninstaller: a copy kept, the file never missing
    ASSERT_EQ(ChangeReady, KeepCopy(&seam, "C:\\windows\\Unsu.exe", kept));
    EXPECT_EQ("uninstaller 1", m.files["C:\\windows\\Unsu.exe"]);
    m.files["C:\\windows\\Unsu.exe"] = "uninstaller 2";
    // a value overwritten, a value created in a key that existed, a key made with its value
    ASSERT_EQ(ChangeReady, PrepareValue(&seam, UndoRootCurrentUser, "Software\\Prod", "Path"));
    m.keys[KeyId('U', "Software\\Prod")]["Path"] = { 1, "D:\\Q\\" };
    ASSERT_EQ(ChangeReady, PrepareValue(&seam, UndoRootCurrentUser, "Software\\Prod", "Extra"));
    m.keys[KeyId('U', "Software\\Prod")]["Extra"] = { 4, std::string("\2\0\0\0", 4) };
    ASSERT_EQ(ChangeReady, PrepareValue(&seam, UndoRootLocalMachine, "System\\Vxd\\PRODVXD", "StaticVxd"));
    m.keys[KeyId('M', "System")];
    m.keys[KeyId('M', "System\\Vxd")];
    m.keys[KeyId('M', "System\\Vxd\\PRODVXD")]["StaticVxd"] = { 1, "PRODVXD.vxd" };
    // the driver service
    ASSERT_EQ(ChangeReady, PrepareService(&seam, "proddrv"));
    m.services.insert("proddrv");
    // a file in use replaced at the next restart
    ASSERT_EQ(ChangeReady, PrepareNewFile(&seam, "C:\\windows\\system\\h.dl$"));
    m.files["C:\\windows\\system\\h.dl$"] = "helper 2";
    ASSERT_EQ(ChangeReady, PrepareRestartReplace(&seam, "C:\\windows\\system\\h.dll", "C:\\windows\\system\\h.dl$"));
    m.restarts.insert("C:\\windows\\system\\h.dll|C:\\windows\\system\\h.dl$");

    ASSERT_FALSE(m == before);
    EXPECT_EQ(0, Play(m));
    EXPECT_TRUE(m == before);
    EXPECT_EQ("version 1", m.files["C:\\P\\prog.exe"]);
    // Played again (a second crash during the recovery): still as before.
    EXPECT_EQ(0, Play(m));
    EXPECT_TRUE(m == before);
}

// A record is written before its change, so the process may die between
// the two: every undo then finds nothing to do.
TEST(Undo, RecordsOfChangesNeverMadeUndoNothing) {
    FakeMachine m = Installed();
    const FakeMachine before = m;
    UndoSeam seam = SeamOver(&m);
    ASSERT_EQ(ChangeReady, JournalHeader(&seam, "Product"));
    ASSERT_EQ(ChangeReady, PrepareFolder(&seam, "C:\\New"));
    ASSERT_EQ(ChangeReady, PrepareNewFile(&seam, "C:\\New\\x"));
    ASSERT_EQ(ChangeReady, PrepareValue(&seam, UndoRootCurrentUser, "Software\\Other", "V"));
    ASSERT_EQ(ChangeReady, PrepareService(&seam, "drv"));
    // a kept name recorded, the rename never done
    const char *fields[2] = { "C:\\P\\prog.exe", "C:\\P\\prog.exe.su~0" };
    char record[JOURNAL_RECORD_SIZE];
    size_t n = FormatJournalRecord(record, sizeof record, 'K', fields, 2);
    ASSERT_NE(0u, n);
    m.journal.append(record, n);
    EXPECT_EQ(0, Play(m));
    EXPECT_TRUE(m == before);
}

// Folders and keys that existed are never removed; ones the run made that
// now hold something else stay too (and do not keep the journal).
TEST(Undo, WhatOthersPutThereStays) {
    FakeMachine m = Installed();
    UndoSeam seam = SeamOver(&m);
    ASSERT_EQ(ChangeReady, JournalHeader(&seam, "Product"));
    ASSERT_EQ(ChangeReady, PrepareFolder(&seam, "C:\\P\\Data"));
    m.folders.insert("C:\\P\\Data");
    m.files["C:\\P\\Data\\users-own.txt"] = "mine";
    ASSERT_EQ(ChangeReady, PrepareValue(&seam, UndoRootCurrentUser, "Software\\Prod\\Sub", "X"));
    m.keys[KeyId('U', "Software\\Prod\\Sub")]["X"] = { 1, "x" };
    m.keys[KeyId('U', "Software\\Prod\\Sub")]["ProductsOwn"] = { 1, "y" };
    EXPECT_EQ(0, Play(m));
    EXPECT_TRUE(m.folders.count("C:\\P\\Data"));
    EXPECT_EQ("mine", m.files["C:\\P\\Data\\users-own.txt"]);
    EXPECT_TRUE(m.keys.count(KeyId('U', "Software\\Prod\\Sub")));
    EXPECT_FALSE(m.keys[KeyId('U', "Software\\Prod\\Sub")].count("X"));
    EXPECT_TRUE(m.keys.count(KeyId('U', "Software\\Prod")));   // existed before: never removed
}

// A file that cannot be put back is counted: the journal stays for the
// next run, and everything else is undone all the same.
TEST(Undo, AFileInUseIsCountedAndTheRestUndone) {
    FakeMachine m = Installed();
    UndoSeam seam = SeamOver(&m);
    char kept[UNDO_PATH_SIZE];
    ASSERT_EQ(ChangeReady, JournalHeader(&seam, "Product"));
    ASSERT_EQ(ChangeReady, KeepAside(&seam, "C:\\P\\prog.exe", kept));
    m.files["C:\\P\\prog.exe"] = "version 2";
    ASSERT_EQ(ChangeReady, PrepareNewFile(&seam, "C:\\P\\b.txt"));
    m.files["C:\\P\\b.txt"] = "b";
    m.locked.insert("C:\\P\\prog.exe");
    EXPECT_EQ(1, Play(m));
    EXPECT_FALSE(m.files.count("C:\\P\\b.txt"));
    m.locked.clear();
    EXPECT_EQ(0, Play(m));
    EXPECT_EQ("version 1", m.files["C:\\P\\prog.exe"]);
}

// The shared uninstaller's kept copy has a record of its own (it is a file
// the run made); while the copy cannot be put back, it must not be deleted
// with that record: it is the only earlier copy left.
TEST(Undo, AKeptCopyThatCannotBePutBackStays) {
    FakeMachine m = Installed();
    const FakeMachine before = m;
    UndoSeam seam = SeamOver(&m);
    char kept[UNDO_PATH_SIZE];
    ASSERT_EQ(ChangeReady, JournalHeader(&seam, "Product"));
    ASSERT_EQ(ChangeReady, KeepCopy(&seam, "C:\\windows\\Unsu.exe", kept));
    m.files["C:\\windows\\Unsu.exe"] = "uninstaller 2";
    m.locked.insert("C:\\windows\\Unsu.exe");   // running: neither replaced nor deleted
    EXPECT_EQ(1, Play(m));
    EXPECT_EQ("uninstaller 1", m.files[kept]);
    m.locked.clear();
    EXPECT_EQ(0, Play(m));
    EXPECT_TRUE(m == before);
}

// A completed run: the commit record makes the journal finish (the kept
// copies go), never undo.
TEST(Undo, ACommittedJournalDeletesTheKeptCopiesOnly) {
    FakeMachine m = Installed();
    UndoSeam seam = SeamOver(&m);
    char kept[UNDO_PATH_SIZE], keptCopy[UNDO_PATH_SIZE];
    ASSERT_EQ(ChangeReady, JournalHeader(&seam, "Product"));
    ASSERT_EQ(ChangeReady, KeepAside(&seam, "C:\\P\\prog.exe", kept));
    m.files["C:\\P\\prog.exe"] = "version 2";
    ASSERT_EQ(ChangeReady, KeepCopy(&seam, "C:\\windows\\Unsu.exe", keptCopy));
    m.files["C:\\windows\\Unsu.exe"] = "uninstaller 2";
    ASSERT_EQ(ChangeReady, PrepareNewFile(&seam, "C:\\P\\b.txt"));
    m.files["C:\\P\\b.txt"] = "b";
    ASSERT_EQ(ChangeReady, JournalCommit(&seam));
    EXPECT_EQ(0, Play(m));
    EXPECT_FALSE(m.files.count(kept));
    EXPECT_FALSE(m.files.count(keptCopy));
    EXPECT_EQ("version 2", m.files["C:\\P\\prog.exe"]);
    EXPECT_EQ("uninstaller 2", m.files["C:\\windows\\Unsu.exe"]);
    EXPECT_EQ("b", m.files["C:\\P\\b.txt"]);
}

// A journal that cannot be written refuses the change; a file that cannot
// be moved aside is left as it was.
TEST(Undo, ChangesThatCannotBeRecordedOrKeptAreRefused) {
    FakeMachine m = Installed();
    UndoSeam seam = SeamOver(&m);
    char kept[UNDO_PATH_SIZE];
    m.locked.insert("C:\\P\\prog.exe");
    EXPECT_EQ(ChangeFailed, KeepAside(&seam, "C:\\P\\prog.exe", kept));
    EXPECT_EQ("version 1", m.files["C:\\P\\prog.exe"]);
    m.locked.clear();
    m.journalFull = true;
    EXPECT_EQ(ChangeUnrecorded, KeepAside(&seam, "C:\\P\\prog.exe", kept));
    EXPECT_EQ("version 1", m.files["C:\\P\\prog.exe"]);
    EXPECT_EQ(ChangeUnrecorded, PrepareFolder(&seam, "C:\\X"));
    EXPECT_EQ(ChangeUnrecorded, PrepareValue(&seam, UndoRootCurrentUser, "Software\\Prod", "Path"));
    m.journalFull = false;
    // an earlier value too large to keep cannot be put back: refused
    m.keys[KeyId('U', "Software\\Prod")]["Big"] = { 3, std::string(UNDO_VALUE_SIZE + 1, 'x') };
    EXPECT_EQ(ChangeFailed, PrepareValue(&seam, UndoRootCurrentUser, "Software\\Prod", "Big"));
}

// The next kept name is taken when an earlier one is still there.
TEST(Undo, KeptNamesDoNotOverwriteEachOther) {
    FakeMachine m = Installed();
    m.files["C:\\P\\prog.exe.su~0"] = "a stray kept copy";
    UndoSeam seam = SeamOver(&m);
    char kept[UNDO_PATH_SIZE];
    ASSERT_EQ(ChangeReady, KeepAside(&seam, "C:\\P\\prog.exe", kept));
    EXPECT_STREQ("C:\\P\\prog.exe.su~1", kept);
    EXPECT_EQ("a stray kept copy", m.files["C:\\P\\prog.exe.su~0"]);
}

// ---------------------------------------------------------------- the journal's records

static std::string Journal(std::initializer_list<std::vector<const char *>> records) {
    std::string text;
    char out[JOURNAL_RECORD_SIZE];
    for (auto &r : records) {
        size_t n = FormatJournalRecord(out, sizeof out, r[0][0], r.data() + 1, (int)r.size() - 1);
        EXPECT_NE(0u, n);
        text.append(out, n);
    }
    return text;
}

TEST(JournalRecords, RoundTripAndFieldRules) {
    const char *fields[3] = { "C:\\A b\\c.txt", "", "x" };
    char out[JOURNAL_RECORD_SIZE];
    size_t n = FormatJournalRecord(out, sizeof out, 'V', fields, 3);
    ASSERT_NE(0u, n);
    EXPECT_EQ(std::string("\r\n"), std::string(out + n - 2, 2));
    JournalRecord r;
    ASSERT_EQ(n, ReadJournalRecord(out, n, &r));
    EXPECT_EQ('V', r.kind);
    ASSERT_EQ(3, r.fieldCount);
    EXPECT_STREQ("C:\\A b\\c.txt", r.field[0]);
    EXPECT_STREQ("", r.field[1]);
    EXPECT_STREQ("x", r.field[2]);
    // nothing that could not be read back whole is formatted
    const char *tab[1] = { "a\tb" };
    const char *crlf[1] = { "a\r\nb" };
    std::string longField(JOURNAL_FIELD_SIZE, 'a');
    const char *tooLong[1] = { longField.c_str() };
    EXPECT_EQ(0u, FormatJournalRecord(out, sizeof out, 'N', tab, 1));
    EXPECT_EQ(0u, FormatJournalRecord(out, sizeof out, 'N', crlf, 1));
    EXPECT_EQ(0u, FormatJournalRecord(out, sizeof out, 'N', tooLong, 1));
    EXPECT_EQ(0u, FormatJournalRecord(out, 8, 'N', fields, 1));
}

// A journal cut anywhere is read up to its last whole record; a changed
// byte ends it at the record that holds it.
TEST(JournalRecords, OnlyWholeRecordsCount) {
    std::string text = Journal({ { "J", "Product" }, { "D", "C:\\A" }, { "N", "C:\\A\\b" } });
    size_t offsets[JOURNAL_MAX_RECORDS];
    size_t second = text.find("\r\nN") + 2;
    for (size_t cut = 0; cut <= text.size(); cut++) {
        int count = IndexJournal(text.data(), cut, "Product", offsets);
        int want = cut == text.size() ? 3 : cut >= second ? 2 : cut >= text.find("\r\nD") + 2 ? 1 : 0;
        EXPECT_EQ(want, count) << "cut at " << cut;
    }
    std::string changed = text;
    changed[second + 3] ^= 1;
    EXPECT_EQ(2, IndexJournal(changed.data(), changed.size(), "Product", offsets));
    std::string zeros = text.substr(0, second) + std::string(40, '\0');
    EXPECT_EQ(2, IndexJournal(zeros.data(), zeros.size(), "Product", offsets));
    // another product's journal, or none with a header, holds nothing to undo
    EXPECT_EQ(0, IndexJournal(text.data(), text.size(), "Other", offsets));
    std::string headless = Journal({ { "D", "C:\\A" } });
    EXPECT_EQ(0, IndexJournal(headless.data(), headless.size(), NULL, offsets));
}

TEST(JournalRecords, NamesAndHex) {
    char path[UNDO_PATH_SIZE];
    ASSERT_EQ(1, BuildJournalPath("C:\\WINDOWS\\", "Matrix:Product", path, sizeof path));
    EXPECT_EQ(std::string("C:\\WINDOWS\\Unsu"), std::string(path, 15));
    EXPECT_EQ(std::string(".suj"), std::string(path + strlen(path) - 4));
    EXPECT_EQ(nullptr, strchr(path + 11, ':'));
    char other[UNDO_PATH_SIZE];
    BuildJournalPath("C:\\WINDOWS\\", "MatrixProduct", other, sizeof other);
    EXPECT_STRNE(path, other);
    EXPECT_EQ(0, BuildJournalPath("C:\\WINDOWS\\", "x", path, 12));
    EXPECT_EQ(1, BuildKeptPath("C:\\a.txt", 42, path, sizeof path));
    EXPECT_STREQ("C:\\a.txt.su~42", path);
    EXPECT_EQ(0, BuildKeptPath("C:\\a.txt", 100, path, sizeof path));

    const uint8_t data[] = { 0x00, 0x7f, 0xff, 0x10 };
    char hex[9];
    EncodeHex(data, 4, hex);
    EXPECT_STREQ("007fff10", hex);
    uint8_t back[4];
    EXPECT_EQ(4, DecodeHex(hex, back, sizeof back));
    EXPECT_EQ(0, memcmp(data, back, 4));
    EXPECT_EQ(-1, DecodeHex("007", back, sizeof back));
    EXPECT_EQ(-1, DecodeHex("0g", back, sizeof back));
    EXPECT_EQ(-1, DecodeHex("0011223344", back, sizeof back));
}

// ---------------------------------------------------------------- replacements at the restart

// A REG_MULTI_SZ list of these texts: each ends in a NUL, the list in one more.
static std::string MultiText(std::initializer_list<const char *> texts) {
    std::string list;
    for (const char *t : texts) {
        list += t;
        list += '\0';
    }
    return list + '\0';
}

TEST(RestartReplacements, ThePairsOfOneReplacementGo) {
    // another program's rename, our deletion and rename, a deletion of another file
    std::string list = MultiText({ "\\??\\C:\\other.new", "!\\??\\C:\\other", "\\??\\C:\\W\\S\\h.dll", "",
                                   "\\??\\C:\\W\\S\\h.dl$", "!\\??\\C:\\W\\S\\h.dll", "\\??\\C:\\gone", "" });
    std::vector<char> buf(list.begin(), list.end());
    size_t n = RemovePendingRenames(buf.data(), buf.size(), "c:\\w\\s\\H.DLL", "C:\\W\\S\\h.dl$");
    std::string kept = MultiText({ "\\??\\C:\\other.new", "!\\??\\C:\\other", "\\??\\C:\\gone", "" });
    EXPECT_EQ(kept, std::string(buf.data(), n));
    // nothing of ours in it: unchanged; all of it ours: the empty list
    EXPECT_EQ(kept.size(), RemovePendingRenames(buf.data(), n, "C:\\x", "C:\\y"));
    std::string ours = MultiText({ "\\??\\C:\\a", "", "\\??\\C:\\a$", "\\??\\C:\\a" });
    std::vector<char> only(ours.begin(), ours.end());
    n = RemovePendingRenames(only.data(), only.size(), "C:\\a", "C:\\a$");
    EXPECT_EQ(std::string("\0", 1), std::string(only.data(), n));
    // a cut list is kept as it stands, never read past
    std::string cut = "\\??\\C:\\a";
    std::vector<char> cutBuf(cut.begin(), cut.end());
    EXPECT_EQ(cut.size(), RemovePendingRenames(cutBuf.data(), cutBuf.size(), "C:\\a", "C:\\a$"));
}

TEST(RestartReplacements, TheWininitLinesOfOneReplacementGo) {
    std::string ini = "[Other]\r\nNUL=C:\\W\\S\\H.DLL\r\n[rename]\r\nNUL=C:\\W\\OTHER.DLL\r\n"
                      "NUL=C:\\W\\S\\H.DLL\r\nc:\\w\\s\\h.dll=C:\\W\\S\\H.DL$\r\n[Next]\r\nx=1\r\n";
    std::vector<char> buf(ini.begin(), ini.end());
    size_t n = RemoveWininitRenames(buf.data(), buf.size(), "C:\\W\\S\\H.DLL", "C:\\W\\S\\H.DL$");
    EXPECT_EQ("[Other]\r\nNUL=C:\\W\\S\\H.DLL\r\n[rename]\r\nNUL=C:\\W\\OTHER.DLL\r\n[Next]\r\nx=1\r\n",
              std::string(buf.data(), n));
}
