/*
 * wininit_text.h -- add a replacement at the next restart to the text of
 * WININIT.INI, the file Windows 95/98 processes before it starts.
 *
 * Portable: extraction_w32.cpp reads the file, calls this and writes the
 * result beside the file before renaming it over.
 *
 * Format notes.  WININIT.INI is profile text: lines ending in CR LF (a
 * lone LF is taken too), sections opened by a line "[name]".  Its section
 * "[Rename]" (any letter case) holds one line per step, processed in file
 * order: "NUL=path" deletes path, "new=old" renames old to new.  The same
 * name stands in it many times ("NUL" once for every file deleted), so it
 * must be edited as lines of text: the profile functions keep one value
 * per name and would drop every earlier "NUL" line.
 */
#ifndef WININIT_TEXT_H
#define WININIT_TEXT_H

#include "package/core_types.h"

/* The bytes AddWininitRename may add to a text: a line break, the section
 * line and its line break, "NUL=", "=", two line breaks and the NUL, beside
 * the destination (twice) and the temporary's lengths. */
#define WININIT_ADDED_FRAME 32

/*
 * Add the two lines "NUL=destination" and "destination=temporary" (each
 * ending in CR LF) to text (length bytes, any bytes, NUL not needed), at
 * the end of its first "[Rename]" section, which keeps every line of the
 * file and their order: the new lines come after the section's last line,
 * before the next section.  Without such a section, a "[Rename]" section
 * holding them is added at the end.  A last line without its line break
 * gets one first.  When the section already holds exactly these two lines
 * one after the other, the text is left as it is: the temporary they name
 * already holds the new file, and a second pair would delete the
 * replacement after the first pair put it in place.
 *
 * Writes the result into out (size bytes) with a NUL behind it and
 * returns its length, or -1 when it does not fit (out is then empty when
 * size allows).  Letter case is ignored in names and paths, as the system
 * ignores it.
 */
long AddWininitRename(const char *text, size_t length, const char *destination,
                      const char *temporary, char *out, size_t size);

#endif
