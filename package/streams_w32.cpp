/*
 * streams_w32.cpp -- work areas for the stream adapters from GlobalAlloc.
 *
 * The block is moveable, so it is locked for the length of the call; the
 * locked pointer leads back to its handle through GlobalHandle.
 */
#include <windows.h>

#include "package/streams.h"
#include "package/streams_w32.h"

void *GlobalAllocWorkArea(size_t size)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    if (block == NULL)
        return NULL;
    void *area = GlobalLock(block);
    if (area == NULL)
        GlobalFree(block);
    return area;
}

void GlobalFreeWorkArea(void *area)
{
    HGLOBAL block = GlobalHandle(area);
    if (block == NULL)
        return;   /* not one of ours: nothing to give back */
    GlobalUnlock(block);
    GlobalFree(block);   /* nothing to do if the release fails */
}

void UseGlobalAllocWorkAreas(void)
{
    AllocWorkArea = GlobalAllocWorkArea;
    FreeWorkArea = GlobalFreeWorkArea;
}
