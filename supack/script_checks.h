/*
 * script_checks.h -- what the packaging tool checks in a setup script before
 * it packs it: the lines setup loading would reject, the "MS" line that
 * would hide the log, the room the log needs, and where each file item's
 * source file lies.
 *
 * Everything here works on the script text alone and reads the lines with
 * the installer's own lookup (LookupKeyInText) and item reader
 * (ReadItemLine), so a script the tool accepts is one setup loading accepts.
 */
#ifndef SUPACK_SCRIPT_CHECKS_H
#define SUPACK_SCRIPT_CHECKS_H

#include <string>
#include <vector>

#include "package/items.h"

/* 1-based number of the line that holds text[offset]. */
int LineNumberAt(const std::string &text, size_t offset);

/* Offset of the first line of text that begins with key (the lookup's
 * prefix match), or -1. */
long FindKeyLine(const std::string &text, const char *key);

/* 1 when the line at offset is key's own line: key is followed by a blank,
 * tab, "=", ";", CR, LF or the end, not by more characters of a longer key. */
int IsOwnKeyLine(const std::string &text, size_t offset, const char *key);

/* The value of key as the lookup cuts it, escapes NOT expanded; found is
 * set to 0 (and "" returned) when no line matches. */
std::string RawValue(const std::string &text, const char *key, int *found);

/* The value of key as the installer sees it: looked up into a buffer of
 * size bytes with the script's Title for backslash-b. */
std::string InstallerValue(const std::string &text, const char *key, size_t size);

/* The Title as setup loading loads it (expanded with an empty Title). */
std::string ScriptTitle(const std::string &text);

/* 1-based number of the first line that is exactly "MS" (followed by CR, LF
 * or the end of the text), or 0.  Such a line would be taken for the start
 * of the installation log. */
int FindLogMarkerLine(const std::string &text);

/* One item line, as setup loading reads it and as the tool finds its file. */
struct ScriptItem {
    int number = 0;            /* the item number, 1 to 100 */
    std::string key;           /* "Item%02d" */
    int line = 0;              /* script line the lookup matched */
    std::string value;         /* the value as the installer looks it up (255 characters) */
    std::string raw;           /* the whole value, escapes not expanded */
    int accepted = 0;          /* ReadItemLine took it */
    InstallItem entry{};       /* path spec and, for a shortcut, target spec */
    int shortcut = 0;          /* "P": owns no segment */
    std::string source;        /* file items: the relative path of its source file */
    std::string sourceProblem; /* why no source path could be made, or "" */
};

/*
 * The item lines in key order, numbers 1 to 100, skipping missing numbers
 * and values that begin with "<" exactly as setup loading does.  Every line
 * found is returned, also past the 64th and also when ReadItemLine rejects
 * it; callers decide what to refuse.
 */
std::vector<ScriptItem> ReadScriptItems(const std::string &text);

/*
 * The folder that holds the source files of one kind letter under a source
 * folder: "T" for "T", "t_" for "t" (so that both live side by side on a
 * file system that ignores case), "0".."9" for digits, and "x" followed by
 * two hex digits for any other byte ("x2E" for ".").
 */
std::string KindFolder(char kind);

/*
 * The source path of a file item relative to a source folder: the override
 * "src=PATH" when the raw value has one after the first field, else the
 * kind folder followed by the destination path with "/" for "\".  Returns
 * "" and sets problem when the path would leave the source folder (an empty,
 * "." or ".." part, an absolute path) -- the packager then gives src=.
 */
std::string SourcePathOf(const ScriptItem &item, std::string *problem);

/* The override given with "src=" in the raw value after the first field, or
 * "" when there is none. */
std::string SourceOverride(const std::string &raw);

