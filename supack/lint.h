/*
 * lint.h -- faults in a setup script that setup loading does not stop on
 * but that show up as wrong texts, wrong paths or a lost log at install time.
 */
#ifndef SUPACK_LINT_H
#define SUPACK_LINT_H

#include <string>
#include <vector>

struct LintFinding {
    int line;          /* 1-based script line, 0 when the fault is a missing line */
    std::string key;   /* the key or item key concerned */
    std::string text;  /* what is wrong and what to do */
};

/* Every key the installer and the uninstaller look up, "Item%02d" standing
 * for the item lines; NULL-terminated.  71 entries. */
extern const char *const ScriptKeys[];

/*
 * Check text (the script file's bytes) and return the findings in line
 * order: keys shadowed by a longer key's line; keys the installer looks up
 * that the script lacks; texts whose placeholders differ from the arguments
 * passed; a ";" that probably cuts a value; values longer than their
 * buffers; "\b" or "\n" inside a path; an unreadable "FileDateTime"; item
 * lines setup loading would reject, past the 64th, or a line "MS"; item
 * destinations Windows cannot create (CheckItemPaths); a lone CR that
 * hides the text behind it.
 */
std::vector<LintFinding> LintScript(const std::string &text);

#endif
