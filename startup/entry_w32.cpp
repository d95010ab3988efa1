/*
 * entry_w32.cpp -- where the system starts setup.exe.
 *
 * setup.exe links no C runtime: its DLL is missing on the first release of
 * Windows 95, and its start-up code and formatting would be a large part
 * of a small program.  The system calls SetupEntry directly, with nothing
 * set up.  It runs the static constructors should any object file bring
 * one, hands WinMain the instance and the command line after the program's
 * name (and SW_SHOWDEFAULT, which WinMain does not read: each window takes
 * its own show state) and ends the process with WinMain's result.  Nothing is registered with atexit:
 * the program has no C library that could run it, so a static object with
 * a destructor fails the link instead of being left undone.
 *
 * The few C routines the compiler and the program call are in
 * c_routines_w32.cpp.
 */
#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR cmdLine, int showCmd);

/* The static constructors, listed by the linker: -1, the constructors, 0. */
typedef void (*Constructor)(void);
extern "C" Constructor __CTOR_LIST__[];

static void RunConstructors(void)
{
    Constructor *c = __CTOR_LIST__ + 1;
    while (*c != NULL)
        c++;
    while (--c > __CTOR_LIST__)   /* in the order the C runtime uses: last listed first */
        (*c)();
}

/*
 * The command line after the program's name and the blanks behind it,
 * split as the C runtime splits it for WinMain: the name ends at the first
 * blank outside double quotes.
 */
static char *CommandTail(char *line)
{
    int quoted = 0;
    while (*line > ' ' || (*line != 0 && quoted)) {
        if (*line == '"')
            quoted = !quoted;
        line++;
    }
    while (*line != 0 && *line <= ' ')
        line++;
    return line;
}

/* The entry point named to the linker.  The stack the system hands over is
 * only 4-byte aligned; the attribute realigns it for the compiler. */
extern "C" __attribute__((force_align_arg_pointer, noreturn)) void SetupEntry(void)
{
    RunConstructors();
    int result = WinMain(GetModuleHandleA(NULL), NULL, CommandTail(GetCommandLineA()), SW_SHOWDEFAULT);
    ExitProcess((UINT)result);
}
