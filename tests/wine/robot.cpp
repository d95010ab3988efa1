/*
 * robot.cpp -- the end-to-end tests' hands and eyes: finds the windows of
 * another program in the same Wine prefix, reads them and presses their
 * buttons.
 *
 * A console program, run as `wine robot.exe COMMAND ...` next to the program
 * under test.  Each command waits for its window (and control) to appear,
 * does one thing, prints what it saw as `key: value` lines on stdout and
 * exits with a code that says how it went (ROBOT_ codes below).  Messages
 * for people go to stderr.  Values are printed as they are, except that
 * CR, LF and TAB are written as \r, \n and \t so that every value stays on
 * its line.
 *
 * Windows are matched by class and caption, both exact ('*' matches any),
 * among the visible top-level windows of other processes, optionally only
 * those with a direct child of a given control id: a message box holds its
 * text in static 65535, a wizard its Next button 0x3024, and that tells
 * them apart when they share a caption.  Controls are looked for among the
 * visible descendants only, because a wizard keeps the pages already seen
 * as hidden children with the same ids.
 *
 * Other processes' controls are read with SendMessageTimeout(WM_GETTEXT)
 * and pressed with posted messages, so a hung program makes the robot fail
 * rather than hang.  The icon of a message box is read by robot_hook.dll
 * (see robot_hook.cpp for why that needs a probe inside the other process).
 */
#include <windows.h>
#include <commctrl.h>
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "tests/wine/robot_hook.h"

/* Exit codes.  1 is left out: wine itself returns 1 when it cannot start a program. */
#define ROBOT_OK        0
#define ROBOT_USAGE     2 /* bad command line */
#define ROBOT_TIMEOUT   3 /* no such window in time (or, for gone, still shown) */
#define ROBOT_NOT_FOUND 4 /* the window is there, the control or button is not */
#define ROBOT_FAILED    5 /* the window did not answer, or the action did not take */

#define DEFAULT_WAIT_MS   20000 /* generous: a cold prefix on a busy 2-core machine is slow */
#define ANSWER_TIMEOUT_MS 5000  /* how long one message to another process may take */
#define POLL_MS           50
#define FAST_POLL_MS      2     /* clickchanged: the change is answered within a few ms */
#define TEXT_SIZE         4096  /* the longest text read from a control, with its NUL */
#define NAME_SIZE         256   /* class names and captions, with the NUL */
#define MAX_CONTROLS      512   /* controls remembered per window */
#define MAX_BUTTONS       16    /* message box buttons */

static const char Usage[] =
    "usage: robot [-t MS] [-c ID] COMMAND ARGS...\n"
    "\n"
    "Drives the windows of another program in the same Wine prefix.\n"
    "A window is chosen by CLASS and CAPTION, both exact, '*' for any, among the\n"
    "visible top-level windows of other processes (the first in z-order).\n"
    "  -t MS   how long to wait for the window and control (default 20000)\n"
    "  -c ID   the window must have a direct child with this id (65535: a message\n"
    "          box's text; 0x3024: a wizard's Next button)\n"
    "\n"
    "commands:\n"
    "  list [all]                          top-level windows: visible ones, or all\n"
    "  wait CLASS CAPTION                  wait for the window and print it\n"
    "  gone CLASS CAPTION                  wait until no such window is shown\n"
    "  msgbox CAPTION                      read a message box (#32770 holding\n"
    "                                      control 65535): text, icon, buttons, default\n"
    "  dump CLASS CAPTION                  the window and every control in it\n"
    "  dumpall                             dump every shown window, at once\n"
    "  gettext CLASS CAPTION ID            text of the visible control ID\n"
    "  settext CLASS CAPTION ID TEXT       set that text and read it back\n"
    "  type CLASS CAPTION ID TEXT          empty edit control ID and type TEXT into it\n"
    "                                      (WM_CHAR, so its limit applies); print the text\n"
    "  check CLASS CAPTION ID 0|1          click check box ID until it is clear/set\n"
    "  click CLASS CAPTION BUTTON [bm|cmd] press a visible, enabled button given by\n"
    "                                      caption ('&' ignored) or '#ID'; bm posts\n"
    "                                      BM_CLICK (default), cmd posts WM_COMMAND\n"
    "                                      to the button's parent\n"
    "  clickchanged CLASS CAPTION ID TEXT BUTTON\n"
    "                                      wait until the text of control ID is no\n"
    "                                      longer TEXT, then click BUTTON at once (a\n"
    "                                      click timed by what the program shows)\n"
    "  psbtn CLASS CAPTION back|next|finish|cancel\n"
    "                                      PSM_PRESSBUTTON to a property sheet\n"
    "  lifetime CLASS CAPTION              wait for the window, then until it is no\n"
    "                                      longer shown; print 'shown_ms:', how long\n"
    "                                      it was seen (start this before it comes up)\n"
    "  osversion                           what GetVersionExA reports here\n"
    "  watch COMMAND...                    start COMMAND (the arguments joined by\n"
    "                                      blanks) and print every window it shows\n"
    "                                      ('shown:'), then 'windows: N', 'exit: CODE'\n"
    "\n"
    "Output: one 'key: value' per line; CR, LF, TAB in values are shown as \\r \\n \\t.\n"
    "Exit: 0 done, 2 usage, 3 timeout (no window; for gone: still shown),\n"
    "      4 control or button not found, 5 no answer or the action did not take.\n";

