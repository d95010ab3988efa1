/*
 * product_lock.h -- the name of the lock that lets one run of a product
 * (install or uninstall) go on at a time.
 *
 * Portable: product_lock_w32.cpp creates the named mutex from it.
 */
#ifndef PRODUCT_LOCK_H
#define PRODUCT_LOCK_H

#include "package/core_types.h"

/* "SetupRun." and a key name of TITLE_TEXT_SIZE - 1 characters, each
 * written as up to three, and the NUL: well inside the 260 characters the
 * system takes for a mutex name, with room for a "Global\" in front. */
#define PRODUCT_LOCK_NAME_SIZE 256

/*
 * The lock's name for a registration key name (the UninstallKeyName):
 * "SetupRun." followed by the key name with its ASCII letters in upper
 * case, since the registry does not tell "Acme" from "ACME", and every
 * backslash written as "%5C" and every "%" as "%25": the system takes no
 * backslash in a mutex name, and the escape keeps two key names from ever
 * sharing a lock ("a\b" and "a/b" stay apart).  Returns 1, or 0 (out
 * emptied) when the name does not fit out (size bytes).
 */
int BuildProductLockName(const char *keyName, char *out, size_t size);

#endif
