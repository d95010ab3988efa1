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

#include <ctype.h>
#include <stdlib.h>

#include <algorithm>

#include "package/items.h"
#include "package/name_rules.h"
#include "package/placeholders.h"
#include "package/script.h"
#include "package/setup_options.h"
#include "supack/product_face.h"
#include "supack/script_checks.h"
#include "supack/script_encoding.h"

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

static void Add(std::vector<LintFinding> *out, int line, const std::string &key, const std::string &text,
                int level = FindingWarning)
{
    out->push_back(LintFinding{ line, key, text, level });
}

const char *FindingLevelName(int level)
{
    return level == FindingError ? "error" : level == FindingNote ? "note" : "warning";
}

/* Keys whose value decides what is installed where, or whether: a line of
 * theirs read wrong installs wrong, so it is an error, where a text read
 * wrong only shows wrong. */
static const char *const InstallKeys[] = {
    "Title", "DirTarget", "Registry", "RegistryX", "RegistryY", "RegistryNTSys", "RegistryFsd", "Upgrade",
    "Uninstaller", "InstallLumo", NULL,
};

static int IsInstallKey(const std::string &key)
{
    return key.compare(0, 4, "Item") == 0 || InList(InstallKeys, key.c_str());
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
        /* A line of its own that is never read is an error for a key
         * that decides what is installed; a key with no line at all is
         * warned about, as a missing key is. */
        int level = IsInstallKey(key) ? FindingError : FindingWarning;
        if (own >= 0)
            Add(out, line, key, "the lookup of " + key + " finds this line (\"" + other +
                "\") before its own line " + std::to_string(LineNumberAt(text, (size_t)own)) +
                " and reads \"" + value + "\": move the " + key + " line above this one", level);
        else
            Add(out, line, key, key + " has no line of its own, so its lookup finds this line (\"" +
                other + "\") and reads \"" + value + "\": add a " + key + " line above this one");
    }
}

static size_t KeyDistance(const std::string &a, const std::string &b);
static std::string LeadingWord(const std::string &line);

/* " (line N has \"word\")" for the first line whose word is key in another
 * case or one or two edits from it, so that the missing-keys finding
 * points at the line meant; "" when there is none. */
static std::string LineMeantFor(const std::string &text, const std::string &key)
{
    for (size_t at = 0; at < text.size();) {
        std::string word = LeadingWord(LineAt(text, at));
        size_t d = word.empty() || !isalpha((unsigned char)word[0]) ? 99 : KeyDistance(word, key);
        if (word != key && (strcasecmp(word.c_str(), key.c_str()) == 0 || (d <= 2 && d <= word.size() / 4)))
            return " (line " + std::to_string(LineNumberAt(text, at)) + " has \"" + word + "\")";
        size_t lf = text.find('\n', at);
        if (lf == std::string::npos)
            break;
        at = lf + 1;
    }
    return "";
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
        missing += (count++ ? ", " : "") + key + LineMeantFor(text, key);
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
            Add(out, line, *k, std::string(*k) + " has a placeholder wsprintfA cannot take (write \"%%\" for a "
                "percent sign)", FindingError);
            continue;
        }
        std::string have = kinds;
        int fits = have == want || (details && have == "s");
        /* wsprintfA reads a number passed for "%s" as an address: the
         * installer would crash when it shows the text. */
        if (!fits)
            Add(out, line, *k, std::string(*k) + " takes the arguments \"" + want +
                "\" ('s' a text, 'd' a number or %c) in this order, but its placeholders are \"" + have + "\"",
                FindingError);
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