static DWORD WaitMs = DEFAULT_WAIT_MS; /* -t */
static long RequiredChild = -1;        /* -c, or -1 for none */

/* ---- output ---- */

/* Print `key: value`, with CR, LF and TAB written as escapes. */
static void PrintValue(const char *key, const char *value)
{
    printf("%s: ", key);
    for (const char *p = value; *p; p++) {
        if (*p == '\r')
            fputs("\\r", stdout);
        else if (*p == '\n')
            fputs("\\n", stdout);
        else if (*p == '\t')
            fputs("\\t", stdout);
        else
            putchar(*p);
    }
    putchar('\n');
}

static void PrintHex(const char *key, UINT_PTR value)
{
    printf("%s: 0x%08lx\n", key, (unsigned long)value);
}

/* ---- talking to other processes ---- */

/* Send a message and wait at most ANSWER_TIMEOUT_MS.  1 and the result, or 0. */
static int SendWait(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam, DWORD_PTR *result)
{
    DWORD_PTR dummy = 0;
    return SendMessageTimeoutA(hwnd, msg, wparam, lparam, SMTO_NORMAL | SMTO_ABORTIFHUNG,
                               ANSWER_TIMEOUT_MS, result ? result : &dummy) != 0;
}

/* A control's text by WM_GETTEXT into `text` (TEXT_SIZE bytes).  1, or 0 with "" if it did not answer. */
static int ReadText(HWND hwnd, char *text)
{
    text[0] = '\0';
    if (!SendWait(hwnd, WM_GETTEXT, TEXT_SIZE, (LPARAM)text, NULL)) {
        text[0] = '\0';
        return 0;
    }
    text[TEXT_SIZE - 1] = '\0';
    return 1;
}

static int IsClass(HWND hwnd, const char *name)
{
    char cls[NAME_SIZE];
    if (!GetClassNameA(hwnd, cls, sizeof cls))
        return 0;
    return lstrcmpiA(cls, name) == 0;
}

/* ---- finding windows ---- */

struct WindowQuery {
    const char *cls;     /* class name or "*" */
    const char *caption; /* caption or "*" */
    HWND found;          /* the first match in z-order, or NULL */
};

static int WindowMatches(HWND hwnd, const char *cls, const char *caption)
{
    DWORD pid = 0;
    char text[NAME_SIZE];
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid == GetCurrentProcessId() || !IsWindowVisible(hwnd))
        return 0;
    if (strcmp(cls, "*") != 0) {
        if (!GetClassNameA(hwnd, text, sizeof text) || strcmp(text, cls) != 0)
            return 0;
    }
    if (strcmp(caption, "*") != 0) {
        /* For another process's window this reads the stored caption without sending a message. */
        GetWindowTextA(hwnd, text, sizeof text);
        if (strcmp(text, caption) != 0)
            return 0;
    }
    if (RequiredChild >= 0 && GetDlgItem(hwnd, (int)RequiredChild) == NULL)
        return 0;
    return 1;
}

static BOOL CALLBACK MatchTopLevel(HWND hwnd, LPARAM lparam)
{
    WindowQuery *query = (WindowQuery *)lparam;
    if (!WindowMatches(hwnd, query->cls, query->caption))
        return TRUE;
    query->found = hwnd;
    return FALSE;
}

/* The first visible matching top-level window now, or NULL. */
static HWND FindTopLevel(const char *cls, const char *caption)
{
    WindowQuery query = { cls, caption, NULL };
    EnumWindows(MatchTopLevel, (LPARAM)&query);
    return query.found;
}

/* ---- finding controls ---- */

struct ControlList {
    HWND items[MAX_CONTROLS];
    int count;
};

static BOOL CALLBACK CollectControl(HWND hwnd, LPARAM lparam)
{
    ControlList *list = (ControlList *)lparam;
    if (list->count >= MAX_CONTROLS)
        return FALSE;
    list->items[list->count++] = hwnd;
    return TRUE;
}

/* Every descendant of `top`, in the order EnumChildWindows gives (z-order, depth first). */
static void ListControls(HWND top, ControlList *list)
{
    list->count = 0;
    EnumChildWindows(top, CollectControl, (LPARAM)list);
}

/* The first visible descendant of `top` with control id `id`, or NULL. */
static HWND FindVisibleControl(HWND top, long id)
{
    ControlList list;
    ListControls(top, &list);
    for (int i = 0; i < list.count; i++) {
        if (GetDlgCtrlID(list.items[i]) == (int)id && IsWindowVisible(list.items[i]))
            return list.items[i];
    }
    return NULL;
}

