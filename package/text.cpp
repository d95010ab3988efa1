/*
 * text.cpp -- bounded copies into fixed, NUL-terminated buffers.
 */
#include "package/text.h"

#include <string.h>

int CopyText(char *dst, size_t size, const char *src)
{
    if (size == 0)
        return 0;
    size_t len = strlen(src);
    if (len < size) {
        memcpy(dst, src, len + 1);
        return 1;
    }
    memcpy(dst, src, size - 1);
    dst[size - 1] = 0;
    return 0;
}

int AppendText(char *dst, size_t size, const char *src)
{
    size_t used = strnlen(dst, size);
    if (used >= size)
        return 0;   /* dst was not terminated within its size: leave it alone */
    return CopyText(dst + used, size - used, src);
}
