/*
 * script_checks.cpp -- the script checks the packaging tool makes before it
 * packs: item lines, the "MS" line, the log's room, the source paths.
 *
 * Lookups go through the installer's own LookupKeyInText and ReadItemLine,
 * so the tool and setup loading can never read a line differently.
 */
#include "supack/script_checks.h"

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <set>

#include "package/name_rules.h"
#include "package/script.h"
#include "package/setup_options.h"

// Offsets from the lookups below become line numbers for messages here. A line ends at LF alone,
// so a lone CR starts no new line, and an offset on the LF itself still belongs to the line it
// ends: in "a\nb" offset 1 gives 1 and offset 2 gives 2. An offset past the end counts as the end
// of the text.
int LineNumberAt(const std::string &text, size_t offset)
{
    int line = 1;
    for (size_t i = 0; i < offset && i < text.size(); i++)
        if (text[i] == '\n')
            line++;
    return line;
}

// Returns the offset of the first line that begins with key, or -1. The key must stand in the
// first column in the same case, and the match is by prefix: "Registry" also stops at a line that
// starts with "RegistryX". IsOwnKeyLine tells the two apart.
long FindKeyLine(const std::string &text, const char *key)
{
    size_t n = strlen(key);
    size_t at = 0;
    for (;;) {
        // After a final LF, at equals text.size(), which compare still accepts; it then compares
        // an empty rest and finds no match.
        if (text.compare(at, n, key) == 0)
            return (long)at;
        size_t lf = text.find('\n', at);
        if (lf == std::string::npos)
            return -1;
        at = lf + 1;
    }
}

// True when the key at offset ends there instead of running on into a longer name. The offset must
// be one where key was found, and a key that ends the text counts as whole.
int IsOwnKeyLine(const std::string &text, size_t offset, const char *key)
{
    size_t after = offset + strlen(key);
    if (after >= text.size())
        return 1;
    char c = text[after];
    return c == ' ' || c == '\t' || c == '=' || c == ';' || c == '\r' || c == '\n';
}

// Gives the value as the script holds it, with no buffer limit, unlike InstallerValue: "Item01 =
// T|a.exe ; note" gives "T|a.exe". Both a missing key and an empty value return "", so *found is
// what tells them apart.
std::string RawValue(const std::string &text, const char *key, int *found)
{
    long at = FindKeyLine(text, key);
    *found = at >= 0;
    if (at < 0)
        return "";
    size_t p = (size_t)at + strlen(key);
    while (p < text.size() && (text[p] == ' ' || text[p] == '\t' || text[p] == '='))
        p++;
    size_t end = p;
    // LF does not stop the value, so a line that ends in a lone LF runs on into the next one, up
    // to a CR or ";".
    while (end < text.size() && text[end] != ';' && text[end] != '\r')
        end++;
    while (end > p && (text[end - 1] == ' ' || text[end - 1] == '\t'))
        end--;
    return text.substr(p, end - p);
}

// The Title is looked up with an empty title argument, because it is itself the value that the
// other lookups pass there.
std::string ScriptTitle(const std::string &text)
{
    char title[TITLE_TEXT_SIZE];
    LookupKeyInText(text.c_str(), "", "Title", title, sizeof title);
    return title;
}

// Looks a key up through the installer's own function, with size as the room for the value. Pass
// the size of the buffer that setup uses for this key, or the checks judge a different text.
std::string InstallerValue(const std::string &text, const char *key, size_t size)
{
    // At least one byte, so that out.data() points at real storage even for size 0.
    std::vector<char> out(size ? size : 1);
    std::string title = ScriptTitle(text);
    LookupKeyInText(text.c_str(), strcmp(key, "Title") == 0 ? "" : title.c_str(), key,
                    out.data(), out.size());
    return out.data();
}

// Finds a line that is exactly "MS" and returns its number, or 0 when there is none. "MSI" and "MS
// " with a blank behind it do not count, since a line end or the end of the text must follow at
// once.
int FindLogMarkerLine(const std::string &text)
{
    size_t at = 0;
    for (;;) {
        if (text.compare(at, 2, "MS") == 0 &&
            (at + 2 == text.size() || text[at + 2] == '\r' || text[at + 2] == '\n'))
            return LineNumberAt(text, at);
        size_t lf = text.find('\n', at);
        if (lf == std::string::npos)
            return 0;
        at = lf + 1;
    }
}

