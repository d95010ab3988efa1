/*
 * lint.cpp -- find the script faults that load silently but install wrong.
 *
 * The ";" heuristic: a ";" starts a comment wherever it stands, so a value
 * cannot hold one.  A ";" written directly after a character of the value
 * (no blank before it) with more text behind it on the line reads like
 * punctuation the author meant to keep ("Close Acme; then retry"), so it is
 * reported; a comment written " ; like this", with a blank before the ";",
 * or a line that simply ends in ";" is not.
 */
#include "supack/lint.h"

#include <stdio.h>
#include <string.h>
#include <strings.h>

#include <algorithm>

#include "package/items.h"
#include "package/placeholders.h"
#include "package/script.h"
#include "supack/script_checks.h"

const char *const ScriptKeys[] = {
    /* options */
    "Title", "Banner", "BannerFontFace", "BackColor", "DialogsFontFace", "DialogsFontSize",
    "TryOnFloppy", "Upgrade", "InstallLumo", "Uninstaller", "FileDateTime", "NeededRestartNT",
    "NeededRestart95", "DirTarget", "NeededSpace", "Registry", "RegistryX", "RegistryY",
    "RegistryNTSys", "RegistryFsd", "Item%02d", "UninstallTitle",
    /* texts with arguments */
    "MsgCopying3", "MsgNoSpace", "MsgDetail4d", "MsgDetail4f", "MsgDetail4s", "MsgDetail4r",
    "MsgDetail4xy", "MsgDetail4ntsys", "MsgDetail4v", "MsgDetail4u", "MsgErrCreateDir",
    "MsgErrShortcut", "MsgErrCopyFile", "UnistalErr1", "UnistalErr2", "UnistalErr3", "UnistalErr4",
    /* plain texts */
    "UninstallConfirm", "UnistallFinish", "MsgInit", "MsgStartingFloppy", "MsgCancelling",
    "MsgExpl1", "MsgStatus1a", "MsgStatus1b", "MsgNotInstalled", "UnistalErr5", "MsgNoKXOnLumo",
    "MsgNoOnNT", "MsgDirectCDHere", "MsgNoLumoOnKX", "MsgQueryCancel", "MsgExpl2a", "MsgExpl2b",
    "MsgGetDir2", "MsgBrowseButt", "MsgDefDirButt", "MsgStatus2a", "MsgStatus2b", "MsgBadDirName",
    "MsgNoBackUpgrade", "MsgExpl4", "MsgStatus4", "MsgDetailButt4", "MsgUndetailButt4",
    "MsgQueryReboot", "MsgExpl3", "MsgStatus3a", "MsgStatus3b",
    NULL,
};

/* Options whose missing line is a documented default ("off", "none",
 * "black"): their absence is not reported. */
static const char *const MayBeMissing[] = {
    "DialogsFontFace", "DialogsFontSize", "TryOnFloppy", "Upgrade", "InstallLumo", "Uninstaller",
    "FileDateTime", "NeededRestartNT", "NeededRestart95", "NeededSpace", "RegistryNTSys",
    "RegistryFsd", "BackColor", NULL,
};

struct LengthLimit { const char *key; size_t most; };
static const LengthLimit Limits[] = {
    { "Title", 63 }, { "Banner", 63 }, { "BackColor", 7 }, { "Registry", 127 }, { "RegistryX", 127 },
    { "RegistryY", 127 }, { "RegistryNTSys", 127 }, { "RegistryFsd", 127 }, { "Upgrade", 129 },
    { "UninstallTitle", 127 },
};

static const char *const PathKeys[] = {
    "DirTarget", "Registry", "RegistryX", "RegistryY", "RegistryNTSys", "RegistryFsd", "Upgrade", NULL,
};

static int InList(const char *const *list, const char *key)
{
    for (; *list; list++)
        if (strcmp(*list, key) == 0)
            return 1;
    return 0;
}

/* Every key looked up, with the item keys spelled out. */
static std::vector<std::string> AllLookedUpKeys()
{
    std::vector<std::string> keys;
    for (const char *const *k = ScriptKeys; *k; k++) {
        if (strcmp(*k, "Item%02d") != 0) {
            keys.push_back(*k);
            continue;
        }
        for (int n = 1; n <= LAST_ITEM_NUMBER; n++) {
            char key[16];
            snprintf(key, sizeof key, "Item%02d", n);
            keys.push_back(key);
        }
    }
    return keys;
}

/* The first line that is key's own line, or -1. */
static long OwnLine(const std::string &text, const std::string &key)
{
    size_t at = 0;
    for (;;) {
        if (text.compare(at, key.size(), key) == 0 && IsOwnKeyLine(text, at, key.c_str()))
            return (long)at;
        size_t lf = text.find('\n', at);
        if (lf == std::string::npos)
            return -1;
        at = lf + 1;
    }
}

