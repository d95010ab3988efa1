/* threads_std.cpp -- the tool's thread calls on the C++ library. */
#include "supack/threads.h"

#include <new>
#include <thread>

struct ToolThread {
    std::thread thread;
};

ToolThread *StartToolThread(void (*run)(void *arg), void *arg)
{
    ToolThread *t = new (std::nothrow) ToolThread;
    if (!t)
        return NULL;
    try {
        t->thread = std::thread(run, arg);
    } catch (...) {   /* std::system_error: the system has no thread left to give */
        delete t;
        return NULL;
    }
    return t;
}

void JoinToolThread(ToolThread *thread)
{
    thread->thread.join();
    delete thread;
}

unsigned CoreCount(void)
{
    unsigned n = std::thread::hardware_concurrency();
    return n ? n : 1;   /* 0: the library cannot tell */
}
