/*
 * acmehelp.cpp -- the example product's helper DLL.  It exists to carry a
 * version resource, so that the example package has a version-compared
 * System-folder item (kind "C") built from our own source.
 */
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    (void)instance;
    (void)reason;
    (void)reserved;
    return TRUE;
}

/* The helper's version as 0xMMmm, the same as its version resource. */
extern "C" __declspec(dllexport) int WINAPI AcmeHelpVersion(void)
{
    return 0x0102;
}
