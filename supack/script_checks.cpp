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

#include "package/script.h"

int LineNumberAt(const std::string &text, size_t offset)
{
    int line = 1;
    for (size_t i = 0; i < offset && i < text.size(); i++)
        if (text[i] == '\n')
            line++;
    return line;
}

long FindKeyLine(const std::string &text, const char *key)
{
    size_t n = strlen(key);
    size_t at = 0;
    for (;;) {
        if (text.compare(at, n, key) == 0)
            return (long)at;
        size_t lf = text.find('\n', at);
        if (lf == std::string::npos)
            return -1;
        at = lf + 1;
    }
}

int IsOwnKeyLine(const std::string &text, size_t offset, const char *key)
{
    size_t after = offset + strlen(key);
    if (after >= text.size())
        return 1;
    char c = text[after];
    return c == ' ' || c == '\t' || c == '=' || c == ';' || c == '\r' || c == '\n';
}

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
    while (end < text.size() && text[end] != ';' && text[end] != '\r')
        end++;
    while (end > p && (text[end - 1] == ' ' || text[end - 1] == '\t'))
        end--;
    return text.substr(p, end - p);
}

std::string ScriptTitle(const std::string &text)
{
    char title[TITLE_TEXT_SIZE];
    LookupKeyInText(text.c_str(), "", "Title", title, sizeof title);
    return title;
}

std::string InstallerValue(const std::string &text, const char *key, size_t size)
{
    std::vector<char> out(size ? size : 1);
    std::string title = ScriptTitle(text);
    LookupKeyInText(text.c_str(), strcmp(key, "Title") == 0 ? "" : title.c_str(), key,
                    out.data(), out.size());
    return out.data();
}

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