/* Copy `from` without its '&' marks into `to` (NAME_SIZE bytes). */
static void StripMnemonics(const char *from, char *to)
{
    size_t n = 0;
    for (; *from && n + 1 < NAME_SIZE; from++) {
        if (*from != '&')
            to[n++] = *from;
    }
    to[n] = '\0';
}

/* The first visible button of `top` given by "#ID" or by caption ('&' ignored), or NULL. */
static HWND FindVisibleButton(HWND top, const char *which)
{
    if (which[0] == '#') {
        HWND control = FindVisibleControl(top, strtol(which + 1, NULL, 0));
        return control && IsClass(control, "Button") ? control : NULL;
    }
    char want[NAME_SIZE], have[NAME_SIZE], text[TEXT_SIZE];
    StripMnemonics(which, want);
    ControlList list;
    ListControls(top, &list);
    for (int i = 0; i < list.count; i++) {
        HWND control = list.items[i];
        if (!IsWindowVisible(control) || !IsClass(control, "Button"))
            continue;
        ReadText(control, text);
        StripMnemonics(text, have);
        if (strcmp(have, want) == 0)
            return control;
    }
    return NULL;
}

/* ---- waiting ---- */

typedef HWND (*ControlFinder)(HWND top, const void *what);

struct Target {
    HWND top;     /* the window, or NULL */
    HWND control; /* the control, or NULL */
};

/*
 * Wait until a window matching cls/caption is shown and, if `finder` is
 * given, it holds the control that finder picks.  Returns ROBOT_OK with
 * both in `target`, ROBOT_TIMEOUT if no window came in time, ROBOT_NOT_FOUND
 * if the window came but the control did not.
 */
static int WaitForTarget(const char *cls, const char *caption, ControlFinder finder, const void *what,
                         Target *target)
{
    DWORD start = GetTickCount();
    int saw_window = 0;
    for (;;) {
        target->top = FindTopLevel(cls, caption);
        target->control = NULL;
        if (target->top) {
            saw_window = 1;
            if (!finder)
                return ROBOT_OK;
            target->control = finder(target->top, what);
            if (target->control)
                return ROBOT_OK;
        }
        if (GetTickCount() - start >= WaitMs)
            break;
        Sleep(POLL_MS);
    }
    if (!saw_window) {
        fprintf(stderr, "robot: no window of class '%s' with caption '%s'", cls, caption);
        if (RequiredChild >= 0)
            fprintf(stderr, " holding control %ld", RequiredChild);
        fprintf(stderr, " within %lu ms\n", (unsigned long)WaitMs);
        return ROBOT_TIMEOUT;
    }
    fprintf(stderr, "robot: window '%s' has no such visible control within %lu ms\n", caption,
            (unsigned long)WaitMs);
    return ROBOT_NOT_FOUND;
}

static HWND ControlById(HWND top, const void *what)
{
    return FindVisibleControl(top, *(const long *)what);
}

static HWND ButtonBySpec(HWND top, const void *what)
{
    return FindVisibleButton(top, (const char *)what);
}

/* ---- printing windows ---- */

static void PrintWindow(HWND hwnd)
{
    DWORD pid = 0;
    char cls[NAME_SIZE], caption[NAME_SIZE];
    RECT rect;
    GetWindowThreadProcessId(hwnd, &pid);
    if (!GetClassNameA(hwnd, cls, sizeof cls))
        cls[0] = '\0';
    GetWindowTextA(hwnd, caption, sizeof caption);
    GetWindowRect(hwnd, &rect);
    PrintHex("hwnd", (UINT_PTR)hwnd);
    printf("pid: %lu\n", (unsigned long)pid);
    PrintValue("class", cls);
    PrintValue("caption", caption);
    printf("rect: %ld %ld %ld %ld\n", rect.left, rect.top, rect.right, rect.bottom);
}

/* One control as `control: hwnd=... id=... class=... visible=. enabled=. text=...`. */
static void PrintControl(HWND control)
{
    char cls[NAME_SIZE], line[TEXT_SIZE + 2 * NAME_SIZE], text[TEXT_SIZE];
    if (!GetClassNameA(control, cls, sizeof cls))
        cls[0] = '\0';
    ReadText(control, text);
    _snprintf(line, sizeof line, "hwnd=0x%08lx parent=0x%08lx id=%d class=%s visible=%d enabled=%d text=",
              (unsigned long)(UINT_PTR)control, (unsigned long)(UINT_PTR)GetParent(control),
              GetDlgCtrlID(control), cls, IsWindowVisible(control) ? 1 : 0, IsWindowEnabled(control) ? 1 : 0);
    line[sizeof line - 1] = '\0';
    size_t used = strlen(line);
    lstrcpynA(line + used, text, (int)(sizeof line - used));
    PrintValue("control", line);
}

/* ---- the message box ---- */

