/*
 * lint.h -- faults in a setup script that setup loading does not stop on
 * but that show up as wrong texts, wrong paths or a lost log at install time.
 */
#ifndef SUPACK_LINT_H
#define SUPACK_LINT_H

#include <string>
#include <vector>

/* How much a finding weighs.  build refuses a script with an error (it
 * would install wrong or fail), shows warnings and goes on (with --strict
 * a warning refuses too), and shows notes, which say what it changed on
 * the way (a byte order mark dropped, line ends made CR LF), unless -q. */
enum { FindingNote = 0, FindingWarning = 1, FindingError = 2 };

struct LintFinding {
    int line;          /* 1-based script line, 0 when the fault is a missing line */
    std::string key;   /* the key or item key concerned */
    std::string text;  /* what is wrong and what to do */
    int level = FindingWarning;
};

/* "error", "warning" or "note". */
const char *FindingLevelName(int level);

/* Every key the installer and the uninstaller look up, "Item%02d" standing
 * for the item lines; NULL-terminated.  71 entries. */
extern const char *const ScriptKeys[];

/* The room of a page text: its control in the dialog templates
 * (resources/setup.rc), in dialog units, and whether it is a button (one
 * line, a margin each side). */
struct PageTextRoom {
    const char *key, *dialog, *control;
    int width, height, button;
};
extern const PageTextRoom PageTextRooms[];   /* ends with a NULL key */

/*
 * Check bytes (the script file as it is) and return the findings in line
 * order.  The bytes are first made into the installer's text
 * (PrepareScriptText: byte order mark, UTF-8, line ends), which is stored
 * in *prepared when it is given; its remarks are findings too.  Then: keys
 * shadowed by a longer key's line; keys the installer looks up
 * that the script lacks; texts whose placeholders differ from the arguments
 * passed; a ";" that probably cuts a value; values longer than their
 * buffers; "\b" or "\n" inside a path; an unreadable "FileDateTime"; item
 * lines setup loading would reject, past the 64th, or a line "MS"; item
 * destinations Windows cannot create (CheckItemPaths); a lone CR that
 * hides the text behind it; lines whose key the installer never reads (a
 * mistyped key with the nearest key named, a key in another case, "Item 9",
 * a second line of one item number); option values read otherwise than
 * meant (Registry naming its root key, "NeededSpace = 200 KB", a driver
 * name with ".sys", a BackColor in lower case, an Upgrade form or name
 * the installer cannot use); a shortcut without ".lnk"; page texts longer
 * than their controls show.
 */
std::vector<LintFinding> LintScript(const std::string &bytes, std::string *prepared = nullptr);

#endif
