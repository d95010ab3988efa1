/*
 * file_list.cpp -- the engine's FileList and the directory listing rules.
 *
 * The directory search itself is the Win32 layer's (FindFirstFileA); this
 * unit decides what each found name does to the list.
 */
#include "uninstall/file_list.h"

#include <string.h>

char FileList[FILE_LIST_SIZE];

static const char ListEnd[] = "...\r\n";
#define LIST_END_LENGTH (sizeof ListEnd - 1)

static int Ended;   /* the list ends with "..." and takes no more entries */

void ResetFileList(void)
{
    FileList[0] = 0;
    Ended = 0;
}

void EndFileList(void)
{
    if (Ended)
        return;
    size_t used = strlen(FileList);
    /* AddToFileList keeps this room free; a list ended twice writes once. */
    if (used + LIST_END_LENGTH + 1 <= FILE_LIST_SIZE)
        memcpy(FileList + used, ListEnd, LIST_END_LENGTH + 1);
    Ended = 1;
}

int FileListEnded(void)
{
    return Ended;
}

int AddToFileList(const char *entry)
{
    if (Ended)
        return 0;
    size_t used = strlen(FileList);
    size_t len = strlen(entry);
    /* The entry, its CR LF, the room for a later "..." end and the NUL. */
    if (used + len + 2 + LIST_END_LENGTH + 1 > FILE_LIST_SIZE) {
        EndFileList();
        return 0;
    }
    memcpy(FileList + used, entry, len);
    memcpy(FileList + used + len, "\r\n", 3);
    return 1;
}

int AddListingEntry(const char *name, int *counted)
{
    if (name[0] == '.')
        return 1;
    if (*counted >= LISTING_MAX_NAMES) {
        EndFileList();
        return 0;
    }
    AddToFileList(name);
    (*counted)++;
    return 1;
}

int ListingResult(int counted)
{
    return counted > 0 ? 2 : 1;
}
