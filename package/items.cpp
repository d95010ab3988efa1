/*
 * items.cpp -- read item lines and build the ItemTable.
 *
 * Format notes: the first field ends at the first tab, CR, "," or the end of
 * the value and loses its trailing blanks; so a tab between a shortcut's
 * first field and its comma makes the line wrong.  A shortcut's second field
 * starts after the comma and any blanks and tabs, and ends the same way.
 * Anything after a file item's first field is ignored.
 */
#include "package/items.h"

#include <string.h>

#include "package/container.h"
#include "package/name_rules.h"
#include "package/script.h"
#include "package/text.h"

InstallItem ItemTable[MAX_ITEMS];
uint32_t ItemCount;
uint32_t TotalItemBytes;

void ResetItemTable(void)
{
    memset(ItemTable, 0, sizeof ItemTable);
    ItemCount = 0;
    TotalItemBytes = 0;
}

int IsShortcutKind(char kind) { return kind == 'P'; }

/* Length of the field at p: up to NUL, tab, CR or ",", trailing blanks off. */
static size_t FieldLength(const char *p, size_t *end)
{
    size_t n = 0;
    while (p[n] != 0 && p[n] != '\t' && p[n] != '\r' && p[n] != ',')
        n++;
    *end = n;
    while (n > 0 && p[n - 1] == ' ')
        n--;
    return n;
}

int ReadItemLine(const char *value, InstallItem *entry)
{
    size_t end;
    size_t length = FieldLength(value, &end);
    if (length < 2 || value[1] != '|')
        return 0;
    const char *path = value + 2;
    size_t pathLength = length - 2;
    if (pathLength > 0 && path[0] == '\\' && !KeepsUncStart(value[0], path)) {
        path++;
        pathLength--;
    }
    if (pathLength + 2 >= ITEM_TEXT_SIZE)
        return 0;
    entry->pathSpec[0] = value[0];
    entry->pathSpec[1] = '|';
    memcpy(entry->pathSpec + 2, path, pathLength);
    entry->pathSpec[pathLength + 2] = 0;
    entry->source[0] = 0;
    if (!IsShortcutKind(value[0]))
        return 1;

    if (value[end] != ',')
        return 0;
    const char *target = value + end + 1;
    while (*target == ' ' || *target == '\t')
        target++;
    size_t targetLength = FieldLength(target, &end);
    if (targetLength == 0 || targetLength >= ITEM_TEXT_SIZE)
        return 0;
    memcpy(entry->source, target, targetLength);
    entry->source[targetLength] = 0;
    return 1;
}

int BuildItemTable(FileSeam *package, long secondMarker, const char *packagePath, int destinations,
                   char *wrongLine, size_t wrongSize)
{
    ResetItemTable();
    long previous = secondMarker;
    char value[ITEM_VALUE_SIZE];
    for (int number = 1; number <= LAST_ITEM_NUMBER; number++) {
        /* "Item" and the number in at least two decimal digits ("Item01",
         * "Item100"), built by hand: the C library's formatting would bring
         * its locale code, and imports Windows 95 lacks, into setup.exe. */
        char key[8] = "Item";
        size_t n = 4;
        if (number >= 100)
            key[n++] = (char)('0' + number / 100);
        key[n++] = (char)('0' + number / 10 % 10);
        key[n++] = (char)('0' + number % 10);
        key[n] = 0;
        LookupScriptKey(key, value, sizeof value);
        if (value[0] == '<')
            continue;
        if (ItemCount == MAX_ITEMS)
            goto wrong;
        {
            InstallItem *entry = &ItemTable[ItemCount];
            if (!ReadItemLine(value, entry))
                goto wrong;
            if (destinations != DestinationsUnchecked &&
                CheckItemDestination(entry->pathSpec, destinations == DestinationsNoTarget, NULL, NULL) !=
                    DestinationSound)
                goto wrong;
            if (IsShortcutKind(entry->pathSpec[0])) {
                entry->segmentOffset = 0;
                entry->segmentLength = ShortcutItemBytes;
            } else {
                long next = FindSegmentMarker(package, previous + SEGMENT_MARKER_LENGTH);
                if (next < 0)
                    goto wrong;
                if (!CopyText(entry->source, sizeof entry->source, packagePath))
                    goto wrong;
                entry->segmentOffset = (uint32_t)(previous + SEGMENT_MARKER_LENGTH);
                entry->segmentLength = (uint32_t)(next - previous - SEGMENT_MARKER_LENGTH);
                previous = next;
            }
            TotalItemBytes += entry->segmentLength;
            ItemCount++;
        }
    }
    return 1;
wrong:
    CopyText(wrongLine, wrongSize, value);
    return 0;
}
