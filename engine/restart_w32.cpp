/*
 * restart_w32.cpp -- RestartSystem: restart the computer once the user
 * agreed.  Windows 95/98 restarts at ExitWindowsEx; Windows NT needs the
 * shutdown privilege enabled first and restarts through
 * InitiateSystemShutdownA, at once and without forcing programs to close.
 *
 * The token and shutdown calls exist only on NT, so they are looked up in
 * advapi32 when needed rather than imported: an import that Windows 95's
 * advapi32 lacks would keep setup.exe from starting at all there.
 */
#include "engine/restart_w32.h"

#include <windows.h>

#include "startup/known_folders.h"

typedef BOOL (WINAPI *OpenProcessTokenFn)(HANDLE, DWORD, PHANDLE);
typedef BOOL (WINAPI *LookupPrivilegeValueFn)(LPCSTR, LPCSTR, PLUID);
typedef BOOL (WINAPI *AdjustTokenPrivilegesFn)(HANDLE, BOOL, PTOKEN_PRIVILEGES, DWORD, PTOKEN_PRIVILEGES, PDWORD);
typedef BOOL (WINAPI *InitiateSystemShutdownFn)(LPSTR, LPSTR, DWORD, BOOL, BOOL);

static FARPROC Advapi32Entry(const char *name)
{
    HMODULE advapi32 = GetModuleHandleA("advapi32.dll");   /* loaded: the registry calls import it */
    return advapi32 != NULL ? GetProcAddress(advapi32, name) : NULL;
}

static int RestartWindowsNT(void)
{
    OpenProcessTokenFn openToken = (OpenProcessTokenFn)Advapi32Entry("OpenProcessToken");
    LookupPrivilegeValueFn lookup = (LookupPrivilegeValueFn)Advapi32Entry("LookupPrivilegeValueA");
    AdjustTokenPrivilegesFn adjust = (AdjustTokenPrivilegesFn)Advapi32Entry("AdjustTokenPrivileges");
    InitiateSystemShutdownFn shutdown = (InitiateSystemShutdownFn)Advapi32Entry("InitiateSystemShutdownA");
    if (openToken == NULL || lookup == NULL || adjust == NULL || shutdown == NULL)
        return 0;

    HANDLE token;
    if (!openToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token))
        return 0;
    int result = 0;
    TOKEN_PRIVILEGES privileges;
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    if (!lookup(NULL, "SeShutdownPrivilege", &privileges.Privileges[0].Luid))
        goto done;
    /* It succeeds even when the privilege is not held; the last error
     * (ERROR_NOT_ALL_ASSIGNED) says so. */
    if (!adjust(token, FALSE, &privileges, 0, NULL, NULL) || GetLastError() != ERROR_SUCCESS)
        goto done;
    if (!shutdown(NULL, NULL, 0, FALSE, TRUE))
        goto done;
    privileges.Privileges[0].Attributes = 0;
    adjust(token, FALSE, &privileges, 0, NULL, NULL);   /* the restart is under way either way */
    result = 1;
done:
    CloseHandle(token);   /* nothing to do if close fails */
    return result;
}

int RestartSystem(void)
{
    if (!IsWindowsNT())
        return ExitWindowsEx(EWX_REBOOT, 0) ? 1 : 0;
    return RestartWindowsNT();
}