// Returns the path behind "src=" in an item line, or "" when there is none or it is blank:
// "T|Bin\app.exe, src=out\app.exe, x" gives "out\app.exe". A comma or tab ends the path, so it
// cannot contain either.
std::string SourceOverride(const std::string &raw)
{
    // The search starts behind the first field, so a destination that itself contains "src=" is
    // not taken for an override.
    size_t end = 0;
    while (end < raw.size() && raw[end] != '\t' && raw[end] != '\r' && raw[end] != ',')
        end++;
    size_t at = raw.find("src=", end);
    if (at == std::string::npos)
        return "";
    at += 4;
    size_t stop = at;
    while (stop < raw.size() && raw[stop] != '\t' && raw[stop] != ',' && raw[stop] != '\r' &&
           raw[stop] != '\n')
        stop++;
    while (stop > at && raw[stop - 1] == ' ')
        stop--;
    return raw.substr(at, stop - at);
}

// Collects the item lines in number order; gaps in the numbering are allowed. Lines that
// ReadItemLine refuses stay in the list with accepted unset, so callers must test accepted before
// they use entry.
std::vector<ScriptItem> ReadScriptItems(const std::string &text)
{
    std::vector<ScriptItem> items;
    std::string title = ScriptTitle(text);
    for (int number = 1; number <= LAST_ITEM_NUMBER; number++) {
        char key[16];
        snprintf(key, sizeof key, "Item%02d", number);
        char value[ITEM_VALUE_SIZE];
        LookupKeyInText(text.c_str(), title.c_str(), key, value, sizeof value);
        // A value that starts with "<" is treated as no item under this number.
        if (value[0] == '<')
            continue;
        ScriptItem item;
        item.number = number;
        item.key = key;
        item.line = LineNumberAt(text, (size_t)FindKeyLine(text, key));
        item.value = value;
        int found;
        item.raw = RawValue(text, key, &found);
        // The installer's reader gets the buffered value, while raw keeps the full line for
        // SourceOverride.
        item.accepted = ReadItemLine(value, &item.entry);
        item.shortcut = item.accepted && IsShortcutKind(item.entry.pathSpec[0]);
        // Shortcuts get no source path, and entry is examined only once the line was accepted.
        if (item.accepted && !item.shortcut)
            item.source = SourcePathOf(item, &item.sourceProblem);
        items.push_back(item);
    }
    return items;
}

// Names the source subfolder for a kind letter. Upper and lower case must differ by more than
// case, or they would share one folder on a file system that ignores case: "T" gives "T", "t"
// gives "t_", and other bytes become hex, "#" giving "x23".
std::string KindFolder(char kind)
{
    unsigned char c = (unsigned char)kind;
    char name[8];
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        snprintf(name, sizeof name, "%c", c);
    else if (c >= 'a' && c <= 'z')
        snprintf(name, sizeof name, "%c_", c);
    else
        snprintf(name, sizeof name, "x%02X", c);
    return name;
}

/* Join the parts of path, split at "\" and "/", with "/"; "" when a part is
 * empty, "." or "..", which would name something outside the folder. */
static std::string SafeRelativePath(const std::string &path)
{
    std::string out;
    size_t at = 0;
    if (path.empty())
        return "";
    for (;;) {
        size_t end = path.find_first_of("\\/", at);
        std::string part = path.substr(at, end == std::string::npos ? std::string::npos : end - at);
        // A leading, doubled or trailing separator leaves an empty part, so absolute paths and
        // paths that end in a separator are refused here as well.
        if (part.empty() || part == "." || part == "..")
            return "";
        if (!out.empty())
            out += '/';
        out += part;
        if (end == std::string::npos)
            return out;
        at = end + 1;
    }
}

/* The first part of a "/"-joined path that Windows refuses, as a problem
 * text, or "". */
