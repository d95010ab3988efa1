/*
 * undo.cpp -- the journal's format and the undo of each kind of change
 * (undo.h).  The files, keys and services themselves are the seam's.
 *
 * Choices where the outcome is left open:
 *  - A folder or key the run made that holds something else at undo time
 *    (a file the user saved there, a subkey the product wrote) stays:
 *    UndoLeft, which does not keep the journal.  Removing it would lose
 *    what someone else put there.
 *  - A record naming a change that never happened (the process died
 *    between the record and the change) is undone as a no-op: a folder or
 *    file that is not there, a kept copy that was never made.
 *  - Reading stops at the first record that is not whole; records behind
 *    it are not trusted, since the journal is only ever appended to.
 */
#include "engine/undo.h"

#include <string.h>

#include "package/text.h"

static const char HexDigits[] = "0123456789abcdef";

static uint32_t SumBytes(const char *text, size_t length)
{
    uint32_t sum = 0;
    for (size_t i = 0; i < length; i++)
        sum += (uint8_t)text[i];
    return sum;
}

static int FieldIsClean(const char *field)
{
    return strchr(field, '\t') == NULL && strchr(field, '\r') == NULL && strchr(field, '\n') == NULL;
}

size_t FormatJournalRecord(char *out, size_t size, char kind, const char *const *fields, int count)
{
    size_t at = 0;
    if (size == 0)
        return 0;
    out[0] = 0;
    if (count < 0 || count > JOURNAL_FIELDS)
        return 0;
    if (size < 2)
        return 0;
    out[at++] = kind;
    for (int i = 0; i < count; i++) {
        size_t length = strlen(fields[i]);
        if (!FieldIsClean(fields[i]) || length >= JOURNAL_FIELD_SIZE || at + 1 + length >= size) {
            out[0] = 0;
            return 0;
        }
        out[at++] = '\t';
        memcpy(out + at, fields[i], length);
        at += length;
    }
    /* TAB, eight digits, CR LF, NUL */
    if (at + 12 > size) {
        out[0] = 0;
        return 0;
    }
    uint32_t sum = SumBytes(out, at);
    out[at++] = '\t';
    for (int shift = 28; shift >= 0; shift -= 4)
        out[at++] = HexDigits[(sum >> shift) & 15];
    out[at++] = '\r';
    out[at++] = '\n';
    out[at] = 0;
    return at;
}

static int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

size_t ReadJournalRecord(const char *text, size_t avail, JournalRecord *record)
{
    size_t end = 0;
    while (end < avail && text[end] != '\r' && text[end] != '\n' && text[end] != 0)
        end++;
    if (end + 1 >= avail || text[end] != '\r' || text[end + 1] != '\n')
        return 0;   /* cut short: no CR LF */
    /* kind, then at least the TAB and eight digits of the sum */
    if (end < 10 || text[end - 9] != '\t')
        return 0;
    char kind = text[0];
    if (!((kind >= 'A' && kind <= 'Z') || (kind >= 'a' && kind <= 'z')))
        return 0;
    uint32_t stored = 0;
    for (size_t i = end - 8; i < end; i++) {
        int digit = HexValue(text[i]);
        if (digit < 0)
            return 0;
        stored = stored << 4 | (uint32_t)digit;
    }
    size_t body = end - 9;
    if (SumBytes(text, body) != stored)
        return 0;
    record->kind = kind;
    record->fieldCount = 0;
    size_t at = 1;
    while (at < body) {
        if (text[at] != '\t' || record->fieldCount == JOURNAL_FIELDS)
            return 0;
        at++;
        size_t start = at;
        while (at < body && text[at] != '\t')
            at++;
        size_t length = at - start;
        if (length >= JOURNAL_FIELD_SIZE)
            return 0;
        char *field = record->field[record->fieldCount++];
        memcpy(field, text + start, length);
        field[length] = 0;
    }
    if (at != body)
        return 0;
    return end + 2;
}

