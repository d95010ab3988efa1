/*
 * startup_w32.h -- what start-up keeps for the rest of the program.
 */
#ifndef STARTUP_W32_H
#define STARTUP_W32_H

#include <windows.h>

extern HINSTANCE ModuleInstance;   /* the instance passed to WinMain: templates, icon, window classes */

#endif