static void CheckLengths(const std::string &text, std::vector<LintFinding> *out)
{
    for (const LengthLimit &l : Limits) {
        long at = FindKeyLine(text, l.key);
        if (at < 0)
            continue;
        std::string value = InstallerValue(text, l.key, VALUE_WORK_SIZE);
        /* A cut registry name or upgrade file names another key or file. */
        int level = strncmp(l.key, "Registry", 8) == 0 || strcmp(l.key, "Upgrade") == 0 ? FindingError
                                                                                       : FindingWarning;
        if (value.size() > l.most)
            Add(out, LineNumberAt(text, (size_t)at), l.key, std::string(l.key) + " is " +
                std::to_string(value.size()) + " characters long after expansion; the installer keeps " +
                std::to_string(l.most) + " and cuts the rest", level);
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
            Add(out, LineNumberAt(text, (size_t)FindKeyLine(text, *k)), *k, std::string(*k) + " " + why,
                FindingError);
    }
    for (const ScriptItem &item : items) {
        std::string fields = item.raw;
        size_t src = fields.find("src=");
        if (src != std::string::npos)
            fields.erase(src);   /* the tool's own field is read literally */
        if (HasEscape(fields))
            Add(out, item.line, item.key, item.key + " " + why, FindingError);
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
            Add(out, item.line, item.key, "more than 64 item lines: " + item.key + " is the 65th, and the "
                "installer's table holds 64 and would reject the package: merge or drop item lines", FindingError);
        if (!item.accepted)
            Add(out, item.line, item.key, "\"" + item.value + "\": setup loading would reject this line; write "
                "K|path (a kind letter, \"|\", a path of at most 125 characters), and for a shortcut P|link.lnk, "
                "K|target with the \",\" right after the first field", FindingError);
    }
    for (const ItemPathFault &f : CheckItemPaths(text, items))
        Add(out, items[f.index].line, items[f.index].key, f.text, FindingError);
    for (const KeyNameFault &f : CheckScriptKeyNames(text))
        Add(out, f.line, f.key, f.text, FindingError);
    int ms = FindLogMarkerLine(text);
    if (ms)
        Add(out, ms, "MS", "the line \"MS\" would be taken for the start of the installation log and hide "
            "it from the uninstaller: remove or reword that line", FindingError);
    int cr = FindLoneCarriageReturnLine(text);
    if (cr)
        Add(out, cr, "CR", "a CR without an LF ends this line, and the installer starts a line only after an "
            "LF, so the text behind it is never read (a script saved with CR line ends has one line): save the "
            "script with CR LF line ends", FindingError);
}

/* Edit distance of a and b without regard to case, a swap of two
 * neighbours counting as one edit. */
