/*
 * product_lock.cpp -- the name of a product's run lock, from its
 * registration key name.
 */
#include "startup/product_lock.h"

#include <string.h>

#include "package/text.h"

#define LOCK_NAME_PREFIX "SetupRun."

int BuildProductLockName(const char *keyName, char *out, size_t size)
{
    if (!CopyText(out, size, LOCK_NAME_PREFIX))
        goto cut;
    for (const char *p = keyName; *p; p++) {
        char one[2] = { *p, 0 };
        // piece points at one, so upper-casing one[0] below also changes what is appended: "a%b"
        // gives "SetupRun.A%25B".
        const char *piece = one;
        if (*p == '\\')
            piece = "%5C";
        else if (*p == '%')
            piece = "%25";
        else if (*p >= 'a' && *p <= 'z')
            one[0] = (char)(*p - 'a' + 'A');
        if (!AppendText(out, size, piece))
            goto cut;
    }
    return 1;
cut:
    // A name cut short could equal that of another long key, so none is left; with size 0 there is
    // no byte to clear.
    if (size != 0)
        out[0] = 0;
    return 0;
}