/* The kind of icon message box `box` shows, by the probe in the box's own process. */
static const char *ProbeIcon(HWND box)
{
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(NULL, path, sizeof path);
    char *slash = length && length < sizeof path ? strrchr(path, '\\') : NULL;
    if (!slash || (size_t)(slash + 1 - path) + sizeof ROBOT_HOOK_DLL > sizeof path) {
        fprintf(stderr, "robot: cannot tell where %s is\n", ROBOT_HOOK_DLL);
        return "unknown";
    }
    lstrcpyA(slash + 1, ROBOT_HOOK_DLL);
    HMODULE dll = LoadLibraryA(path);
    if (!dll) {
        fprintf(stderr, "robot: cannot load %s (error %lu)\n", path, (unsigned long)GetLastError());
        return "unknown";
    }
    HOOKPROC proc = reinterpret_cast<HOOKPROC>(reinterpret_cast<void *>(GetProcAddress(dll, ROBOT_HOOK_PROC)));
    HHOOK hook = proc ? SetWindowsHookExA(WH_CALLWNDPROC, proc, dll, GetWindowThreadProcessId(box, NULL)) : NULL;
    DWORD_PTR kind = 0;
    if (hook) {
        if (!SendWait(box, RegisterWindowMessageA(ICON_PROBE_MESSAGE), 0, 0, &kind))
            kind = 0;
        UnhookWindowsHookEx(hook);
    } else {
        fprintf(stderr, "robot: cannot hook the message box's thread (error %lu)\n", (unsigned long)GetLastError());
    }
    FreeLibrary(dll);
    switch (kind) {
    case ICON_KIND_ERROR:       return "error";
    case ICON_KIND_QUESTION:    return "question";
    case ICON_KIND_WARNING:     return "warning";
    case ICON_KIND_INFORMATION: return "information";
    case ICON_KIND_OTHER:       return "other";
    case ICON_KIND_NONE:        return "none";
    }
    fprintf(stderr, "robot: the icon probe got no answer\n");
    return "unknown";
}

/* The visible push buttons that are direct children of `box`, left to right. */
static int ListButtons(HWND box, HWND *buttons)
{
    ControlList list;
    int count = 0;
    ListControls(box, &list);
    for (int i = 0; i < list.count && count < MAX_BUTTONS; i++) {
        HWND control = list.items[i];
        if (GetParent(control) == box && IsWindowVisible(control) && IsClass(control, "Button"))
            buttons[count++] = control;
    }
    for (int i = 1; i < count; i++) { /* insertion sort by left edge */
        HWND moving = buttons[i];
        RECT mr, r;
        GetWindowRect(moving, &mr);
        int j = i - 1;
        while (j >= 0 && GetWindowRect(buttons[j], &r) && r.left > mr.left) {
            buttons[j + 1] = buttons[j];
            j--;
        }
        buttons[j + 1] = moving;
    }
    return count;
}

static int ReadMessageBox(const char *caption)
{
    Target target;
    RequiredChild = 0xFFFF;
    int rc = WaitForTarget("#32770", caption, NULL, NULL, &target);
    if (rc != ROBOT_OK)
        return rc;
    HWND box = target.top;
    char text[TEXT_SIZE];
    HWND buttons[MAX_BUTTONS];
    PrintWindow(box);
    if (!ReadText(GetDlgItem(box, 0xFFFF), text)) {
        fprintf(stderr, "robot: the message box did not answer WM_GETTEXT\n");
        return ROBOT_FAILED;
    }
    PrintValue("text", text);
    const char *icon = ProbeIcon(box);
    PrintValue("icon", icon);
    int count = ListButtons(box, buttons);
    int default_id = -1;
    for (int i = 0; i < count; i++) {
        char line[TEXT_SIZE + 64];
        int id = GetDlgCtrlID(buttons[i]);
        int is_default = (GetWindowLongA(buttons[i], GWL_STYLE) & 0x0F) == BS_DEFPUSHBUTTON;
        if (is_default && default_id < 0)
            default_id = id;
        ReadText(buttons[i], text);
        _snprintf(line, sizeof line, "id=%d default=%d caption=%s", id, is_default, text);
        line[sizeof line - 1] = '\0';
        PrintValue("button", line);
    }
    if (default_id >= 0)
        printf("default: %d\n", default_id);
    else
        printf("default: none\n");
    return strcmp(icon, "unknown") == 0 ? ROBOT_FAILED : ROBOT_OK;
}

/* ---- the commands ---- */

static BOOL CALLBACK PrintListed(HWND hwnd, LPARAM lparam)
{
    int all = (int)lparam;
    DWORD pid = 0;
    char cls[NAME_SIZE], caption[NAME_SIZE], line[3 * NAME_SIZE];
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid == GetCurrentProcessId() || (!all && !IsWindowVisible(hwnd)))
        return TRUE;
    if (!GetClassNameA(hwnd, cls, sizeof cls))
        cls[0] = '\0';
    GetWindowTextA(hwnd, caption, sizeof caption);
    _snprintf(line, sizeof line, "hwnd=0x%08lx pid=%lu visible=%d class=%s caption=%s",
              (unsigned long)(UINT_PTR)hwnd, (unsigned long)pid, IsWindowVisible(hwnd) ? 1 : 0, cls, caption);
    line[sizeof line - 1] = '\0';
    PrintValue("window", line);
    return TRUE;
}

