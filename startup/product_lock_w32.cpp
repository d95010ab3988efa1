/*
 * product_lock_w32.cpp -- the run lock: a named mutex per product, which
 * Windows 95 has as well as NT.
 *
 * The lock is owned, not merely created: a run that ends in any way, a
 * crash or a kill included, gives it up with its process, and the next
 * run's wait then takes it (abandoned).  The BannerWindow rule at start-up
 * stays as it is; it cannot keep a second run of the same product off,
 * since an unattended run shows its banner only once loaded, and an
 * uninstaller shows none.
 *
 * Choices made here:
 *  - On NT the name is made in the "Global\" namespace first, so that runs
 *    in two sessions of one machine (fast user switching, terminal
 *    sessions) share the lock as they share the product's files and keys.
 *    A system without that namespace (NT 4.0 without terminal services)
 *    refuses the prefix; the plain name is used there.
 *  - A lock that exists but this user may not open (made by another user's
 *    run, whose mutex keeps its maker's rights) counts as held.
 *  - When the system cannot make the mutex at all (an object of another
 *    kind squats on the name), the run goes on without a lock, as runs did
 *    before there was one: refusing would keep the product from ever being
 *    installed or removed on that machine.
 */
#include "startup/product_lock_w32.h"

#include <string.h>

#include "package/script.h"
#include "package/text.h"
#include "startup/known_folders.h"
#include "startup/product_lock.h"

#define RUNNING_CLASS  "ZQSu"     /* the BannerWindow's class */
#define MESSAGE_CLASS  "#32770"   /* the class of a message box */
#define GLOBAL_PREFIX  "Global\\"
#define CAPTION_SIZE   128        /* the uninstall caption, as uninstall mode holds it */

static HANDLE ProductLock;   /* held, never closed: the process's end gives it up */

void BringWindowForward(HWND window)
{
    if (IsIconic(window))
        ShowWindow(window, SW_RESTORE);
    SetForegroundWindow(window);   /* the system may refuse; nothing more to do */
}

/* The run that holds the lock: its uninstall question (a message box with
 * the product's uninstall caption), else an installer's BannerWindow. */
static void BringHolderForward(void)
{
    char caption[CAPTION_SIZE];
    LookupScriptKey("UninstallTitle", caption, sizeof caption);
    HWND holder = FindWindowA(MESSAGE_CLASS, caption);
    if (holder == NULL)
        holder = FindWindowA(RUNNING_CLASS, NULL);
    if (holder != NULL)
        BringWindowForward(holder);
}

/* CreateMutexA for name, "Global\" first on NT.  NULL when the system
 * made none; *denied is then set when one exists that this user may not
 * open. */
static HANDLE CreateLockMutex(const char *name, int *denied)
{
    char global[sizeof GLOBAL_PREFIX + PRODUCT_LOCK_NAME_SIZE];
    HANDLE mutex;
    *denied = 0;
    if (IsWindowsNT() && CopyText(global, sizeof global, GLOBAL_PREFIX) &&
        AppendText(global, sizeof global, name)) {
        mutex = CreateMutexA(NULL, FALSE, global);
        if (mutex != NULL)
            return mutex;
        if (GetLastError() == ERROR_ACCESS_DENIED) {
            *denied = 1;
            return NULL;
        }
    }
    mutex = CreateMutexA(NULL, FALSE, name);
    if (mutex == NULL && GetLastError() == ERROR_ACCESS_DENIED)
        *denied = 1;
    return mutex;
}

int TakeProductLock(const char *keyName)
{
    char name[PRODUCT_LOCK_NAME_SIZE];
    char folded[PRODUCT_LOCK_NAME_SIZE];
    int denied;
    if (ProductLock != NULL)
        return 1;   /* this run holds it already */
    /* The registry folds the letters of the whole ANSI code page, not
     * only ASCII's; so does the name. */
    if (!CopyText(folded, sizeof folded, keyName))
        return 1;   /* no key name is that long: the Title's buffer is smaller */
    CharUpperBuffA(folded, (DWORD)strlen(folded));
    if (!BuildProductLockName(folded, name, sizeof name))
        return 1;
    HANDLE mutex = CreateLockMutex(name, &denied);
    if (mutex == NULL) {
        if (!denied)
            return 1;   /* no lock to be had: go on as before */
        BringHolderForward();
        return 0;
    }
    DWORD waited = WaitForSingleObject(mutex, 0);
    if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) {
        ProductLock = mutex;
        return 1;
    }
    CloseHandle(mutex);   /* nothing to do if close fails */
    if (waited != WAIT_TIMEOUT)
        return 1;   /* the wait itself failed: no lock to be had */
    BringHolderForward();
    return 0;
}