static size_t KeyDistance(const std::string &a, const std::string &b)
{
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); i++)
        d[i][0] = i;
    for (size_t j = 0; j <= b.size(); j++)
        d[0][j] = j;
    for (size_t i = 1; i <= a.size(); i++) {
        for (size_t j = 1; j <= b.size(); j++) {
            size_t cost = tolower((unsigned char)a[i - 1]) != tolower((unsigned char)b[j - 1]);
            d[i][j] = std::min({ d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost });
            if (i > 1 && j > 1 && tolower((unsigned char)a[i - 1]) == tolower((unsigned char)b[j - 2]) &&
                tolower((unsigned char)a[i - 2]) == tolower((unsigned char)b[j - 1]))
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[a.size()][b.size()];
}

/* The word a line begins with: up to a blank, tab, "=", ";", CR or LF. */
static std::string LeadingWord(const std::string &line)
{
    return line.substr(0, line.find_first_of(" \t=;\r\n"));
}

/*
 * Lines that look like a key's line but that no lookup reads: "Item"
 * forms that are not "Item%02d" of 1 to 100 ("Item1", "Item 9",
 * "Item001"), a key in another case ("dirtarget"), and a word one or two
 * edits from a key ("MsgQueryCancl"), which is named with that key.  Other
 * words are left alone: a script may carry lines for other tools.  A line
 * that a shorter key's lookup finds is the shadow check's.
 */
static void CheckKeyNames(const std::string &text, std::vector<LintFinding> *out)
{
    std::vector<std::string> keys = AllLookedUpKeys();
    for (const char *const *k = ProductFaceKeys; *k; k++)   /* read by build, for the package's face */
        keys.push_back(*k);
    for (size_t at = 0; at < text.size();) {
        std::string line = LineAt(text, at);
        std::string word = LeadingWord(line);
        int number = LineNumberAt(text, at);
        int known = 0, shadowing = 0;
        for (const std::string &key : keys) {
            known |= word == key;
            shadowing |= word.compare(0, key.size(), key) == 0 && FindKeyLine(text, key.c_str()) == (long)at;
        }
        int letters = !word.empty() && isalpha((unsigned char)word[0]);
        size_t digits = line.find_first_not_of(" \t", 4);
        if (known || !letters) {
            /* a key's own line, or no key at all */
        } else if (line.compare(0, 4, "Item") == 0 && digits != std::string::npos && isdigit((unsigned char)line[digits])) {
            std::string typed = line.substr(0, line.find_first_not_of("0123456789", digits));
            long n = strtol(typed.c_str() + digits, NULL, 10);
            char want[16];
            snprintf(want, sizeof want, "Item%02ld", n >= 1 && n <= LAST_ITEM_NUMBER ? n : 1L);
            Add(out, number, typed, "\"" + typed + "\" is never read, so its item is left out: item lines are "
                "numbered 01 to 100 with at least two digits and nothing between \"Item\" and the number"
                " (write " + (n >= 1 && n <= LAST_ITEM_NUMBER ? std::string(want) : std::string("Item01 ... Item100")) +
                ")", FindingError);
        } else if (!shadowing) {
            std::string same, near;
            size_t best = 3;
            for (const std::string &key : keys) {
                if (strcasecmp(key.c_str(), word.c_str()) == 0)
                    same = key;
                size_t d = KeyDistance(word, key);
                if (d < best && d <= word.size() / 4) {
                    best = d;
                    near = key;
                }
            }
            if (!same.empty())
                Add(out, number, word, "keys are case-sensitive, so \"" + word + "\" is never read: it differs from "
                    "the key " + same + " only in case; write " + same, IsInstallKey(same) ? FindingError : FindingWarning);
            else if (!near.empty())
                Add(out, number, word, "\"" + word + "\" is not a key the installer looks up, so this line is never "
                    "read: did you mean " + near + "?", IsInstallKey(near) ? FindingError : FindingWarning);
        }
        size_t lf = text.find('\n', at);
        if (lf == std::string::npos)
            break;
        at = lf + 1;
    }
}

/* A second own line of a key is never read: the first line wins.  For an
 * item number that drops one item, an error; for an option it may be
 * meant (a line put in front to override a shared script), a warning. */
static void CheckRepeatedKeys(const std::string &text, std::vector<LintFinding> *out)
{
    for (const std::string &key : AllLookedUpKeys()) {
        long first = OwnLine(text, key);
        if (first < 0)
            continue;
        size_t at = text.find('\n', (size_t)first);
        while (at != std::string::npos) {
            at++;
            if (text.compare(at, key.size(), key) == 0 && IsOwnKeyLine(text, at, key.c_str())) {
                int item = key.compare(0, 4, "Item") == 0;
                Add(out, LineNumberAt(text, at), key, key + " has a line already (line " +
                    std::to_string(LineNumberAt(text, (size_t)first)) + "), and the installer reads only the "
                    "first, so this line is never read" + (item ? std::string(" and its item is left out: give it "
                    "a number no other item line has") : std::string(": remove one of the two")),
                    item ? FindingError : FindingWarning);
            }
            at = text.find('\n', at);
        }
    }
}

static int StartsWithNoCase(const std::string &s, const char *prefix)
{
    return strncasecmp(s.c_str(), prefix, strlen(prefix)) == 0;
}

/* The line of key's lookup, 0 when it has none. */
static int KeyLine(const std::string &text, const char *key)
{
    long at = FindKeyLine(text, key);
    return at < 0 ? 0 : LineNumberAt(text, (size_t)at);
}

/* "Registry" is a subkey of HKEY_CURRENT_USER\Software and "RegistryX",
 * "RegistryY" keys under HKEY_CLASSES_ROOT: a value that names its root
 * key (or "Software" again) is nested below it. */
static void CheckRegistryRoots(const std::string &text, std::vector<LintFinding> *out)
{
    struct Root { const char *key; const char *below; const char *const prefixes[6]; };
    static const Root roots[] = {
        { "Registry", "HKEY_CURRENT_USER\\Software", { "HKEY_CURRENT_USER\\Software\\", "HKCU\\Software\\",
          "HKEY_CURRENT_USER\\", "HKCU\\", "Software\\", NULL } },
        { "RegistryX", "HKEY_CLASSES_ROOT", { "HKEY_CLASSES_ROOT\\", "HKCR\\", NULL } },
        { "RegistryY", "HKEY_CLASSES_ROOT", { "HKEY_CLASSES_ROOT\\", "HKCR\\", NULL } },
    };
    for (const Root &r : roots) {
        if (FindKeyLine(text, r.key) < 0)
            continue;
        std::string value = InstallerValue(text, r.key, FOLDER_TEXT_SIZE);
        std::string rest;
        for (const char *const *p = r.prefixes; *p && rest.empty(); p++)
            if (StartsWithNoCase(value, *p))
                rest = value.substr(strlen(*p));
        if (rest.empty() && StartsWithNoCase(value, "HKEY_"))
            rest = "...";
        if (!rest.empty())
            Add(out, KeyLine(text, r.key), r.key, std::string(r.key) + " names a key below " + r.below +
                ", so \"" + value + "\" would be made as " + r.below + "\\" + value + ": write the part below it (\"" +
                rest + "\")", FindingError);
    }
}

/* "NeededSpace" is read as a plain decimal number of bytes: "200 KB" is
 * read as 200, and a value with no number at all means no check. */
static void CheckNeededSpace(const std::string &text, std::vector<LintFinding> *out)
{
    if (FindKeyLine(text, "NeededSpace") < 0)
        return;
    std::string value = InstallerValue(text, "NeededSpace", VALUE_WORK_SIZE);
    size_t end = value.find_first_not_of("0123456789");
    if (value.empty() || end == std::string::npos)
        return;
    std::string unit = value.substr(value.find_first_not_of(' ', end) == std::string::npos ? end :
                                    value.find_first_not_of(' ', end));
    unsigned long long n = end ? strtoull(value.c_str(), NULL, 10) : 0;
    unsigned long long factor = StartsWithNoCase(unit, "K") ? 1024ull : StartsWithNoCase(unit, "M") ? 1048576ull :
                                StartsWithNoCase(unit, "G") ? 1073741824ull : 0;
    std::string says = "NeededSpace \"" + value + "\" is read as " + (end ? std::to_string(n) + " bytes" :
                       std::string("no number, so no space check is made")) + ": write a plain number of bytes";
    if (end && factor)
        says += " (" + std::to_string(n * factor) + " for " + value + ")";
    Add(out, KeyLine(text, "NeededSpace"), "NeededSpace", says + ", or 0 for no check", FindingError);
}

/* The driver options name the driver without its extension: the installer
 * adds ".sys" (System32\drivers\NAME.sys) and the VxD's key is its name. */
static void CheckDriverNames(const std::string &text, std::vector<LintFinding> *out)
{
    static const struct { const char *key; const char *ext; } drivers[] = {
        { "RegistryNTSys", ".sys" }, { "RegistryFsd", ".vxd" },
    };
    for (const auto &d : drivers) {
        if (FindKeyLine(text, d.key) < 0)
            continue;
        std::string value = InstallerValue(text, d.key, FOLDER_TEXT_SIZE);
        size_t n = strlen(d.ext);
        if (value.size() > n && strcasecmp(value.c_str() + value.size() - n, d.ext) == 0)
            Add(out, KeyLine(text, d.key), d.key, std::string(d.key) + " \"" + value + "\" names the driver with its "
                "extension, which the installer adds itself (the service would look for " + value + d.ext +
                "): write " + value.substr(0, value.size() - n), FindingError);
    }
}

/* "BackColor" is compared case-sensitively: "blue" gives black. */
static void CheckBackColor(const std::string &text, std::vector<LintFinding> *out)
{
    if (FindKeyLine(text, "BackColor") < 0)
        return;
    std::string value = InstallerValue(text, "BackColor", 8);
    if (!value.empty() && strchr("rgbcmyn", value[0]))
        Add(out, KeyLine(text, "BackColor"), "BackColor", "BackColor is compared by its first character in upper "
            "case only, so \"" + value + "\" gives " + (value[0] == 'n' ? "a black full-screen banner" : "black") +
            ": write " + std::string(1, (char)toupper((unsigned char)value[0])) + value.substr(1));
}

/* A shortcut is saved under the name given; without ".lnk" the shell does
 * not take the file for a shortcut. */
static void CheckShortcutNames(const std::vector<ScriptItem> &items, std::vector<LintFinding> *out)
{
    for (const ScriptItem &item : items) {
        std::string spec = item.entry.pathSpec;
        if (!item.shortcut || (spec.size() > 4 && strcasecmp(spec.c_str() + spec.size() - 4, ".lnk") == 0))
            continue;
        Add(out, item.line, item.key, "the shortcut \"" + spec + "\" does not end in \".lnk\", so Windows would not "
            "take the file for a shortcut: write " + spec + ".lnk", FindingError);
    }
}

/* What the shared destination rules add to the item checks: a path that
 * climbs out of its base folder (src= says only where supack finds the
 * file, not where it goes), a tab that cuts a path short, and a
 * "DirTarget" that is no folder below Program Files. */
static void CheckClimbsAndTabs(const std::string &text, const std::vector<ScriptItem> &items,
                               std::vector<LintFinding> *out)
{
    for (const ScriptItem &item : items) {
        long tab = TabInsideFirstField(item.value.c_str());
        if (tab >= 0)
            Add(out, item.line, item.key, "a tab ends the path of " + item.key + ", so it installs \"" +
                item.value.substr(0, (size_t)tab) + "\" and drops \"" + item.value.substr((size_t)tab + 1) +
                "\": write blanks, or no tab, in the path", FindingError);
        if (!item.accepted || !KindBaseFolder(item.entry.pathSpec[0]))
            continue;
        const char *rest = item.entry.pathSpec + 2;
        if (ClimbsAboveStart(rest))
            Add(out, item.line, item.key, "its destination \"" + std::string(item.entry.pathSpec) + "\" climbs "
                "with \"..\" out of its base folder, so the file would land outside the product's folders" +
                (SourceOverride(item.raw).empty() ? "" : " (src= names only where supack finds it)") +
                ": name a place inside the folder", FindingError);
    }
    if (FindKeyLine(text, "DirTarget") < 0)
        return;
    std::string value = InstallerValue(text, "DirTarget", FOLDER_TEXT_SIZE);
    static const char *const why[] = {
        "", "holds a drive (\":\"), but it is appended to the Program Files folder, which would give no folder",
        "begins with a backslash, but it is appended to the Program Files folder (which ends in one)",
        "climbs with \"..\" out of the Program Files folder",
    };
    int code = CheckDirTarget(value.c_str());
    if (code != DirTargetSound)
        Add(out, KeyLine(text, "DirTarget"), "DirTarget", "DirTarget \"" + value + "\" " + why[code] +
            ": write the folder below Program Files, such as \"My Company\\My Product\"", FindingError);
}

/* Where the upgrade file is looked for: the folder of the first file the
 * installed copy logged as an F record (kinds other than C, S, Q and P),
 * as a destination key; "" when no item makes an F record. */
static std::string UpgradeFolder(const std::vector<ScriptItem> &items, const ScriptItem **first)
{
    for (const ScriptItem &item : items) {
        char kind = item.entry.pathSpec[0];
        if (!item.accepted || item.shortcut || strchr("CSQ", kind))
            continue;
        *first = &item;
        std::string spec = item.entry.pathSpec;
        return spec.substr(0, spec.find_last_of('\\') == std::string::npos || spec.find_last_of('\\') < 2 ? 2 :
                           spec.find_last_of('\\') + 1);
    }
    return "";
}

/*
 * "Upgrade": "Y" (or "y") and a separator, then the name of a file of the
 * installed copy, looked for in the folder of its first F-record file and
 * then as the end of any F-record file's path; "A"
 * (or "a") the same, for a package that upgrades an installed copy and
 * installs fresh where there is none.  A form whose name the installer
 * cannot find ends every run with the refusal "MsgNotInstalled".
 */
static void CheckUpgrade(const std::string &text, const std::vector<ScriptItem> &items, std::vector<LintFinding> *out)
{
    if (FindKeyLine(text, "Upgrade") < 0)
        return;
    int line = KeyLine(text, "Upgrade");
    std::string value = InstallerValue(text, "Upgrade", VALUE_WORK_SIZE);
    if (value.empty() || !strchr("YyAa", value[0]))
        return;
    std::string name = value.size() > 2 ? value.substr(2) : "";
    const char *form = "write \"Y,NAME\" or \"A,NAME\" with NAME a file an item installs";
    std::string says;
    if (value.size() > 1 && isalnum((unsigned char)value[1]))
        says = "Upgrade \"" + value + "\" is read as on with the file name \"" + name + "\" (the second character "
               "only separates)";
    else if (name.empty())
        says = "Upgrade \"" + value + "\" is on but names no file of the installed copy";
    else if (name[0] == ' ' || name[0] == '\t')
        says = "Upgrade \"" + value + "\" names the file \"" + name + "\", blank first (the name begins right after "
               "the second character)";
    if (!says.empty()) {
        Add(out, line, "Upgrade", says + ", so no installed copy is ever found: " + form, FindingError);
        return;
    }
    const ScriptItem *first = NULL;
    std::string folder = UpgradeFolder(items, &first);
    std::string want;
    if (first) {
        InstallItem probe{};
        snprintf(probe.pathSpec, sizeof probe.pathSpec, "%s%s", folder.c_str(), name.c_str());
        std::string folded = WindowsFoldedPath(std::string(probe.pathSpec).substr(2));
        for (const ScriptItem &item : items) {
            char base = item.entry.pathSpec[0];
            if (item.accepted && !item.shortcut && toupper((unsigned char)base) == toupper((unsigned char)probe.pathSpec[0]) &&
                WindowsFoldedPath(item.entry.pathSpec + 2) == folded)
                return;
        }
    }
    /* Nor when a file of an F record ends in a backslash and the name (its
     * own folders included): the installer finds the file through that
     * record (FileRecordNaming). */
    std::string tail = WindowsFoldedPath(name);
    for (const ScriptItem &item : items) {
        std::string path = WindowsFoldedPath(item.entry.pathSpec + 2);
        if (item.accepted && !item.shortcut && !strchr("CSQ", item.entry.pathSpec[0]) && !tail.empty() &&
            (path == tail || (path.size() > tail.size() && path.compare(path.size() - tail.size(), tail.size(), tail) == 0 &&
                              path[path.size() - tail.size() - 1] == '/')))
            return;
    }
    std::string where = first ? " in the folder of " + first->key + " (\"" + folder + "\") or at the end of its path, "
                                "where the installer looks for it" : ": the installer looks for it beside the first file of kind T, W or a lower-"
                                "case letter, and this script installs none";
    Add(out, line, "Upgrade", "Upgrade names \"" + name + "\", which no item installs" + where + ", so no installed copy "
        "is ever found: " + form, FindingError);
}

/* MsgCopying3 is left out: it is formatted with each file's name and
 * folder.  A test compares the sizes with resources/setup.rc. */
const PageTextRoom PageTextRooms[] = {
    { "MsgInit", "IDD_STARTUP_NOTICE", "IDC_NOTICE_TEXT", 203, 16, 0 },
    { "MsgExpl1", "IDD_WELCOME_PAGE", "IDC_EXPLANATION", 185, 96, 0 },
    { "MsgStatus1a", "IDD_WELCOME_PAGE", "IDC_STATUS_TEXT", 160, 16, 0 },
    { "MsgStatus1b", "IDD_WELCOME_PAGE", "IDC_STATUS_TEXT", 160, 16, 0 },
    { "MsgExpl2a", "IDD_DIRECTORY_PAGE", "IDC_EXPLANATION", 185, 26, 0 },
    { "MsgGetDir2", "IDD_DIRECTORY_PAGE", "IDC_FOLDER_LABEL", 183, 9, 0 },
    { "MsgDefDirButt", "IDD_DIRECTORY_PAGE", "IDC_DEFAULT_BUTTON", 91, 14, 1 },
    { "MsgBrowseButt", "IDD_DIRECTORY_PAGE", "IDC_BROWSE_BUTTON", 50, 14, 1 },
    { "MsgStatus2a", "IDD_DIRECTORY_PAGE", "IDC_STATUS_TEXT", 160, 16, 0 },
    { "MsgStatus2b", "IDD_DIRECTORY_PAGE", "IDC_STATUS_TEXT", 160, 16, 0 },
    { "MsgExpl3", "IDD_COPY_PAGE", "IDC_EXPLANATION", 185, 24, 0 },
    { "MsgStatus3a", "IDD_COPY_PAGE", "IDC_STATUS_TEXT", 160, 16, 0 },
    { "MsgStatus3b", "IDD_COPY_PAGE", "IDC_STATUS_TEXT", 160, 16, 0 },
    { "MsgExpl4", "IDD_FINISH_PAGE", "IDC_EXPLANATION", 185, 75, 0 },
    { "MsgStatus4", "IDD_FINISH_PAGE", "IDC_STATUS_TEXT", 160, 16, 0 },
    { "MsgDetailButt4", "IDD_FINISH_PAGE", "IDC_DETAILS_BUTTON", 84, 14, 1 },
    { "MsgUndetailButt4", "IDD_FINISH_PAGE", "IDC_DETAILS_BUTTON", 84, 14, 1 },
    { NULL, NULL, NULL, 0, 0, 0 },
};

/*
 * Format notes: the templates' font is MS Sans Serif 8, whose dialog base
 * units are 6 by 13 pixels at 96 dots per inch (a dialog unit is a
 * quarter of 6 pixels across and an eighth of 13 down) and whose average
 * character is 5 pixels wide in a 13-pixel cell.  A DialogsFont changes the
 * text, not the controls: its cell is its height in pixels when
 * "DialogsFontSize" is positive, and the height plus the usual 2/11 of
 * leading when it is negative (a character height); characters are taken
 * to keep the 5:13 proportion of width to cell.
 */
#define TEMPLATE_CELL_PIXELS 13
#define TEMPLATE_CHAR_PIXELS 5

/* The text cell of the pages' font, in pixels. */
static int PageFontCell(const std::string &text)
{
    std::string face = InstallerValue(text, "DialogsFontFace", 64);
    int height;
    if (IsDefaultValue(face.c_str()))
        return TEMPLATE_CELL_PIXELS;
    if (!ReadDialogsFontHeight(InstallerValue(text, "DialogsFontSize", 64).c_str(), &height))
        height = -11;   /* 8 points at 96 dots per inch, as loading chooses */
    if (height == 0)
        return TEMPLATE_CELL_PIXELS;
    return height > 0 ? height : (-height * 13 + 10) / 11;
}

/* Lines the text takes when wrapped at words in lines of perLine
 * characters; its line breaks (CR LF) start new lines. */
static int WrappedLines(const std::string &value, int perLine)
{
    int lines = 0;
    size_t at = 0;
    for (;;) {
        size_t end = value.find("\r\n", at);
        std::string para = value.substr(at, end == std::string::npos ? std::string::npos : end - at);
        int used = 0, paraLines = 1;
        size_t w = 0;
        while (w < para.size()) {
            size_t stop = para.find(' ', w);
            int len = (int)((stop == std::string::npos ? para.size() : stop) - w);
            if (used && used + 1 + len > perLine) {
                paraLines++;
                used = 0;
            }
            if (len > perLine) {   /* a word longer than the line takes lines of its own */
                paraLines += (len - 1) / perLine;
                len = (len - 1) % perLine + 1;
            }
            used += (used ? 1 : 0) + len;
            w = stop == std::string::npos ? para.size() : stop + 1;
        }
        lines += paraLines;
        if (end == std::string::npos)
            return lines;
        at = end + 2;
    }
}

/* Page texts longer than their control shows at the script's font, and a
 * DialogsFont smaller than the templates' own text. */
static void CheckPageTexts(const std::string &text, std::vector<LintFinding> *out)
{
    int cell = PageFontCell(text);
    if (cell < TEMPLATE_CELL_PIXELS - 2)
        Add(out, KeyLine(text, "DialogsFontSize"), "DialogsFontSize", "DialogsFontSize is a height in pixels (the "
            "text cell when positive, the character height when negative), so \"" +
            InstallerValue(text, "DialogsFontSize", 64) + "\" gives text smaller than the pages' own 13-pixel "
            "8-point text, hard to read: write 13 (or -11, 8 points at 96 dots per inch)");
    double charPixels = (double)TEMPLATE_CHAR_PIXELS * cell / TEMPLATE_CELL_PIXELS;
    for (const PageTextRoom *p = PageTextRooms; p->key; p++) {
        const PageTextRoom &r = *p;
        if (FindKeyLine(text, r.key) < 0)
            continue;
        std::string value = InstallerValue(text, r.key, MESSAGE_TEXT_SIZE);
        int width = (r.button ? r.width - 8 : r.width) * 6 / 4;
        int perLine = (int)(width / charPixels);
        int rows = r.height * TEMPLATE_CELL_PIXELS / 8 / cell;
        perLine = perLine < 1 ? 1 : perLine;
        rows = r.button || rows < 1 ? 1 : rows;
        int need = r.button ? (value.find("\r\n") != std::string::npos ? 2 : ((int)value.size() + perLine - 1) / perLine)
                            : WrappedLines(value, perLine);
        if (need <= rows)
            continue;
        std::string font = std::to_string(cell) + "-pixel " + (cell == TEMPLATE_CELL_PIXELS ? "text" : "DialogsFont text");
        Add(out, KeyLine(text, r.key), r.key, std::string(r.key) + " needs about " + std::to_string(need) +
            " line(s) of " + std::to_string(perLine) + " characters, but its " + (r.button ? "button" : "field") +
            " shows " + std::to_string(rows) + " at " + font + ", so the rest is cut off: shorten it" +
            (cell > TEMPLATE_CELL_PIXELS ? " or choose a smaller DialogsFontSize" : ""));
    }
}

std::vector<LintFinding> LintScript(const std::string &bytes, std::string *prepared)
{
    std::vector<LintFinding> out;
    std::vector<EncodingRemark> remarks;
    std::string text;
    int usable = PrepareScriptText(bytes, &text, &remarks);
    if (prepared)
        *prepared = text;
    for (const EncodingRemark &r : remarks)
        Add(&out, r.line, r.key, r.text, r.refused ? FindingError : FindingNote);
    if (!usable && bytes.size() >= 2 && (bytes[0] == '\xFF' || bytes[0] == '\xFE') &&
        (bytes[1] == '\xFF' || bytes[1] == '\xFE'))
        return out;   /* UTF-16: nothing else can be read */
    std::vector<ScriptItem> items = ReadScriptItems(text);
    size_t nul = text.find('\0');
    if (nul != std::string::npos)
        Add(&out, LineNumberAt(text, nul), "NUL", "the script holds a NUL byte; the installer would ignore "
            "everything behind it: save the script as plain text", FindingError);
    CheckShadows(text, &out);
    CheckMissing(text, &out);
    CheckPlaceholders(text, &out);
    CheckSemicolons(text, &out);
    CheckLengths(text, &out);
    CheckKeyNames(text, &out);
    CheckRepeatedKeys(text, &out);
    CheckRegistryRoots(text, &out);
    CheckNeededSpace(text, &out);
    CheckDriverNames(text, &out);
    CheckBackColor(text, &out);
    CheckShortcutNames(items, &out);
    CheckUpgrade(text, items, &out);
    CheckClimbsAndTabs(text, items, &out);
    CheckPageTexts(text, &out);
    CheckPathEscapes(text, items, &out);
    CheckFileDateTime(text, &out);
    CheckItems(text, items, &out);
    std::stable_sort(out.begin(), out.end(),
                     [](const LintFinding &a, const LintFinding &b) { return a.line < b.line; });
    return out;
}