static int CommandList(int argc, char **argv)
{
    if (argc > 1 || (argc == 1 && strcmp(argv[0], "all") != 0))
        return ROBOT_USAGE;
    EnumWindows(PrintListed, argc == 1);
    return ROBOT_OK;
}

static int CommandWait(const char *cls, const char *caption)
{
    Target target;
    int rc = WaitForTarget(cls, caption, NULL, NULL, &target);
    if (rc == ROBOT_OK)
        PrintWindow(target.top);
    return rc;
}

static int CommandGone(const char *cls, const char *caption)
{
    DWORD start = GetTickCount();
    while (FindTopLevel(cls, caption)) {
        if (GetTickCount() - start >= WaitMs) {
            fprintf(stderr, "robot: window '%s' still shown after %lu ms\n", caption, (unsigned long)WaitMs);
            return ROBOT_TIMEOUT;
        }
        Sleep(POLL_MS);
    }
    printf("gone: %s\n", caption);
    return ROBOT_OK;
}

/* How long one window stays up, timed here rather than by the caller: a
   caller that finds the window with one robot and waits with another loses
   each robot's start (seconds on a busy machine) from the time it measures. */
static int CommandLifetime(const char *cls, const char *caption)
{
    DWORD start = GetTickCount();
    HWND hwnd;
    while ((hwnd = FindTopLevel(cls, caption)) == NULL) {
        if (GetTickCount() - start >= WaitMs) {
            fprintf(stderr, "robot: no window '%s' within %lu ms\n", caption, (unsigned long)WaitMs);
            return ROBOT_TIMEOUT;
        }
        Sleep(POLL_MS);
    }
    DWORD seen = GetTickCount();
    while (IsWindow(hwnd) && IsWindowVisible(hwnd)) {
        if (GetTickCount() - seen >= WaitMs) {
            fprintf(stderr, "robot: window '%s' still shown after %lu ms\n", caption, (unsigned long)WaitMs);
            return ROBOT_TIMEOUT;
        }
        Sleep(POLL_MS);
    }
    printf("shown_ms: %lu\n", (unsigned long)(GetTickCount() - seen));
    return ROBOT_OK;
}

static void DumpWindow(HWND top)
{
    ControlList list;
    PrintWindow(top);
    ListControls(top, &list);
    for (int i = 0; i < list.count; i++)
        PrintControl(list.items[i]);
}

static int CommandDump(const char *cls, const char *caption)
{
    Target target;
    int rc = WaitForTarget(cls, caption, NULL, NULL, &target);
    if (rc == ROBOT_OK)
        DumpWindow(target.top);
    return rc;
}

static BOOL CALLBACK DumpShown(HWND hwnd, LPARAM)
{
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid != GetCurrentProcessId() && IsWindowVisible(hwnd)) {
        DumpWindow(hwnd);
        putchar('\n');
    }
    return TRUE;
}

/* Every shown top-level window of other processes with its controls, for a failure's log. */
static int CommandDumpAll(void)
{
    EnumWindows(DumpShown, 0);
    return ROBOT_OK;
}

/* Parse a control id: decimal or 0x hex, 0 to 65535. */
static int ParseId(const char *text, long *id)
{
    char *end;
    long value = strtol(text, &end, 0);
    if (end == text || *end != '\0' || value < 0 || value > 0xFFFF)
        return 0;
    *id = value;
    return 1;
}

static int CommandGetText(const char *cls, const char *caption, const char *id_text)
{
    long id;
    Target target;
    char text[TEXT_SIZE];
    if (!ParseId(id_text, &id))
        return ROBOT_USAGE;
    int rc = WaitForTarget(cls, caption, ControlById, &id, &target);
    if (rc != ROBOT_OK)
        return rc;
    if (!ReadText(target.control, text)) {
        fprintf(stderr, "robot: control %ld did not answer WM_GETTEXT\n", id);
        return ROBOT_FAILED;
    }
    PrintValue("text", text);
    return ROBOT_OK;
}

static int CommandSetText(const char *cls, const char *caption, const char *id_text, const char *value)
{
    long id;
    Target target;
    char text[TEXT_SIZE];
    if (!ParseId(id_text, &id))
        return ROBOT_USAGE;
    int rc = WaitForTarget(cls, caption, ControlById, &id, &target);
    if (rc != ROBOT_OK)
        return rc;
    if (!SendWait(target.control, WM_SETTEXT, 0, (LPARAM)value, NULL) || !ReadText(target.control, text)) {
        fprintf(stderr, "robot: control %ld did not answer\n", id);
        return ROBOT_FAILED;
    }
    PrintValue("text", text);
    if (strcmp(text, value) != 0) {
        fprintf(stderr, "robot: control %ld kept a different text\n", id);
        return ROBOT_FAILED;
    }
    return ROBOT_OK;
}

