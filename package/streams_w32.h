/*
 * streams_w32.h -- the stream adapters' work areas from the system's global
 * memory on Windows.
 */
#ifndef STREAMS_W32_H
#define STREAMS_W32_H

#include <stddef.h>

/* Make the adapters take their work areas with GlobalAlloc (moveable,
 * zero-filled) and GlobalLock, and give them back with GlobalUnlock and
 * GlobalFree.  Start-up calls this once, before the first adapter call;
 * until then the adapters use calloc and free, which work as well. */
void UseGlobalAllocWorkAreas(void);

/* The two procedures it installs: a zero-filled, locked block, or NULL;
 * and its release. */
void *GlobalAllocWorkArea(size_t size);
void GlobalFreeWorkArea(void *area);

#endif