int IndexJournal(const char *text, size_t length, const char *keyName, size_t *offsets)
{
    static JournalRecord record;   /* large: kept off the stack */
    int count = 0;
    size_t at = 0;
    while (at < length && count < JOURNAL_MAX_RECORDS) {
        size_t taken = ReadJournalRecord(text + at, length - at, &record);
        if (taken == 0)
            break;
        if (count == 0 && (record.kind != 'J' || record.fieldCount != 1 ||
                           (keyName != NULL && strcmp(record.field[0], keyName) != 0)))
            return 0;
        offsets[count++] = at;
        at += taken;
    }
    return count;
}

int JournalCommitted(const char *text, const size_t *offsets, int count)
{
    return count > 0 && text[offsets[count - 1]] == 'Z';
}

/* The fields a kind needs; a record with fewer is malformed and undone as
 * nothing (it cannot name anything to undo). */
static int FieldsNeeded(char kind)
{
    switch (kind) {
    case 'D': case 'N': case 'S': return 1;
    case 'K': case 'T': case 'Y': return 2;
    case 'V': return 4;
    default: return 0;
    }
}

static int UndoValue(const JournalRecord *r, const UndoSeam *seam)
{
    char root = r->field[0][0];
    const char *key = r->field[1];
    const char *name = r->field[2];
    if (strcmp(r->field[3], "1") != 0)
        return seam->DeleteValue(seam->ctx, root, key, name);
    if (r->fieldCount < 6)
        return UndoFailed;   /* an earlier value without its data cannot be put back */
    uint8_t data[UNDO_VALUE_SIZE];
    long size = DecodeHex(r->field[5], data, sizeof data);
    uint32_t type = 0;
    for (const char *p = r->field[4]; *p; p++) {
        if (*p < '0' || *p > '9')
            return UndoFailed;
        type = type * 10 + (uint32_t)(*p - '0');
    }
    if (size < 0)
        return UndoFailed;
    return seam->SetValue(seam->ctx, root, key, name, type, data, (size_t)size);
}

int UndoRecord(const JournalRecord *r, const UndoSeam *seam)
{
    if (r->fieldCount < FieldsNeeded(r->kind))
        return UndoDone;
    switch (r->kind) {
    case 'D':
        if (!seam->Exists(seam->ctx, r->field[0]))
            return UndoDone;
        return seam->RemoveFolder(seam->ctx, r->field[0]);
    case 'N':
        if (!seam->Exists(seam->ctx, r->field[0]))
            return UndoDone;
        return seam->RemoveFile(seam->ctx, r->field[0]);
    case 'K':
        /* No kept copy: the replacement never began, or was undone already. */
        if (!seam->Exists(seam->ctx, r->field[1]))
            return UndoDone;
        return seam->RestoreKept(seam->ctx, r->field[1], r->field[0]);
    case 'T':
        return seam->CancelRestartReplace(seam->ctx, r->field[0], r->field[1]);
    case 'Y':
        return seam->DeleteKey(seam->ctx, r->field[0][0], r->field[1]);
    case 'V':
        return UndoValue(r, seam);
    case 'S':
        return seam->DeleteService(seam->ctx, r->field[0]);
    default:
        return UndoDone;
    }
}

int FinishCommit(const char *text, size_t length, const size_t *offsets, int count, const UndoSeam *seam)
{
    static JournalRecord record;
    int failed = 0;
    for (int i = 0; i < count; i++) {
        if (text[offsets[i]] != 'K' || !ReadJournalRecord(text + offsets[i], length - offsets[i], &record) ||
            record.fieldCount < 2)
            continue;
        if (seam->Exists(seam->ctx, record.field[1]) && seam->RemoveFile(seam->ctx, record.field[1]) != UndoDone)
            failed++;
    }
    return failed;
}