static std::string FirstRefusedPart(const std::string &path)
{
    size_t at = 0;
    for (;;) {
        size_t end = path.find('/', at);
        std::string part = path.substr(at, end == std::string::npos ? std::string::npos : end - at);
        std::string why = WindowsNameProblem(part);
        if (!why.empty())
            return "\"" + part + "\" " + why;
        if (end == std::string::npos)
            return "";
        at = end + 1;
    }
}

// Decides where an item's file lies below the source folder: the src= path if there is one,
// otherwise the destination mirrored under its kind's folder, so "T|Bin\app.exe" becomes
// "T/Bin/app.exe". Returns either a path with *problem empty, or "" with *problem set. The item
// must be accepted, since entry.pathSpec is read.
std::string SourcePathOf(const ScriptItem &item, std::string *problem)
{
    std::string chosen = SourceOverride(item.raw);
    std::string path;
    problem->clear();
    if (!chosen.empty()) {
        path = SafeRelativePath(chosen);
        // SafeRelativePath does not look at colons, so a drive such as "C:x" has to be caught
        // separately.
        if (path.empty() || chosen.find(':') != std::string::npos) {
            *problem = "its src= path \"" + chosen +
                       "\" is not a plain relative path below the source folder (no empty, \".\" or "
                       "\"..\" parts, no drive, not absolute)";
        } else {
            /* extract writes the file at this path, on Windows too */
            std::string refused = FirstRefusedPart(path);
            if (!refused.empty())
                *problem = "Windows refuses its src= path \"" + chosen + "\", where extract writes the file: "
                           "the name " + refused + ": give a name Windows takes";
        }
        return problem->empty() ? path : "";
    }
    // Skips the kind letter and the separator behind it.
    std::string rest = item.entry.pathSpec + 2;
    path = SafeRelativePath(rest);
    if (path.empty()) {
        *problem = "its destination \"" + rest +
                   "\" cannot be mirrored below the source folder (an empty, \".\" or \"..\" part); "
                   "give the source file with \", src=PATH\" after the first field";
        return "";
    }
    return KindFolder(item.entry.pathSpec[0]) + "/" + path;
}

/* One record: letter, "=", the value, CR LF. */
static size_t RecordBytes(size_t valueLength) { return 4 + valueLength; }

/*
 * The D records of a folder text of the given length that the installer
 * creates level by level: with one-character parts ("C:\a\b\...\") a
 * 127-character folder has 62 levels of 4, 6, ... 126 characters, and no
 * other shape of the same length gives more bytes.
 */
static size_t WorstFolderLevelBytes(size_t folderLength)
{
    // For a folder of 127 characters the values add up to 62 * 65 = 4030, and the 4 extra bytes of
    // each record bring the total to 4278.
    size_t bytes = 0;
    for (size_t level = 4; level < folderLength; level += 2)
        bytes += RecordBytes(level);
    return bytes;
}

/* The rest of a spec as ExpandItemPath appends it: after the letter and
 * separator, without one more leading backslash. */
static std::string RestOfSpec(const char *spec)
{
    // A spec of fewer than two characters has no rest; testing both characters first keeps spec +
    // 2 inside the string.
    std::string rest = spec[0] && spec[1] ? spec + 2 : "";
    if (!rest.empty() && rest[0] == '\\' && !KeepsUncStart(spec[0], rest.c_str()))
        rest.erase(0, 1);
    return rest;
}

/* A registry or service option's record: its value as the installer's
 * 128-byte text holds it, when that is not empty. */
static size_t OptionRecordBytes(const std::string &text, const char *key, int driver)
{
    std::string value = InstallerValue(text, key, FOLDER_TEXT_SIZE);
    if (value.empty())
        return 0;
    // For the driver options, a value starting with "<" or exactly "N" or "n" adds no record. The
    // whole value is compared, so "Net" still counts.
    if (driver && (value[0] == '<' || value == "N" || value == "n"))
        return 0;
    return RecordBytes(value.size());
}