/*
 * Why Windows refuses name, one part of a path between separators, as the
 * name of a file or folder, or "" when it takes it: setup loading's rule
 * (CheckNamePart) told in words.  A character below 32 or one of
 * <>:"/\|?*, a trailing dot or blank (Windows drops them, so the file gets
 * another name), or a device name (CON, PRN, AUX, NUL, COM1 to COM9, LPT1
 * to LPT9, with or without an extension), which opens the device instead
 * of a file.  "." and ".." are steps, not names, and pass.
 */
std::string WindowsNameProblem(const std::string &name);

/*
 * A path as Windows compares it: split at "\" and "/", empty parts
 * dropped, each part upper-cased (ASCII and the Latin-1 letters of the ANSI
 * code page) and stripped of trailing dots and blanks, joined with "/".
 * Two paths that fold alike name one file on Windows.
 */
std::string WindowsFoldedPath(const std::string &path);

/* A fault of one item line that the installer could never install. */
struct ItemPathFault {
    size_t index;        /* into the items passed */
    std::string text;    /* what is wrong and what to do */
};

/* 1 when no page can set a target folder: "DirTarget" is empty and
 * "Upgrade" is off, as setup loading reads them. */
int TargetFolderStaysEmpty(const std::string &text);

/*
 * The destinations of the accepted item lines of text checked with setup
 * loading's own rule (CheckItemDestination): a path that runs on past a
 * lone LF, an unknown kind letter, an empty destination ("T|", "T|\"), one
 * that ends in a backslash (a folder, not a file), a destination that is
 * no full path once its kind letter is expanded ("F|rel", "F|C:rel", a T
 * item without a target folder), a part Windows refuses
 * (WindowsNameProblem); and, beyond what loading checks, a file whose name
 * is also a folder of another item's path ("T|a" beside "T|a\c", compared
 * as Windows compares names).  build refuses, lint reports and verify fails
 * on each.
 */
std::vector<ItemPathFault> CheckItemPaths(const std::string &text, const std::vector<ScriptItem> &items);

/* A registry key name of the script that setup loading refuses. */
struct KeyNameFault {
    int line;            /* the option's line; 0 when the key is missing */
    std::string key;     /* "Title", "Registry", ... */
    std::string text;    /* what is wrong and what to do */
};

/*
 * The registration key name (the Title without blanks) and the registry
 * and driver names that are on, checked with setup loading's own rule
 * (FindRefusedKeyName): a name that is empty, only backslashes, begins or
 * ends with one or holds an empty part names its parent key (the Uninstall
 * key, HKEY_CURRENT_USER\Software, HKEY_CLASSES_ROOT...).  Loading stops at
 * the first; every one is returned here.
 */
std::vector<KeyNameFault> CheckScriptKeyNames(const std::string &text);

/* 1-based number of the line that holds the first CR not followed by LF,
 * or 0.  The lookup starts a line only after an LF, so every line behind a
 * lone CR is never found (a script saved with CR line ends has one line). */
int FindLoneCarriageReturnLine(const std::string &text);

/* Worst-case assumptions of the log size, named so tests and messages agree. */
#define WORST_FOLDER_LENGTH (FOLDER_TEXT_SIZE - 1)   /* every folder text at its maximum */
#define UNINSTALL_COMMAND_EXTRA 21  /* "Unsu.exe" " /U:" "Unsu00.su" around two folders */

/*
 * The most bytes the installation log can take for this script: D records
 * for every directory level its items can create (the target folder's own
 * levels included, the System, Windows and program-menu folders taken as
 * existing), one record per item, R X Y records for non-empty registry
 * options, the larger of the N/n and V records, and the U record when the
 * uninstaller is on; every folder text 127 characters long.
 */
size_t WorstCaseLogBytes(const std::string &text, const std::vector<ScriptItem> &items);

/* Bytes the SetupScript needs at most: the text, CR LF "MS" CR LF, the
 * worst-case log and the NUL. */
size_t WorstCaseBufferBytes(const std::string &text, const std::vector<ScriptItem> &items);

#endif