/* 1 when a K record after index `from` names path as its kept copy. */
static int IsKeptCopy(const char *text, size_t length, const size_t *offsets, int count, int from,
                      const char *path)
{
    static JournalRecord other;
    for (int j = from + 1; j < count; j++)
        if (text[offsets[j]] == 'K' && ReadJournalRecord(text + offsets[j], length - offsets[j], &other) &&
            other.fieldCount >= 2 && strcmp(other.field[1], path) == 0)
            return 1;
    return 0;
}

int PlayJournal(const char *text, size_t length, const size_t *offsets, int count, const UndoSeam *seam)
{
    static JournalRecord record;
    if (JournalCommitted(text, offsets, count))
        return FinishCommit(text, length, offsets, count, seam);
    int failed = 0;
    for (int i = count - 1; i >= 0; i--) {
        if (!ReadJournalRecord(text + offsets[i], length - offsets[i], &record))
            continue;   /* indexed, so whole; kept as a guard */
        /* A kept copy (made by KeepCopy, so it has an N record of its own)
         * that is still there after its K was undone is the only earlier
         * copy left: its restore failed, and it stays for the next play. */
        if (record.kind == 'N' && record.fieldCount >= 1 &&
            IsKeptCopy(text, length, offsets, count, i, record.field[0]))
            continue;
        if (UndoRecord(&record, seam) == UndoFailed)
            failed++;
    }
    return failed;
}

int BuildJournalPath(const char *windowsFolder, const char *keyName, char *out, size_t size)
{
    uint32_t hash = 2166136261u;
    for (const char *p = keyName; *p; p++) {
        hash ^= (uint8_t)*p;
        hash *= 16777619u;
    }
    char name[24];
    memcpy(name, JOURNAL_NAME_PREFIX, 4);
    for (int i = 0; i < 8; i++)
        name[4 + i] = HexDigits[(hash >> (28 - 4 * i)) & 15];
    memcpy(name + 12, ".suj", 5);
    if (CopyText(out, size, windowsFolder) && AppendText(out, size, name))
        return 1;
    if (size > 0)
        out[0] = 0;
    return 0;
}

int BuildKeptPath(const char *path, int n, char *out, size_t size)
{
    char number[4];
    if (n < 0 || n > MAX_KEPT_NUMBER)
        return 0;
    if (n >= 10) {
        number[0] = (char)('0' + n / 10);
        number[1] = (char)('0' + n % 10);
        number[2] = 0;
    } else {
        number[0] = (char)('0' + n);
        number[1] = 0;
    }
    if (CopyText(out, size, path) && AppendText(out, size, KEPT_SUFFIX) && AppendText(out, size, number))
        return 1;
    if (size > 0)
        out[0] = 0;
    return 0;
}

void EncodeHex(const uint8_t *data, size_t size, char *out)
{
    for (size_t i = 0; i < size; i++) {
        out[2 * i] = HexDigits[data[i] >> 4];
        out[2 * i + 1] = HexDigits[data[i] & 15];
    }
    out[2 * size] = 0;
}

long DecodeHex(const char *text, uint8_t *out, size_t capacity)
{
    size_t length = strlen(text);
    if (length % 2 != 0 || length / 2 > capacity)
        return -1;
    for (size_t i = 0; i < length / 2; i++) {
        int high = HexValue(text[2 * i]), low = HexValue(text[2 * i + 1]);
        if (high < 0 || low < 0)
            return -1;
        out[i] = (uint8_t)(high << 4 | low);
    }
    return (long)(length / 2);
}

/* ---------------------------------------------------------------- the change side */

static int AppendRecord(const UndoSeam *seam, char kind, const char *const *fields, int count)
{
    static char record[JOURNAL_RECORD_SIZE];
    size_t length = FormatJournalRecord(record, sizeof record, kind, fields, count);
    if (length == 0 || !seam->Append(seam->ctx, record, length))
        return ChangeUnrecorded;
    return ChangeReady;
}

int JournalHeader(const UndoSeam *seam, const char *keyName)
{
    const char *fields[1] = { keyName };
    return AppendRecord(seam, 'J', fields, 1);
}