/* Empty an edit control and type value into it one character at a time
 * (WM_CHAR, as the keyboard gives them), so the control's own limit
 * applies; print the text it ends with. */
static int CommandType(const char *cls, const char *caption, const char *id_text, const char *value)
{
    long id;
    Target target;
    char text[TEXT_SIZE];
    if (!ParseId(id_text, &id))
        return ROBOT_USAGE;
    int rc = WaitForTarget(cls, caption, ControlById, &id, &target);
    if (rc != ROBOT_OK)
        return rc;
    if (!SendWait(target.control, WM_SETTEXT, 0, (LPARAM)"", NULL))
        return ROBOT_FAILED;
    for (const char *p = value; *p; p++)
        if (!SendWait(target.control, WM_CHAR, (WPARAM)(unsigned char)*p, 1, NULL))
            return ROBOT_FAILED;
    if (!ReadText(target.control, text)) {
        fprintf(stderr, "robot: control %ld did not answer\n", id);
        return ROBOT_FAILED;
    }
    PrintValue("text", text);
    return ROBOT_OK;
}

static int CommandCheck(const char *cls, const char *caption, const char *id_text, const char *state_text)
{
    long id;
    Target target;
    if (!ParseId(id_text, &id) || (strcmp(state_text, "0") != 0 && strcmp(state_text, "1") != 0))
        return ROBOT_USAGE;
    DWORD_PTR want = state_text[0] == '1' ? BST_CHECKED : BST_UNCHECKED, have = 0;
    int rc = WaitForTarget(cls, caption, ControlById, &id, &target);
    if (rc != ROBOT_OK)
        return rc;
    if (!SendWait(target.control, BM_GETCHECK, 0, 0, &have))
        return ROBOT_FAILED;
    if (have != want) {
        if (!IsWindowEnabled(target.control)) {
            fprintf(stderr, "robot: check box %ld is disabled\n", id);
            return ROBOT_FAILED;
        }
        /* A click, as a user would give, so the dialog hears of the change. */
        PostMessageA(target.control, BM_CLICK, 0, 0);
        DWORD start = GetTickCount();
        while (SendWait(target.control, BM_GETCHECK, 0, 0, &have) && have != want) {
            if (GetTickCount() - start >= WaitMs)
                break;
            Sleep(POLL_MS);
        }
    }
    printf("checked: %d\n", have == BST_CHECKED ? 1 : 0);
    return have == want ? ROBOT_OK : ROBOT_FAILED;
}

static int CommandClick(const char *cls, const char *caption, const char *which, const char *method)
{
    Target target;
    int by_command;
    if (strcmp(method, "bm") == 0)
        by_command = 0;
    else if (strcmp(method, "cmd") == 0)
        by_command = 1;
    else
        return ROBOT_USAGE;
    int rc = WaitForTarget(cls, caption, ButtonBySpec, which, &target);
    if (rc != ROBOT_OK)
        return rc;
    HWND button = target.control;
    int id = GetDlgCtrlID(button);
    if (!IsWindowEnabled(button)) {
        /* A user could not press it either; pressing it anyway would hide a fault. */
        fprintf(stderr, "robot: button '%s' (id %d) is disabled\n", which, id);
        return ROBOT_FAILED;
    }
    BOOL posted = by_command
        ? PostMessageA(GetParent(button), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)button)
        : PostMessageA(button, BM_CLICK, 0, 0);
    if (!posted)
        return ROBOT_FAILED;
    printf("clicked: %d\n", id);
    return ROBOT_OK;
}

/* Wait until control id's text differs from `from`, then click the button,
 * all in this process: two robot runs would leave 50 ms or more between
 * what was seen and the click. */
static int CommandClickChanged(const char *cls, const char *caption, const char *id_text, const char *from,
                               const char *which)
{
    long id;
    Target target;
    char text[TEXT_SIZE];
    if (!ParseId(id_text, &id))
        return ROBOT_USAGE;
    int rc = WaitForTarget(cls, caption, ControlById, &id, &target);
    if (rc != ROBOT_OK)
        return rc;
    HWND control = target.control;
    DWORD start = GetTickCount();
    for (;;) {
        if (!ReadText(control, text)) {
            fprintf(stderr, "robot: control %ld did not answer WM_GETTEXT\n", id);
            return ROBOT_FAILED;
        }
        if (strcmp(text, from) != 0)
            break;
        if (GetTickCount() - start >= WaitMs) {
            fprintf(stderr, "robot: control %ld still shows '%s'\n", id, from);
            return ROBOT_TIMEOUT;
        }
        Sleep(FAST_POLL_MS);
    }
    PrintValue("text", text);
    HWND button = ButtonBySpec(target.top, which);
    if (button == NULL)
        return ROBOT_NOT_FOUND;
    if (!IsWindowEnabled(button)) {
        fprintf(stderr, "robot: button '%s' is disabled\n", which);
        return ROBOT_FAILED;
    }
    if (!PostMessageA(button, BM_CLICK, 0, 0))
        return ROBOT_FAILED;
    printf("clicked: %d\n", GetDlgCtrlID(button));
    return ROBOT_OK;
}

