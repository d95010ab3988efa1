/*
 * threads_w32.cpp -- the tool's thread calls on Win32.  Threads are
 * started with _beginthreadex rather than CreateThread, so that the C
 * library sets up its own state for each (errno, stdio locks).
 */
#include "supack/threads.h"

#include <process.h>
#include <stdlib.h>
#include <windows.h>

struct ToolThread {
    HANDLE handle;
    void (*run)(void *arg);
    void *arg;
};

static unsigned __stdcall RunToolThread(void *param)
{
    ToolThread *t = (ToolThread *)param;
    t->run(t->arg);
    return 0;
}

ToolThread *StartToolThread(void (*run)(void *arg), void *arg)
{
    ToolThread *t = (ToolThread *)calloc(1, sizeof *t);
    if (!t)
        return NULL;
    t->run = run;
    t->arg = arg;
    t->handle = (HANDLE)_beginthreadex(NULL, 0, RunToolThread, t, 0, NULL);
    if (!t->handle) {
        free(t);
        return NULL;
    }
    return t;
}

void JoinToolThread(ToolThread *thread)
{
    WaitForSingleObject(thread->handle, INFINITE);
    CloseHandle(thread->handle);   /* nothing to do if it fails */
    free(thread);
}

unsigned CoreCount(void)
{
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwNumberOfProcessors ? (unsigned)info.dwNumberOfProcessors : 1;
}
