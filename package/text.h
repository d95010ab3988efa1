/*
 * text.h -- bounded copies into fixed, NUL-terminated buffers.
 *
 * Every copy into a fixed buffer in the program goes through these, so no
 * text is ever written past its buffer.
 */
#ifndef TEXT_H
#define TEXT_H

#include "package/core_types.h"

/* Copy src into dst (size bytes, NUL included).  Returns 1 when the whole
 * text fitted, 0 when it had to be cut; dst is terminated either way (size 0
 * writes nothing and returns 0). */
int CopyText(char *dst, size_t size, const char *src);

/* Append src behind the text already in dst; same results as CopyText. */
int AppendText(char *dst, size_t size, const char *src);

#endif
