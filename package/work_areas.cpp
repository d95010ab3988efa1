/*
 * work_areas.cpp -- the stream adapters' work areas from the C library:
 * calloc and free.  The default of every program that links the C runtime;
 * setup.exe links work_areas_w32.cpp in its place.
 */
#include <stdlib.h>

#include "package/streams.h"

static void *CallocWorkArea(size_t size) { return calloc(1, size); }
static void FreeCallocWorkArea(void *area) { free(area); }

void *(*AllocWorkArea)(size_t size) = CallocWorkArea;
void (*FreeWorkArea)(void *area) = FreeCallocWorkArea;
