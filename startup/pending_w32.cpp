/*
 * pending_w32.cpp -- TEMPORARY: stand-ins for parts being built on their
 * own branches, so that each branch links.  Each branch deletes the
 * stand-ins of what it builds; this file is gone before anything lands.
 */
#include <windows.h>

#include "engine/copy_page_w32.h"
#include "engine/drivers_w32.h"
#include "engine/restart_w32.h"
#include "engine/uninstaller_registration_w32.h"

INT_PTR CALLBACK CopyPageProc(HWND, UINT, WPARAM, LPARAM) { return 0; }