// Adds up an upper bound for the log. Each item under a base folder is counted as if that folder
// had WORST_FOLDER_LENGTH characters, W here: "T|Bin\app.exe" costs W + 7 for the level "Bin" and
// W + 15 for the file. A second item "T|Bin\b.dll" then adds just W + 13, because its level is
// already in the set.
size_t WorstCaseLogBytes(const std::string &text, const std::vector<ScriptItem> &items)
{
    size_t bytes = 0;
    std::set<std::string> levels;   /* base letter + relative level, each logged once */
    int targetUsed = 0;
    for (const ScriptItem &item : items) {
        if (!item.accepted)
            continue;
        char base = KindBaseFolder(item.entry.pathSpec[0]);
        std::string rest = RestOfSpec(item.entry.pathSpec);
        size_t baseLength = base ? WORST_FOLDER_LENGTH : 0;
        if (base == 'T')
            targetUsed = 1;
        for (size_t i = 0; i < rest.size(); i++) {
            // Without a base folder the first three characters are the path's root, so the
            // backslash in "C:\" is no level to create: "C:\App\x.exe" has the one level "C:\App".
            if (rest[i] != '\\' || (!base && i < 3))
                continue;
            // Levels are compared byte for byte, so "Bin" and "BIN" both count, which can only
            // raise the bound. The leading letter keeps equal names below different base folders
            // apart.
            std::string level = std::string(1, base ? base : '-') + rest.substr(0, i);
            if (levels.insert(level).second)
                bytes += RecordBytes(baseLength + i);
        }
        bytes += RecordBytes(baseLength + rest.size());
    }
    // The target folder's own levels are added once, however many items use it.
    if (targetUsed)
        bytes += WorstFolderLevelBytes(WORST_FOLDER_LENGTH);
    bytes += OptionRecordBytes(text, "Registry", 0);
    bytes += OptionRecordBytes(text, "RegistryX", 0);
    bytes += OptionRecordBytes(text, "RegistryY", 0);
    // Of the two driver options the larger record counts, not their sum: 30 and 20 bytes add 30.
    size_t nt = OptionRecordBytes(text, "RegistryNTSys", 1);
    size_t vxd = OptionRecordBytes(text, "RegistryFsd", 1);
    bytes += nt > vxd ? nt : vxd;
    // The first letter alone decides, and anything but "N" or "n", an empty value included,
    // reserves room for the uninstall command.
    std::string uninstaller = InstallerValue(text, "Uninstaller", 8);
    if (uninstaller[0] != 'N' && uninstaller[0] != 'n')
        bytes += RecordBytes(2 * WORST_FOLDER_LENGTH + UNINSTALL_COMMAND_EXTRA);
    return bytes;
}

// The script's own length counts along with the log, so a longer script leaves less of a fixed
// buffer for records.
size_t WorstCaseBufferBytes(const std::string &text, const std::vector<ScriptItem> &items)
{
    return text.size() + 6 + WorstCaseLogBytes(text, items) + 1;
}

/* Upper case as Windows compares names: ASCII, and the Latin-1 letters
 * that the ANSI code page 1252 shares (a grave .. y acute, not the
 * division sign). */
static unsigned char FoldCase(unsigned char c)
{
    if (c >= 'a' && c <= 'z')
        return (unsigned char)(c - 32);
    // Capitals lie 32 below their small letters here too: 0xE9 becomes 0xC9. 0xFF is left out
    // because its capital is 0x9F in code page 1252, while 0xDF is the sharp s.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return (unsigned char)(c - 32);
    return c;
}

/* The first character of name that CheckNamePart refused for the code. */
static unsigned char FirstRefusedCharacter(const std::string &name, int code)
{
    // Reading the bytes as unsigned keeps those from 0x80 up from being negative and passing for
    // control characters. The c >= 32 test also matters for strchr, which would match a zero byte
    // against the terminator of its list.
    for (unsigned char c : name)
        if ((code == NameLineBreak && c == '\n') || (code == NameControl && c < 32) ||
            (code == NameReserved && c >= 32 && strchr("<>:\"/\\|?*", c)))
            return c;
    return 0;
}

