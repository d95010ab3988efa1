/*
 * versioned_fixture.cpp -- the code of the versioned DLLs the extraction
 * tests install over each other; only their version resources differ.
 */
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