int PrepareFolder(const UndoSeam *seam, const char *path)
{
    const char *fields[1] = { path };
    return AppendRecord(seam, 'D', fields, 1);
}

int PrepareNewFile(const UndoSeam *seam, const char *path)
{
    const char *fields[1] = { path };
    return AppendRecord(seam, 'N', fields, 1);
}

/* The first kept name of path that names nothing; 0 when none is free. */
static int FreeKeptPath(const UndoSeam *seam, const char *path, char *kept)
{
    for (int n = 0; n <= MAX_KEPT_NUMBER; n++) {
        if (!BuildKeptPath(path, n, kept, UNDO_PATH_SIZE))
            return 0;
        if (!seam->Exists(seam->ctx, kept))
            return 1;
    }
    kept[0] = 0;
    return 0;
}

int KeepAside(const UndoSeam *seam, const char *path, char *kept)
{
    if (!FreeKeptPath(seam, path, kept))
        return ChangeFailed;
    const char *fields[2] = { path, kept };
    int recorded = AppendRecord(seam, 'K', fields, 2);
    if (recorded != ChangeReady)
        return recorded;
    return seam->MoveFile(seam->ctx, path, kept) ? ChangeReady : ChangeFailed;
}

int KeepCopy(const UndoSeam *seam, const char *path, char *kept)
{
    if (!FreeKeptPath(seam, path, kept))
        return ChangeFailed;
    int recorded = PrepareNewFile(seam, kept);
    if (recorded != ChangeReady)
        return recorded;
    if (!seam->CopyFile(seam->ctx, path, kept)) {
        if (seam->Exists(seam->ctx, kept))
            seam->RemoveFile(seam->ctx, kept);   /* a cut copy; its N record covers it if this fails */
        return ChangeFailed;
    }
    /* Only a whole copy is named as the earlier bytes. */
    const char *fields[2] = { path, kept };
    return AppendRecord(seam, 'K', fields, 2);
}

int PrepareRestartReplace(const UndoSeam *seam, const char *destination, const char *temporary)
{
    const char *fields[2] = { destination, temporary };
    return AppendRecord(seam, 'T', fields, 2);
}

static const char *RootField(char root)
{
    switch (root) {
    case UndoRootCurrentUser: return "U";
    case UndoRootLocalMachine: return "M";
    default: return "C";
    }
}

int PrepareValue(const UndoSeam *seam, char root, const char *key, const char *name)
{
    static char level[UNDO_KEY_SIZE];
    static uint8_t data[UNDO_VALUE_SIZE];
    static char hex[2 * UNDO_VALUE_SIZE + 1];
    size_t keyLength = strlen(key);
    if (keyLength == 0 || keyLength >= sizeof level)
        return ChangeFailed;
    /* Each level: the key up to a backslash, then the whole key. */
    int missing = 0;
    for (size_t end = 1; end <= keyLength; end++) {
        if (end < keyLength && key[end] != '\\')
            continue;
        memcpy(level, key, end);
        level[end] = 0;
        if (!missing && seam->KeyExists(seam->ctx, root, level))
            continue;
        missing = 1;   /* every level below a missing one is missing too */
        const char *fields[2] = { RootField(root), level };
        int recorded = AppendRecord(seam, 'Y', fields, 2);
        if (recorded != ChangeReady)
            return recorded;
    }
    uint32_t type = 0;
    size_t size = 0;
    int existed = missing ? 0 : seam->ReadValue(seam->ctx, root, key, name, &type, data, &size, sizeof data);
    if (existed < 0)
        return ChangeFailed;
    char typeText[12];
    int n = 0;
    char digits[12];
    uint32_t t = type;
    do {
        digits[n++] = (char)('0' + t % 10);
        t /= 10;
    } while (t != 0);
    for (int i = 0; i < n; i++)
        typeText[i] = digits[n - 1 - i];
    typeText[n] = 0;
    if (existed)
        EncodeHex(data, size, hex);
    else
        hex[0] = 0;
    const char *fields[6] = { RootField(root), key, name, existed ? "1" : "0", typeText, hex };
    return AppendRecord(seam, 'V', fields, 6);
}