// Returns a phrase that callers put right behind the quoted name, such as "holds ...", or "" for a
// name Windows takes. Keep new texts in that form so the messages still read as sentences.
std::string WindowsNameProblem(const std::string &name)
{
    int code = CheckNamePart(name.data(), name.size());
    char shown[80];
    switch (code) {
    case NameLineBreak:
        return "holds a line break (a line that ends in a lone LF runs on into the next line)";
    case NameControl:
        snprintf(shown, sizeof shown, "holds the control character 0x%02X", FirstRefusedCharacter(name, code));
        return shown;
    case NameReserved:
        snprintf(shown, sizeof shown, "holds \"%c\", which Windows does not allow in a name",
                 FirstRefusedCharacter(name, code));
        return shown;
    case NameTrailing:
        return "ends in a dot or a blank, which Windows drops, so the file would get another name";
    case NameDevice: {
        // Windows ignores the extension and the blanks before it in a device name, so the message
        // shows the bare device: "con .txt" gives "CON".
        std::string base = name.substr(0, name.find('.'));
        while (!base.empty() && base.back() == ' ')
            base.pop_back();
        for (char &c : base)
            c = (char)FoldCase((unsigned char)c);
        return "is the device name " + base + ", which Windows opens instead of a file";
    }
    default:
        return "";
    }
}

// Brings different spellings of a path to one form for comparing: "Bin\App.exe." and
// "bin//app.EXE" both give "BIN/APP.EXE". Empty parts vanish, so a leading or trailing separator
// makes no difference. "." and ".." are kept as they stand and not resolved. The result is a key,
// not a path to open.
std::string WindowsFoldedPath(const std::string &path)
{
    std::string out;
    size_t at = 0;
    for (;;) {
        size_t end = path.find_first_of("\\/", at);
        std::string part = path.substr(at, end == std::string::npos ? std::string::npos : end - at);
        while (!part.empty() && (part.back() == '.' || part.back() == ' ') && part != "." && part != "..")
            part.pop_back();
        if (!part.empty()) {
            for (char &c : part)
                c = (char)FoldCase((unsigned char)c);
            if (!out.empty())
                out += '/';
            out += part;
        }
        if (end == std::string::npos)
            return out;
        at = end + 1;
    }
}

/* The first field of an item line's value as it stands in the script
 * (before loading takes a backslash away), for messages. */
static std::string FirstField(const std::string &value)
{
    // Without a separator, end is npos and substr takes the whole value.
    size_t end = value.find_first_of("\t\r,");
    std::string field = value.substr(0, end);
    while (!field.empty() && field.back() == ' ')
        field.pop_back();
    return field;
}

/* The destination of an accepted item checked alone with the installer's
 * own rule (CheckItemDestination); "" when the installer takes it. */
static std::string DestinationProblem(const ScriptItem &item, int targetFolderEmpty)
{
    const InstallItem &entry = item.entry;
    std::string rest = entry.pathSpec + 2;
    std::string field = FirstField(item.value);
    size_t partAt = 0, partLength = 0;
    // partAt and partLength are offsets into entry.pathSpec, not into rest; the default case uses
    // them to cut out the refused name.
    switch (CheckItemDestination(entry.pathSpec, targetFolderEmpty, &partAt, &partLength)) {
    case DestinationSound:
        return "";
    case DestinationLineBreak:
        return "its line ends in a lone LF, so its path runs on into the next line and names no file "
               "that can exist: save the script with CR LF line ends";
    case DestinationEmpty:
        return "its destination path is empty, so it names no file: write the file's name after \"|\"";
    case DestinationFolder:
        return "its destination \"" + rest + "\" ends in a backslash, so it names a folder, not a file: "
               "write the file's name after the last backslash";
    case DestinationUnknownKind:
        return "its kind letter \"" + std::string(1, entry.pathSpec[0]) + "\" (in \"" + field + "\") is none "
               "the installer knows: it would take the path as written, relative to whatever folder the "
               "package is started from; write C, S, Q, P, T or W for a base folder, or F with a full path "
               "(F|C:\\...)";
    case DestinationRelative:
        return "its destination \"" + field + "\" is no full path: F takes the path as written, so the file "
               "would land in whatever folder (or on whatever drive) the package is started from; write a "
               "drive and a backslash (F|C:\\...), a UNC path (F|\\\\server\\share\\...), or a base "
               "folder's letter (T|, W|)";
    case DestinationDriveRelative:
        return "its destination \"" + field + "\" names a drive without a backslash after the colon, which "
               "Windows takes relative to that drive's current folder: write \"" + rest.substr(0, 2) +
               "\\\" and the full path";
    case DestinationIncompleteUnc:
        return "its destination \"" + field + "\" is no full UNC path: write \\\\server\\share\\ and the "
               "file's path below the share";
    case DestinationNoTarget:
        return "it installs below the target folder, but the script has neither \"DirTarget\" nor \"Upgrade\", "
               "so no target folder is ever set and the file would land in whatever folder the package is "
               "started from: give \"DirTarget = FOLDER\", or another base folder (W|, F|C:\\...)";
    // The remaining results concern a single part of the path, and WindowsNameProblem supplies the
    // reason for it.
    default: {
        std::string part(entry.pathSpec + partAt, partLength);
        return "Windows refuses its destination \"" + rest + "\": the name \"" + part + "\" " +
               WindowsNameProblem(part) + ": rename it";
    }
    }
}