static int CommandPressButton(const char *cls, const char *caption, const char *which)
{
    static const struct { const char *name; int button; } Buttons[] = {
        { "back", PSBTN_BACK }, { "next", PSBTN_NEXT }, { "finish", PSBTN_FINISH }, { "cancel", PSBTN_CANCEL },
    };
    int button = -1;
    for (const auto &b : Buttons) {
        if (strcmp(which, b.name) == 0)
            button = b.button;
    }
    if (button < 0)
        return ROBOT_USAGE;
    Target target;
    int rc = WaitForTarget(cls, caption, NULL, NULL, &target);
    if (rc != ROBOT_OK)
        return rc;
    if (!PostMessageA(target.top, PSM_PRESSBUTTON, button, 0))
        return ROBOT_FAILED;
    printf("pressed: %s\n", which);
    return ROBOT_OK;
}

/* ---- watch: the windows a program shows while it runs ---- */

#define MAX_WATCHED 256   /* windows remembered by watch */

static struct {
    HWND before[MAX_WATCHED];   /* shown before the program started: not its own */
    int beforeCount;
    HWND seen[MAX_WATCHED];     /* shown since, each printed once */
    int seenCount;
} Watch;

static int Listed(const HWND *list, int count, HWND hwnd)
{
    for (int i = 0; i < count; i++)
        if (list[i] == hwnd)
            return 1;
    return 0;
}

static BOOL CALLBACK NoteShownBefore(HWND hwnd, LPARAM)
{
    if (IsWindowVisible(hwnd) && Watch.beforeCount < MAX_WATCHED)
        Watch.before[Watch.beforeCount++] = hwnd;
    return TRUE;
}

/* A visible top-level window of another process that was not shown when
 * the watch began: print it (once). */
static BOOL CALLBACK NoteShownWindow(HWND hwnd, LPARAM)
{
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid == GetCurrentProcessId() || !IsWindowVisible(hwnd) ||
        Listed(Watch.before, Watch.beforeCount, hwnd) || Listed(Watch.seen, Watch.seenCount, hwnd))
        return TRUE;
    if (Watch.seenCount < MAX_WATCHED)
        Watch.seen[Watch.seenCount++] = hwnd;
    char cls[NAME_SIZE], caption[NAME_SIZE], line[3 * NAME_SIZE];
    if (!GetClassNameA(hwnd, cls, sizeof cls))
        cls[0] = '\0';
    GetWindowTextA(hwnd, caption, sizeof caption);
    _snprintf(line, sizeof line, "pid=%lu class=%s caption=%s", (unsigned long)pid, cls, caption);
    line[sizeof line - 1] = '\0';
    PrintValue("shown", line);
    fflush(stdout);
    return TRUE;
}

/*
 * Start the command line (the arguments joined by one blank each, started
 * as the system starts a registered command: CreateProcess parses it) and,
 * until it ends, look at every top-level window about every millisecond.
 * Each visible window of another process that was not shown before the
 * start is printed as a "shown:" line.  Then "windows: N" and "exit: CODE".
 * A window shown and gone between two looks is missed, but no box or page
 * of a program lasts less than that.  ROBOT_TIMEOUT when the program still
 * runs after -t (it is left running), ROBOT_FAILED when it cannot start.
 */
static int CommandWatch(int argc, char **argv)
{
    char command[TEXT_SIZE];
    command[0] = '\0';
    for (int i = 0; i < argc; i++) {
        if (strlen(command) + strlen(argv[i]) + 2 > sizeof command)
            return ROBOT_USAGE;
        if (i > 0)
            strcat(command, " ");
        strcat(command, argv[i]);
    }
    Watch.beforeCount = Watch.seenCount = 0;
    EnumWindows(NoteShownBefore, 0);
    STARTUPINFOA startup;
    PROCESS_INFORMATION process;
    ZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    if (!CreateProcessA(NULL, command, NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process)) {
        fprintf(stderr, "robot: cannot start '%s' (error %lu)\n", command, (unsigned long)GetLastError());
        return ROBOT_FAILED;
    }
    CloseHandle(process.hThread);
    DWORD start = GetTickCount();
    DWORD waited;
    do {
        EnumWindows(NoteShownWindow, 0);
        waited = WaitForSingleObject(process.hProcess, 1);
    } while (waited == WAIT_TIMEOUT && GetTickCount() - start < WaitMs);
    EnumWindows(NoteShownWindow, 0);
    printf("windows: %d\n", Watch.seenCount);
    if (waited != WAIT_OBJECT_0) {
        fprintf(stderr, "robot: '%s' still runs after %lu ms\n", command, (unsigned long)WaitMs);
        CloseHandle(process.hProcess);
        return ROBOT_TIMEOUT;
    }
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    printf("exit: %lu\n", (unsigned long)code);
    return ROBOT_OK;
}

