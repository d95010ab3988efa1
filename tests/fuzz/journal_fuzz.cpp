// journal_fuzz.cpp -- libFuzzer target for the readers of what a crashed
// run left: the roll-back journal (IndexJournal, ReadJournalRecord and its
// replay, PlayJournal), the system's list of pending renames and
// WININIT.INI (RemovePendingRenames, RemoveWininitRenames).
//
// The input is the journal text itself (a header is put in front of half
// of the inputs, and for half of them the input's lines are formatted as
// whole records behind it, so the replay meets every kind).  The replay goes over a seam that
// checks every path it is handed is a NUL-terminated text inside a field
// (the build adds AddressSanitizer and UBSan) and changes nothing.  The
// same bytes then go through both list editors, which must never grow
// their input nor read past it.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/undo.h"

namespace {

void Check(bool ok)
{
    if (!ok)
        abort();
}

void Text(const char *s)
{
    Check(s != nullptr && strlen(s) < JOURNAL_FIELD_SIZE);
}

int Exists(void *, const char *p) { Text(p); return p[0] & 1; }
int Remove(void *, const char *p) { Text(p); return UndoDone; }
int Restore(void *, const char *a, const char *b) { Text(a); Text(b); return UndoDone; }
int Cancel(void *, const char *a, const char *b) { Text(a); Text(b); return UndoDone; }
int Key(void *, char, const char *k) { Text(k); return UndoDone; }
int Set(void *, char, const char *k, const char *n, uint32_t, const uint8_t *d, size_t size)
{
    Text(k);
    Text(n);
    Check(size <= UNDO_VALUE_SIZE);
    std::vector<uint8_t> copy(d, d + size);   // every byte handed over is readable
    return UndoDone;
}
int Value(void *, char, const char *k, const char *n) { Text(k); Text(n); return UndoDone; }
int Service(void *, const char *n) { Text(n); return UndoDone; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static size_t offsets[JOURNAL_MAX_RECORDS];
    std::string text((const char *)data, size);
    if (size > 0 && (data[0] & 1)) {
        char header[JOURNAL_RECORD_SIZE];
        const char *fields[1] = { "Product" };
        size_t n = FormatJournalRecord(header, sizeof header, 'J', fields, 1);
        Check(n > 0);
        text.insert(0, header, n);
    }
    if (size > 0 && (data[0] & 2)) {
        // Whole records of the input's lines (kind letter, then TAB-separated
        // fields), so the replay meets every kind with any field values.
        std::string formatted;
        size_t at = 1;
        while (at < text.size()) {
            size_t end = text.find('\n', at);
            if (end == std::string::npos)
                end = text.size();
            std::string line = text.substr(at, end - at);
            at = end + 1;
            if (line.empty())
                continue;
            std::vector<std::string> parts;
            size_t from = 1;
            while (from <= line.size() && parts.size() < JOURNAL_FIELDS) {
                size_t tab = line.find('\t', from);
                if (tab == std::string::npos)
                    tab = line.size();
                parts.push_back(line.substr(from, tab - from));
                from = tab + 1;
            }
            const char *fields[JOURNAL_FIELDS];
            for (size_t i = 0; i < parts.size(); i++)
                fields[i] = parts[i].c_str();
            char record[JOURNAL_RECORD_SIZE];
            size_t n = FormatJournalRecord(record, sizeof record, line[0], fields, (int)parts.size());
            formatted.append(record, n);
        }
        text.append(formatted);
    }
    std::vector<char> exact(text.begin(), text.end());   // exactly as long as the text
    int count = IndexJournal(exact.data(), exact.size(), nullptr, offsets);
    Check(count >= 0 && count <= JOURNAL_MAX_RECORDS);
    for (int i = 1; i < count; i++)
        Check(offsets[i] > offsets[i - 1] && offsets[i] < exact.size());
    UndoSeam seam = { nullptr, Exists, Remove, Remove, Restore, Cancel, Key, Set, Value, Service,
                      nullptr, nullptr, nullptr, nullptr, nullptr };
    int failed = PlayJournal(exact.data(), exact.size(), offsets, count, &seam);
    Check(failed >= 0 && failed <= count);

    std::vector<char> list(data, data + size);
    size_t n = RemovePendingRenames(list.data(), list.size(), "C:\\A\\b.dll", "C:\\A\\b.dl$");
    Check(n <= size || (size == 0 && n == 0));
    std::vector<char> ini(data, data + size);
    n = RemoveWininitRenames(ini.data(), ini.size(), "C:\\A\\B.DLL", "C:\\A\\B.DL$");
    Check(n <= size);
    return 0;
}
