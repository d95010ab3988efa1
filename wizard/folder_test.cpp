/*
 * folder_test.cpp -- the directory page's folder decision (folder_test.h).
 */
#include "wizard/folder_test.h"

#include <string.h>

#include "package/name_rules.h"
#include "package/text.h"

#define MAX_FOLDER_NAME 255

int TestFileName(int n, char *out, size_t size)
{
    char name[TEST_NAME_SIZE] = "\\UMBA";
    size_t at = 5;
    if (n < 0 || n >= TEST_FILE_NAMES)
        return 0;
    if (n >= 10)
        name[at++] = (char)('0' + n / 10);
    if (n > 0)
        name[at++] = (char)('0' + n % 10);
    memcpy(name + at, ".TST", 5);
    return CopyText(out, size, name);
}

size_t FolderRootLength(const char *folder)
{
    if (((folder[0] >= 'A' && folder[0] <= 'Z') || (folder[0] >= 'a' && folder[0] <= 'z')) &&
        folder[1] == ':')
        return folder[2] == 0 || folder[2] == '\\' ? 2 : 0;
    if (folder[0] != '\\' || folder[1] != '\\')
        return 0;
    const char *server = folder + 2;
    const char *share = strchr(server, '\\');
    if (share == NULL || share == server || share[1] == 0 || share[1] == '\\')
        return 0;
    const char *end = strchr(share + 1, '\\');
    return end != NULL ? (size_t)(end - folder) : strlen(folder);
}

int IsValidFolderName(const char *name, size_t length)
{
    /* The item destinations' name rule; "." and "..", steps there, end in
     * a period here. */
    return length != 0 && length <= MAX_FOLDER_NAME && name[length - 1] != '.' &&
           CheckNamePart(name, length) == NameSound;
}

/* 1 when every level of folder behind its root (root characters) is a
 * valid folder name. */
static int LevelsAreValid(const char *folder, size_t root)
{
    const char *at = folder + root;
    while (*at == '\\') {
        const char *name = at + 1;
        const char *end = strchr(name, '\\');
        size_t length = end != NULL ? (size_t)(end - name) : strlen(name);
        if (!IsValidFolderName(name, length))
            return 0;
        at = name + length;
    }
    return *at == 0;
}

/* The nearest existing parent of a missing absolute folder decides. */
static int MissingFolderAccepted(const char *folder, FolderProbe probe, void *ctx)
{
    char parent[FOLDER_FIELD_LIMIT + 1];
    size_t root = FolderRootLength(folder);
    if (root == 0 || !LevelsAreValid(folder, root))
        return 0;
    CopyText(parent, sizeof parent, folder);
    for (;;) {
        size_t length = strlen(parent);
        if (length <= root)
            return 0;   /* the root itself is missing: no drive or share there */
        while (length > root && parent[length - 1] != '\\')
            length--;
        parent[length > root ? length - 1 : root] = 0;
        int found = probe(ctx, parent);
        if (found != FolderMissing)
            return found == FolderWritable;
    }
}

int FolderFieldTakes(const char *field)
{
    size_t length = strlen(field);
    if (length > 0 && field[length - 1] == '\\')
        length--;
    return length <= FOLDER_FIELD_LIMIT;
}

int DecideTargetFolder(const char *field, FolderProbe probe, void *ctx, char *target, size_t size)
{
    char folder[FOLDER_FIELD_LIMIT + 2];
    if (!FolderFieldTakes(field))
        return 0;   /* cut, it would name another folder */
    CopyText(folder, sizeof folder, field);   /* fits: checked above */
    size_t length = strlen(folder);
    if (length > 0 && folder[length - 1] == '\\')
        folder[length - 1] = 0;
    if (FolderRootLength(folder) == 0)
        return 0;   /* relative: the program's current folder would decide where it lands */
    int found = probe(ctx, folder);
    if (found == FolderRefused || (found == FolderMissing && !MissingFolderAccepted(folder, probe, ctx)))
        return 0;
    char chosen[FOLDER_FIELD_LIMIT + 2];
    CopyText(chosen, sizeof chosen, folder);
    AppendText(chosen, sizeof chosen, "\\");
    return CopyText(target, size, chosen);
}
