/*
 * threads.h -- the thread calls of the packaging tool: start a thread,
 * wait for it, the number of cores.
 *
 * threads_std.cpp builds them on the C++ library.  The Win32 build's
 * compiler (mingw-w64's win32 thread model of GCC 12) has no std::thread,
 * so threads_w32.cpp builds them on the system's own calls, and
 * supack.exe compresses on every core too.  Only the tool uses threads;
 * the installer has one.
 */
#ifndef SUPACK_THREADS_H
#define SUPACK_THREADS_H

struct ToolThread;

/* Start run(arg) on a new thread; NULL when no thread can be started.
 * run must not throw. */
ToolThread *StartToolThread(void (*run)(void *arg), void *arg);

/* Wait for the thread to end and release it. */
void JoinToolThread(ToolThread *thread);

/* The processors the system reports, at least 1. */
unsigned CoreCount(void);

#endif
