/*
 * work_areas_w32.cpp -- the stream adapters' work areas from the system's
 * global memory from the start (streams_w32.cpp).  setup.exe links this in
 * place of work_areas.cpp, since it has no C library to take calloc from.
 */
#include "package/streams.h"
#include "package/streams_w32.h"

void *(*AllocWorkArea)(size_t size) = GlobalAllocWorkArea;
void (*FreeWorkArea)(void *area) = GlobalFreeWorkArea;