static int CommandOsVersion(void)
{
    OSVERSIONINFOA info;
    ZeroMemory(&info, sizeof info);
    info.dwOSVersionInfoSize = sizeof info;
    if (!GetVersionExA(&info))
        return ROBOT_FAILED;
    printf("platform: %lu\n", (unsigned long)info.dwPlatformId);
    printf("version: %lu.%lu.%lu\n", (unsigned long)info.dwMajorVersion, (unsigned long)info.dwMinorVersion,
           (unsigned long)(info.dwBuildNumber & 0xFFFF));
    PrintValue("csd", info.szCSDVersion);
    return ROBOT_OK;
}

/* Run the command in argv[0] with its arguments; ROBOT_USAGE for a wrong count. */
static int RunCommand(int argc, char **argv)
{
    const char *command = argv[0];
    int n = argc - 1; /* arguments after the command */
    char **a = argv + 1;
    if (strcmp(command, "list") == 0)
        return CommandList(n, a);
    if (strcmp(command, "osversion") == 0)
        return n == 0 ? CommandOsVersion() : ROBOT_USAGE;
    if (strcmp(command, "msgbox") == 0)
        return n == 1 ? ReadMessageBox(a[0]) : ROBOT_USAGE;
    if (strcmp(command, "wait") == 0)
        return n == 2 ? CommandWait(a[0], a[1]) : ROBOT_USAGE;
    if (strcmp(command, "gone") == 0)
        return n == 2 ? CommandGone(a[0], a[1]) : ROBOT_USAGE;
    if (strcmp(command, "lifetime") == 0)
        return n == 2 ? CommandLifetime(a[0], a[1]) : ROBOT_USAGE;
    if (strcmp(command, "dump") == 0)
        return n == 2 ? CommandDump(a[0], a[1]) : ROBOT_USAGE;
    if (strcmp(command, "dumpall") == 0)
        return n == 0 ? CommandDumpAll() : ROBOT_USAGE;
    if (strcmp(command, "gettext") == 0)
        return n == 3 ? CommandGetText(a[0], a[1], a[2]) : ROBOT_USAGE;
    if (strcmp(command, "settext") == 0)
        return n == 4 ? CommandSetText(a[0], a[1], a[2], a[3]) : ROBOT_USAGE;
    if (strcmp(command, "type") == 0)
        return n == 4 ? CommandType(a[0], a[1], a[2], a[3]) : ROBOT_USAGE;
    if (strcmp(command, "check") == 0)
        return n == 4 ? CommandCheck(a[0], a[1], a[2], a[3]) : ROBOT_USAGE;
    if (strcmp(command, "click") == 0) {
        if (n == 3 || n == 4)
            return CommandClick(a[0], a[1], a[2], n == 4 ? a[3] : "bm");
        return ROBOT_USAGE;
    }
    if (strcmp(command, "clickchanged") == 0)
        return n == 5 ? CommandClickChanged(a[0], a[1], a[2], a[3], a[4]) : ROBOT_USAGE;
    if (strcmp(command, "watch") == 0)
        return n >= 1 ? CommandWatch(n, a) : ROBOT_USAGE;
    if (strcmp(command, "psbtn") == 0)
        return n == 3 ? CommandPressButton(a[0], a[1], a[2]) : ROBOT_USAGE;
    fprintf(stderr, "robot: unknown command '%s'\n", command);
    return ROBOT_USAGE;
}

int main(int argc, char **argv)
{
    _setmode(_fileno(stdout), _O_BINARY); /* LF, not CRLF, for the shell reading us */
    int i = 1;
    for (; i < argc && argv[i][0] == '-' && argv[i][1] != '\0'; i++) {
        if (strcmp(argv[i], "-h") == 0 || strcmp(argv[i], "--help") == 0) {
            fputs(Usage, stdout);
            return ROBOT_OK;
        }
        if (i + 1 >= argc)
            break;
        char *end;
        if (strcmp(argv[i], "-t") == 0) {
            unsigned long ms = strtoul(argv[i + 1], &end, 10);
            if (end == argv[i + 1] || *end != '\0')
                break;
            WaitMs = (DWORD)ms;
        } else if (strcmp(argv[i], "-c") == 0) {
            if (!ParseId(argv[i + 1], &RequiredChild))
                break;
        } else {
            break;
        }
        i++;
    }
    int rc = i < argc && argv[i][0] != '-' ? RunCommand(argc - i, argv + i) : ROBOT_USAGE;
    if (rc == ROBOT_USAGE)
        fputs(Usage, stderr);
    fflush(stdout);
    return rc;
}