static std::string LineAt(const std::string &text, size_t at)
{
    size_t end = text.find_first_of("\r\n", at);
    return text.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

static void Add(std::vector<LintFinding> *out, int line, const std::string &key, const std::string &text)
{
    out->push_back(LintFinding{ line, key, text });
}

static void CheckShadows(const std::string &text, std::vector<LintFinding> *out)
{
    for (const std::string &key : AllLookedUpKeys()) {
        long at = FindKeyLine(text, key.c_str());
        if (at < 0 || IsOwnKeyLine(text, (size_t)at, key.c_str()))
            continue;
        int line = LineNumberAt(text, (size_t)at);
        std::string other = LineAt(text, (size_t)at);
        long own = OwnLine(text, key);
        std::string value = InstallerValue(text, key.c_str(), VALUE_WORK_SIZE);
        if (own >= 0)
            Add(out, line, key, "the lookup of " + key + " finds this line (\"" + other +
                "\") before its own line " + std::to_string(LineNumberAt(text, (size_t)own)) +
                " and reads \"" + value + "\": move the " + key + " line above this one");
        else
            Add(out, line, key, key + " has no line of its own, so its lookup finds this line (\"" +
                other + "\") and reads \"" + value + "\": add a " + key + " line above this one");
    }
}

/*
 * Missing keys make one finding that lists them all, in the order of
 * ScriptKeys, with the advice for DirTarget and the Registry keys, whose
 * "<Key>" text is used as a value rather than shown: a script that lacks
 * most texts then reads as one finding, not seventy.
 */
static void CheckMissing(const std::string &text, std::vector<LintFinding> *out)
{
    std::string missing, registry;
    int count = 0, dirTarget = 0;
    for (const char *const *k = ScriptKeys; *k; k++) {
        if (strcmp(*k, "Item%02d") == 0 || InList(MayBeMissing, *k) || FindKeyLine(text, *k) >= 0)
            continue;
        std::string key = *k;
        missing += (count++ ? ", " : "") + key;
        if (key == "DirTarget")
            dirTarget = 1;
        else if (key.compare(0, 8, "Registry") == 0)
            registry += (registry.empty() ? "\"" : "\", \"") + key + " =";
    }
    if (count) {
        std::string says = std::to_string(count) + (count == 1 ? " key the installer looks up is" :
                           " keys the installer looks up are") + " missing (it would show or use \"<Key>\" "
                           "in their place): " + missing;
        if (dirTarget)
            says += "; without DirTarget the default folder would end in \"<DirTarget>\": write "
                    "\"DirTarget =\" for no default folder and no directory page";
        if (!registry.empty())
            says += "; a missing Registry key gives \"<Key>\", which is not empty: write " + registry +
                    "\" for none";
        Add(out, 0, "missing keys", says);
    }
    int found;
    std::string face = RawValue(text, "DialogsFontFace", &found);
    if (found && !face.empty() && face[0] != '<' && strcasecmp(face.c_str(), "DEFAULT") != 0) {
        std::string size = RawValue(text, "DialogsFontSize", &found);
        char *end = NULL;
        if (!found || size.empty() || (strtol(size.c_str(), &end, 10), *end != 0))
            Add(out, found ? LineNumberAt(text, (size_t)FindKeyLine(text, "DialogsFontSize")) : 0,
                "DialogsFontSize", "DialogsFontFace names a face but DialogsFontSize is not a decimal number");
    }
}

/*
 * A plain text is shown as it stands, never formatted: a "%" needs no
 * doubling there, so "%%" shows two percent signs, and a placeholder shows
 * as its own characters.  A "%" that starts no placeholder ("100% done")
 * is fine.
 */
static void CheckPlainText(const char *key, int line, const std::string &value, std::vector<LintFinding> *out)
{
    std::string have;
    int doubled = 0;
    for (size_t i = 0; i < value.size(); i++) {
        if (value[i] != '%')
            continue;
        if (i + 1 < value.size() && value[i + 1] == '%') {
            doubled = 1;
            i++;
            continue;
        }
        size_t end = value.find_first_of("cdiuxXs", i + 1);
        char kinds[4];
        if (end != std::string::npos &&
            ReadPlaceholders(value.substr(i, end + 1 - i).c_str(), kinds, sizeof kinds))
            have += kinds;
    }
    if (!have.empty())
        Add(out, line, key, std::string(key) + " is shown as it stands, with no arguments, but holds "
            "placeholders \"" + have + "\" that would show as written: reword it without them");
    if (doubled)
        Add(out, line, key, std::string(key) + " is shown as it stands, so \"%%\" shows two percent signs: "
            "write one \"%\"");
}

static void CheckPlaceholders(const std::string &text, std::vector<LintFinding> *out)
{
    for (const char *const *k = ScriptKeys; *k; k++) {
        long at = FindKeyLine(text, *k);
        if (at < 0 || strcmp(*k, "Item%02d") == 0 || strcmp(*k, "Title") == 0)
            continue;
        int line = LineNumberAt(text, (size_t)at);
        std::string value = InstallerValue(text, *k, VALUE_WORK_SIZE);
        const char *args = ScriptTextArguments(*k);
        int details = strncmp(*k, "MsgDetail4", 10) == 0;
        int plainOption = !*args && (k - ScriptKeys) < 22;
        if (plainOption)
            continue;   /* options are never formatted */
        if (!*args) {
            CheckPlainText(*k, line, value, out);
            continue;
        }
        char kinds[64];
        std::string want = args;
        if (!ReadPlaceholders(value.c_str(), kinds, sizeof kinds)) {
            Add(out, line, *k, std::string(*k) + " has a placeholder wsprintfA cannot take (write \"%%\" for a percent sign)");
            continue;
        }
        std::string have = kinds;
        int fits = have == want || (details && have == "s");
        if (!fits)
            Add(out, line, *k, std::string(*k) + " takes the arguments \"" + want +
                "\" ('s' a text, 'd' a number or %c) in this order, but its placeholders are \"" + have + "\"");
    }
}

/* Lines of looked-up keys whose value a ";" probably cuts. */
static void CheckSemicolons(const std::string &text, std::vector<LintFinding> *out)
{
    for (const std::string &key : AllLookedUpKeys()) {
        long at = OwnLine(text, key);
        if (at < 0 || FindKeyLine(text, key.c_str()) != at)
            continue;
        std::string line = LineAt(text, (size_t)at);
        size_t p = key.size();
        while (p < line.size() && (line[p] == ' ' || line[p] == '\t' || line[p] == '='))
            p++;
        size_t semi = line.find(';', p);
        if (semi == std::string::npos || semi == p)
            continue;
        char before = line[semi - 1];
        size_t after = line.find_first_not_of(" \t", semi + 1);
        if (before != ' ' && before != '\t' && after != std::string::npos)
            Add(out, LineNumberAt(text, (size_t)at), key, "the \";\" cuts the value of " + key +
                " after \"" + line.substr(p, semi - p) + "\": a value cannot hold \";\"; "
                "reword it, or write a comment as \" ; comment\"");
    }
}

/* Only CR ends a value: a looked-up line that ends in a lone LF runs on
 * into the next line. */
static void CheckLoneLineFeeds(const std::string &text, std::vector<LintFinding> *out)
{
    for (const std::string &key : AllLookedUpKeys()) {
        long at = FindKeyLine(text, key.c_str());
        if (at < 0)
            continue;
        size_t end = text.find_first_of("\r\n", (size_t)at);
        if (end != std::string::npos && text[end] == '\n')
            Add(out, LineNumberAt(text, (size_t)at), key, "the line of " + key + " ends in a lone LF, so its "
                "value runs on into the next line: save the script with CR LF line ends");
    }
}

/* Item lines are looked up as "Item%02d" for the numbers 1 to 100: a line
 * "Item1", "Item00" or "Item101" is never read, and its item is silently
 * left out of the package. */
static void CheckItemNumbers(const std::string &text, std::vector<LintFinding> *out)
{
    for (size_t at = 0; at < text.size();) {
        size_t digits = at + 4;
        size_t end = digits;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9')
            end++;
        if (text.compare(at, 4, "Item") == 0 && end > digits) {
            std::string number = text.substr(digits, end - digits);
            long n = number.size() > 4 ? 0 : std::stol(number);
            if (number.size() == 1 || n < 1 || n > LAST_ITEM_NUMBER)
                Add(out, LineNumberAt(text, at), "Item" + number, "Item" + number + " is never read: item "
                    "lines are numbered 01 to 100 with at least two digits (Item01, Item02, ...)");
        }
        size_t lf = text.find('\n', at);
        if (lf == std::string::npos)
            break;
        at = lf + 1;
    }
}

static void CheckLengths(const std::string &text, std::vector<LintFinding> *out)
{
    for (const LengthLimit &l : Limits) {
        long at = FindKeyLine(text, l.key);
        if (at < 0)
            continue;
        std::string value = InstallerValue(text, l.key, VALUE_WORK_SIZE);
        if (value.size() > l.most)
            Add(out, LineNumberAt(text, (size_t)at), l.key, std::string(l.key) + " is " +
                std::to_string(value.size()) + " characters long after expansion; the installer keeps " +
                std::to_string(l.most) + " and cuts the rest");
    }
}

static int HasEscape(const std::string &raw)
{
    for (size_t i = 0; i + 1 < raw.size(); i++) {
        if (raw[i] != '\\')
            continue;
        if (raw[i + 1] == 'b' || raw[i + 1] == 'n')
            return 1;
        i++;   /* any other pair stays as it is */
    }
    return 0;
}

static void CheckPathEscapes(const std::string &text, const std::vector<ScriptItem> &items,
                             std::vector<LintFinding> *out)
{
    const char *why = "holds \"\\b\" or \"\\n\", which the lookup turns into the Title or a line break: "
                      "rename that folder or file so no backslash stands before a \"b\" or \"n\"";
    for (const char *const *k = PathKeys; *k; k++) {
        int found;
        std::string raw = RawValue(text, *k, &found);
        if (found && HasEscape(raw))
            Add(out, LineNumberAt(text, (size_t)FindKeyLine(text, *k)), *k, std::string(*k) + " " + why);
    }
    for (const ScriptItem &item : items) {
        std::string fields = item.raw;
        size_t src = fields.find("src=");
        if (src != std::string::npos)
            fields.erase(src);   /* the tool's own field is read literally */
        if (HasEscape(fields))
            Add(out, item.line, item.key, item.key + " " + why);
    }
}

static void CheckFileDateTime(const std::string &text, std::vector<LintFinding> *out)
{
    long at = FindKeyLine(text, "FileDateTime");
    if (at < 0)
        return;
    std::string value = InstallerValue(text, "FileDateTime", VALUE_WORK_SIZE);
    if (value[0] == '<' || strcasecmp(value.c_str(), "DEFAULT") == 0)
        return;
    int y, mo, d, h, mi, s;
    int ok = sscanf(value.c_str(), "%d/%d/%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s) == 6 &&
             y >= 1980 && y <= 2100 && mo >= 1 && mo <= 12 && d >= 1 && d <= 31 && h >= 0 && h <= 23 &&
             mi >= 0 && mi <= 59 && s >= 0 && s <= 59;
    if (!ok)
        Add(out, LineNumberAt(text, (size_t)at), "FileDateTime", "FileDateTime \"" + value +
            "\" is not DEFAULT and not a time \"year/month/day hour:minute:second\" (year 1980 to 2100)");
}

static void CheckItems(const std::string &text, const std::vector<ScriptItem> &items,
                       std::vector<LintFinding> *out)
{
    int count = 0;
    for (const ScriptItem &item : items) {
        count++;
        if (count == MAX_ITEMS + 1)
            Add(out, item.line, item.key, item.key + " is item line 65: the installer's table holds 64 "
                "and rejects the package; merge or drop item lines");
        if (!item.accepted)
            Add(out, item.line, item.key, "setup loading rejects " + item.key + " \"" + item.value +
                "\": it must be K|path (second character \"|\"), a path of at most 125 characters, and a "
                "shortcut P|link, K|target with a \",\" right after the first field");
    }
    for (const ItemPathFault &f : CheckItemPaths(text, items))
        Add(out, items[f.index].line, items[f.index].key, f.text);
    for (const KeyNameFault &f : CheckScriptKeyNames(text))
        Add(out, f.line, f.key, f.text);
    int ms = FindLogMarkerLine(text);
    if (ms)
        Add(out, ms, "MS", "a line \"MS\" would be taken for the start of the installation log; remove it");
    int cr = FindLoneCarriageReturnLine(text);
    if (cr)
        Add(out, cr, "CR", "a CR without an LF ends this line, and the lookup starts a line only after an "
            "LF, so the text behind it up to the next LF is never read: save the script with CR LF line ends");
}

std::vector<LintFinding> LintScript(const std::string &text)
{
    std::vector<LintFinding> out;
    std::vector<ScriptItem> items = ReadScriptItems(text);
    CheckShadows(text, &out);
    CheckMissing(text, &out);
    CheckPlaceholders(text, &out);
    CheckSemicolons(text, &out);
    CheckLengths(text, &out);
    CheckLoneLineFeeds(text, &out);
    CheckItemNumbers(text, &out);
    CheckPathEscapes(text, items, &out);
    CheckFileDateTime(text, &out);
    CheckItems(text, items, &out);
    std::stable_sort(out.begin(), out.end(),
                     [](const LintFinding &a, const LintFinding &b) { return a.line < b.line; });
    return out;
}