int PrepareService(const UndoSeam *seam, const char *name)
{
    const char *fields[1] = { name };
    return AppendRecord(seam, 'S', fields, 1);
}

int JournalCommit(const UndoSeam *seam)
{
    return AppendRecord(seam, 'Z', NULL, 0);
}

/* ---------------------------------------------------------------- restarts */

/* The length of the text at p, at most n: its NUL may be missing. */
static size_t TextLength(const char *p, size_t n)
{
    const char *nul = (const char *)memchr(p, 0, n);
    return nul != NULL ? (size_t)(nul - p) : n;
}

static int SameIgnoringCase(const char *a, size_t aLength, const char *b, size_t bLength)
{
    if (aLength != bLength)
        return 0;
    for (size_t i = 0; i < aLength; i++) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = (char)(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = (char)(y - 'a' + 'A');
        if (x != y)
            return 0;
    }
    return 1;
}

/* text (length bytes) is prefix + path, letter case aside. */
static int NamesPath(const char *text, size_t length, const char *prefix, const char *path)
{
    size_t p = strlen(prefix);
    return length >= p && memcmp(text, prefix, p) == 0 && SameIgnoringCase(text + p, length - p, path, strlen(path));
}

size_t RemovePendingRenames(char *list, size_t length, const char *destination, const char *temporary)
{
    size_t read = 0, write = 0;
    while (read < length && list[read] != 0) {
        size_t source = read;
        size_t sourceLength = TextLength(list + source, length - source);
        size_t target = source + sourceLength + 1;
        if (target >= length)
            break;   /* a source without its target: kept as it stands */
        size_t targetLength = TextLength(list + target, length - target);
        size_t next = target + targetLength + 1;
        if (next > length)
            break;
        int drop = (NamesPath(list + source, sourceLength, "\\??\\", destination) && targetLength == 0) ||
                   (NamesPath(list + source, sourceLength, "\\??\\", temporary) &&
                    (NamesPath(list + target, targetLength, "\\??\\", destination) ||
                     NamesPath(list + target, targetLength, "!\\??\\", destination)));
        if (!drop) {
            memmove(list + write, list + source, next - source);
            write += next - source;
        }
        read = next;
    }
    /* whatever follows (a malformed tail) is kept */
    if (read < length) {
        memmove(list + write, list + read, length - read);
        write += length - read;
    }
    if (write == 0 && length > 0)
        list[write++] = 0;   /* every pair went: the empty list */
    return write;
}

size_t RemoveWininitRenames(char *text, size_t length, const char *destination, const char *temporary)
{
    size_t read = 0, write = 0;
    int inRename = 0;
    size_t destinationLength = strlen(destination);
    while (read < length) {
        size_t end = read;
        while (end < length && text[end] != '\n')
            end++;
        size_t next = end < length ? end + 1 : end;
        size_t lineLength = end - read;
        if (lineLength > 0 && text[read + lineLength - 1] == '\r')
            lineLength--;
        const char *line = text + read;
        int drop = 0;
        if (lineLength > 0 && line[0] == '[')
            inRename = SameIgnoringCase(line, lineLength, "[Rename]", 8);
        else if (inRename) {
            const char *equals = (const char *)memchr(line, '=', lineLength);
            if (equals != NULL) {
                size_t keyLength = (size_t)(equals - line);
                const char *value = equals + 1;
                size_t valueLength = lineLength - keyLength - 1;
                drop = (SameIgnoringCase(line, keyLength, "NUL", 3) &&
                        SameIgnoringCase(value, valueLength, destination, destinationLength)) ||
                       (SameIgnoringCase(line, keyLength, destination, destinationLength) &&
                        SameIgnoringCase(value, valueLength, temporary, strlen(temporary)));
            }
        }
        if (!drop) {
            memmove(text + write, text + read, next - read);
            write += next - read;
        }
        read = next;
    }
    return write;
}
