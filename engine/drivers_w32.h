/*
 * drivers_w32.h -- the NT driver service of the product.
 */
#ifndef DRIVERS_W32_H
#define DRIVERS_W32_H

#include <windows.h>

#define ServiceNotCreated 0   /* a driver service of that name exists, or the creation failed */
#define ServiceCreated    1   /* this call created the service */

/* Make serviceName a boot-start kernel driver in group "Filter" with the
 * image imagePath, unless a driver service of that name exists; then set
 * its "Tag" (2) and "Group" ("Filter") values.  manager may be NULL. */
int RegisterDriverService(SC_HANDLE manager, const char *serviceName, const char *imagePath);

#endif