std::string SourceOverride(const std::string &raw)
{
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

std::vector<ScriptItem> ReadScriptItems(const std::string &text)
{
    std::vector<ScriptItem> items;
    std::string title = ScriptTitle(text);
    for (int number = 1; number <= LAST_ITEM_NUMBER; number++) {
        char key[16];
        snprintf(key, sizeof key, "Item%02d", number);
        char value[ITEM_VALUE_SIZE];
        LookupKeyInText(text.c_str(), title.c_str(), key, value, sizeof value);
        if (value[0] == '<')
            continue;
        ScriptItem item;
        item.number = number;
        item.key = key;
        item.line = LineNumberAt(text, (size_t)FindKeyLine(text, key));
        item.value = value;
        int found;
        item.raw = RawValue(text, key, &found);
        item.accepted = ReadItemLine(value, &item.entry);
        item.shortcut = item.accepted && IsShortcutKind(item.entry.pathSpec[0]);
        if (item.accepted && !item.shortcut)
            item.source = SourcePathOf(item, &item.sourceProblem);
        items.push_back(item);
    }
    return items;
}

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

std::string SourcePathOf(const ScriptItem &item, std::string *problem)
{
    std::string chosen = SourceOverride(item.raw);
    std::string path;
    problem->clear();
    if (!chosen.empty()) {
        path = SafeRelativePath(chosen);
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

/* The base folder a kind letter's path expands into, 0 for none (the rest
 * of the path spec is used unchanged).  "S" stands for the System folder. */
static char BaseOf(char kind)
{
    switch (kind) {
    case 'C': case 'c': case 'S': case 's': case 'Q': case 'q': return 'S';
    case 'P': case 'p': return 'P';
    case 'T': case 't': return 'T';
    case 'W': case 'w': return 'W';
    default: return 0;
    }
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
    size_t bytes = 0;
    for (size_t level = 4; level < folderLength; level += 2)
        bytes += RecordBytes(level);
    return bytes;
}

/* The rest of a spec as ExpandItemPath appends it: after the letter and
 * separator, without one more leading backslash. */
static std::string RestOfSpec(const char *spec)
{
    std::string rest = spec[0] && spec[1] ? spec + 2 : "";
    if (!rest.empty() && rest[0] == '\\')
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
    if (driver && (value[0] == '<' || value == "N" || value == "n"))
        return 0;
    return RecordBytes(value.size());
}

size_t WorstCaseLogBytes(const std::string &text, const std::vector<ScriptItem> &items)
{
    size_t bytes = 0;
    std::set<std::string> levels;   /* base letter + relative level, each logged once */
    int targetUsed = 0;
    for (const ScriptItem &item : items) {
        if (!item.accepted)
            continue;
        char base = BaseOf(item.entry.pathSpec[0]);
        std::string rest = RestOfSpec(item.entry.pathSpec);
        size_t baseLength = base ? WORST_FOLDER_LENGTH : 0;
        if (base == 'T')
            targetUsed = 1;
        for (size_t i = 0; i < rest.size(); i++) {
            if (rest[i] != '\\' || (!base && i < 3))
                continue;
            std::string level = std::string(1, base ? base : '-') + rest.substr(0, i);
            if (levels.insert(level).second)
                bytes += RecordBytes(baseLength + i);
        }
        bytes += RecordBytes(baseLength + rest.size());
    }
    if (targetUsed)
        bytes += WorstFolderLevelBytes(WORST_FOLDER_LENGTH);
    bytes += OptionRecordBytes(text, "Registry", 0);
    bytes += OptionRecordBytes(text, "RegistryX", 0);
    bytes += OptionRecordBytes(text, "RegistryY", 0);
    size_t nt = OptionRecordBytes(text, "RegistryNTSys", 1);
    size_t vxd = OptionRecordBytes(text, "RegistryFsd", 1);
    bytes += nt > vxd ? nt : vxd;
    std::string uninstaller = InstallerValue(text, "Uninstaller", 8);
    if (uninstaller[0] != 'N' && uninstaller[0] != 'n')
        bytes += RecordBytes(2 * WORST_FOLDER_LENGTH + UNINSTALL_COMMAND_EXTRA);
    return bytes;
}

size_t WorstCaseBufferBytes(const std::string &text, const std::vector<ScriptItem> &items)
{
    return text.size() + 6 + WorstCaseLogBytes(text, items) + 1;
}

/* Device names Windows opens instead of a file, with or without an
 * extension: "nul.txt" is the device NUL too. */
static const char *const DeviceNames[] = {
    "CON", "PRN", "AUX", "NUL",
    "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8", "COM9",
    "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9", NULL,
};

/* Upper case as Windows compares names: ASCII, and the Latin-1 letters
 * that the ANSI code page 1252 shares (a grave .. y acute, not the
 * division sign). */
static unsigned char FoldCase(unsigned char c)
{
    if (c >= 'a' && c <= 'z')
        return (unsigned char)(c - 32);
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return (unsigned char)(c - 32);
    return c;
}

std::string WindowsNameProblem(const std::string &name)
{
    if (name == "." || name == "..")
        return "";
    for (unsigned char c : name) {
        char shown[80];
        if (c == '\n')
            return "holds a line break (a line that ends in a lone LF runs on into the next line)";
        if (c < 32) {
            snprintf(shown, sizeof shown, "holds the control character 0x%02X", c);
            return shown;
        }
        if (strchr("<>:\"/\\|?*", c)) {
            snprintf(shown, sizeof shown, "holds \"%c\", which Windows does not allow in a name", c);
            return shown;
        }
    }
    if (!name.empty() && (name.back() == '.' || name.back() == ' '))
        return "ends in a dot or a blank, which Windows drops, so the file would get another name";
    std::string base = name.substr(0, name.find('.'));
    while (!base.empty() && base.back() == ' ')
        base.pop_back();
    for (char &c : base)
        c = (char)FoldCase((unsigned char)c);
    for (const char *const *d = DeviceNames; *d; d++)
        if (base == *d)
            return "is the device name " + base + ", which Windows opens instead of a file";
    return "";
}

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

/* The destination of an accepted item checked alone; "" when Windows can
 * create it.  Kinds without a base folder may begin with a drive "X:". */
static std::string DestinationProblem(const InstallItem &entry)
{
    std::string rest = entry.pathSpec + 2;
    if (rest.find('\n') != std::string::npos)
        return "its line ends in a lone LF, so its path runs on into the next line and names no file "
               "that can exist: save the script with CR LF line ends";
    if (rest.empty())
        return "its destination path is empty, so it names no file: write the file's name after \"|\"";
    if (rest.back() == '\\' || rest.back() == '/')
        return "its destination \"" + rest + "\" ends in a backslash, so it names a folder, not a file: "
               "write the file's name after the last backslash";
    size_t at = 0;
    if (!BaseOf(entry.pathSpec[0]) && rest.size() >= 2 && rest[1] == ':' &&
        ((rest[0] >= 'A' && rest[0] <= 'Z') || (rest[0] >= 'a' && rest[0] <= 'z')))
        at = 2;
    for (;;) {
        size_t end = rest.find_first_of("\\/", at);
        std::string part = rest.substr(at, end == std::string::npos ? std::string::npos : end - at);
        std::string why = WindowsNameProblem(part);
        if (!why.empty())
            return "Windows refuses its destination \"" + rest + "\": the name \"" + part + "\" " + why +
                   ": rename it";
        if (end == std::string::npos)
            return "";
        at = end + 1;
    }
}

/* Where an accepted item's file lands, as Windows compares it: the base
 * folder's letter ("-" for a path as written), "|", the folded path. */
static std::string DestinationKey(const InstallItem &entry)
{
    char base = BaseOf(entry.pathSpec[0]);
    return std::string(1, base ? base : '-') + "|" + WindowsFoldedPath(RestOfSpec(entry.pathSpec));
}

std::vector<ItemPathFault> CheckItemPaths(const std::vector<ScriptItem> &items)
{
    std::vector<ItemPathFault> faults;
    std::vector<std::string> keys(items.size());
    std::map<std::string, size_t> folders;   /* folder key -> the first item inside it */
    for (size_t i = 0; i < items.size(); i++) {
        if (!items[i].accepted)
            continue;
        std::string why = DestinationProblem(items[i].entry);
        if (!why.empty()) {
            faults.push_back(ItemPathFault{ i, why });
            continue;
        }
        keys[i] = DestinationKey(items[i].entry);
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
        size_t hidden = text.find_first_not_of("\r \t", i);
        if (hidden != std::string::npos && (lf == std::string::npos || hidden < lf))
            return LineNumberAt(text, i);
    }
    return 0;
}