// Tells whether no target folder can come from the script. An Upgrade value beginning with "Y" or
// "y" counts as giving one, whatever DirTarget holds; otherwise DirTarget must not be empty.
int TargetFolderStaysEmpty(const std::string &text)
{
    std::string upgrade = InstallerValue(text, "Upgrade", UPGRADE_NAME_SIZE);
    if (upgrade[0] == 'Y' || upgrade[0] == 'y')
        return 0;
    return InstallerValue(text, "DirTarget", FOLDER_TEXT_SIZE).empty();
}

/* Where an accepted item's file lands, as Windows compares it: the base
 * folder's letter ("-" for a path as written), "|", the folded path. */
static std::string DestinationKey(const InstallItem &entry)
{
    // An item "Bin\App.exe" below base folder T gets "T|BIN/APP.EXE". The base letter is part of
    // the key, so equal paths below different base folders do not clash.
    char base = KindBaseFolder(entry.pathSpec[0]);
    return std::string(1, base ? base : '-') + "|" + WindowsFoldedPath(RestOfSpec(entry.pathSpec));
}

// Works in two passes. The first checks each destination alone and notes every folder the good
// ones lie in; the second looks for files whose name is one of those folders. The folders must be
// complete before the second pass, or a clash with a later item would be missed.
std::vector<ItemPathFault> CheckItemPaths(const std::string &text, const std::vector<ScriptItem> &items)
{
    int targetFolderEmpty = TargetFolderStaysEmpty(text);
    std::vector<ItemPathFault> faults;
    // A key stays empty for an item that was refused or already has a fault, and the second pass
    // skips it, so no item is reported twice.
    std::vector<std::string> keys(items.size());
    std::map<std::string, size_t> folders;   /* folder key -> the first item inside it */
    for (size_t i = 0; i < items.size(); i++) {
        if (!items[i].accepted)
            continue;
        std::string why = DestinationProblem(items[i], targetFolderEmpty);
        if (!why.empty()) {
            faults.push_back(ItemPathFault{ i, why });
            continue;
        }
        keys[i] = DestinationKey(items[i].entry);
        // Registers each leading folder of the key: "T|BIN/SUB/A.EXE" gives "T|BIN" and
        // "T|BIN/SUB". emplace keeps an existing entry, so the message names the first item inside
        // the folder.
        for (size_t slash = keys[i].find('/'); slash != std::string::npos; slash = keys[i].find('/', slash + 1))
            folders.emplace(keys[i].substr(0, slash), i);
    }
    for (size_t i = 0; i < items.size(); i++) {
        auto inside = keys[i].empty() ? folders.end() : folders.find(keys[i]);
        if (inside == folders.end())
            continue;
        const ScriptItem &other = items[inside->second];
        faults.push_back(ItemPathFault{ i, "its file \"" + std::string(items[i].entry.pathSpec) + "\" is also a "
            "folder of " + other.key + " \"" + other.entry.pathSpec + "\" (names compared as Windows "
            "compares them); a file and a folder cannot share a name: rename one of them" });
    }
    // The second pass appends its faults behind those of the first, so sorting by index puts them
    // back into item order.
    std::stable_sort(faults.begin(), faults.end(),
                     [](const ItemPathFault &a, const ItemPathFault &b) { return a.index < b.index; });
    return faults;
}

