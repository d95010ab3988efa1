/*
 * core_types.h -- sizes and small types shared by the portable core.
 *
 * The core (script lookup, marker search, package sum, item lines, log
 * records, the codec and its adapters) includes only the C headers and this
 * file; it never sees windows.h.  The Win32 layer uses the same sizes.
 */
#ifndef CORE_TYPES_H
#define CORE_TYPES_H

#include <stddef.h>
#include <stdint.h>

#define SCRIPT_BUFFER_SIZE   32000  /* the SetupScript: script, "MS" line, log records, NUL */
#define VALUE_WORK_SIZE      2048   /* a value as cut out of its line, with its NUL */
#define FOLDER_TEXT_SIZE     128    /* a folder text, ending in a backslash, and its NUL */
#define PATH_TEXT_SIZE       256    /* the PackagePath and item values, with the NUL */
#define TITLE_TEXT_SIZE      64     /* Title and BannerCaption */
#define MESSAGE_TEXT_SIZE    1024   /* a formatted message; wsprintfA cuts there */
#define SEGMENT_MARKER_LENGTH 13    /* the separator between payload segments */

#endif
