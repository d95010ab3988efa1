/*
 * product_lock_w32.h -- one run of a product at a time, install or
 * uninstall, and bringing a running installer's window to the front.
 */
#ifndef PRODUCT_LOCK_W32_H
#define PRODUCT_LOCK_W32_H

#include <windows.h>

/*
 * Take the product's run lock, a named mutex built from its registration
 * key name (BuildProductLockName), and hold it to the end of the process:
 * install mode takes it once the package is loaded, before the wizard
 * asks or changes anything; uninstall mode before its confirmation.
 * Returns 1 when this run holds the lock (and may go on), 0 when another
 * run of the product holds it: that run's window (its uninstall question,
 * or an installer's BannerWindow) has then been brought to the front, and
 * the caller ends with EXIT_ALREADY_RUNNING having changed nothing.
 * Start-up steps that must not run beside another run of the product
 * (replaying what an interrupted run left) come after this call.
 */
int TakeProductLock(const char *keyName);

/* Restore window when it is minimised and bring it to the foreground
 * (the system may refuse the latter; nothing more is done then). */
void BringWindowForward(HWND window);

#endif