/* A CR not followed by LF ends the value, and the text behind it up to the
 * next LF belongs to no line the lookup finds; only text other than CRs,
 * blanks and tabs is lost. */
int FindLoneCarriageReturnLine(const std::string &text)
{
    for (size_t i = 0; i < text.size(); i++) {
        if (text[i] != '\r' || (i + 1 < text.size() && text[i + 1] == '\n'))
            continue;
        size_t lf = text.find('\n', i);
        // LF is not among the skipped characters, so a CR with nothing to lose before the next LF
        // makes hidden equal to lf and passes: "a\r\r\n" is accepted, while "a\rb\r\n" is
        // reported.
        size_t hidden = text.find_first_not_of("\r \t", i);
        if (hidden != std::string::npos && (lf == std::string::npos || hidden < lf))
            return LineNumberAt(text, i);
    }
    return 0;
}

/* The parent key each key option's name lies below, as the messages name it. */
static const char *const KeyParents[KEY_OPTION_COUNT] = {
    "the Uninstall key of HKEY_LOCAL_MACHINE",
    "HKEY_CURRENT_USER\\Software",
    "HKEY_CLASSES_ROOT",
    "HKEY_CLASSES_ROOT",
    "the list of services",
    "the list of static VxDs (HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Services\\Vxd)",
};

// Checks the Title and each key option with the installer's FindRefusedKeyName and turns every
// refusal into a message with its script line. KeyParents, KeyOptionNames and the local arrays
// share one index order, so an added option needs its entry in all of them.
std::vector<KeyNameFault> CheckScriptKeyNames(const std::string &text)
{
    std::vector<KeyNameFault> faults;
    std::string values[KEY_OPTION_COUNT];
    // The Title goes through ScriptTitle and so gets its own buffer size, which is why the loop
    // starts at 1.
    values[KeyOptionTitle] = ScriptTitle(text);
    for (int option = 1; option < KEY_OPTION_COUNT; option++)
        values[option] = InstallerValue(text, KeyOptionNames[option], REGISTRY_TEXT_SIZE);
    /* One option at a time, the others switched off, so every refused
     * name is found, not only the first. */
    for (int option = 0; option < KEY_OPTION_COUNT; option++) {
        // "-" stands for an acceptable Title while another option is tested, since an empty Title
        // would itself be refused; an empty text switches an option off.
        const char *texts[KEY_OPTION_COUNT] = { "-", "", "", "", "", "" };
        texts[option] = values[option].c_str();
        int fault;
        if (FindRefusedKeyName(texts, &fault) != option)
            continue;
        // Indexed by the fault number that FindRefusedKeyName sets, so the order must follow those
        // codes. The first entry is unused filler for "no fault".
        static const char *const why[] = {
            "", "is empty", "is nothing but backslashes", "begins or ends with a backslash",
            "holds an empty part (two backslashes in a row)",
        };
        std::string name = values[option];
        std::string what = option == KeyOptionTitle
            ? "the registration key name (the Title \"" + name + "\" without its blanks) "
            : std::string(KeyOptionNames[option]) + " \"" + name + "\" ";
        std::string fix = option == KeyOptionTitle
            ? "give a Title with letters or digits (its blanks are dropped for the key name)"
            : "write the key's own name, parts separated by single backslashes (Acme\\Product)";
        long at = FindKeyLine(text, KeyOptionNames[option]);
        faults.push_back(KeyNameFault{ at < 0 ? 0 : LineNumberAt(text, (size_t)at), KeyOptionNames[option],
            what + why[fault] + ", so it names " + KeyParents[option] + " itself or a key beside the "
            "product's: the installation would write into other products' keys and the uninstall delete "
            "them; " + fix });
    }
    return faults;
}
