/*
 * drivers_w32.cpp -- RegisterDriverService: the product's NT driver as a
 * boot-start kernel driver in load order group "Filter", with its "Tag" and
 * "Group" values.
 *
 * The driver services are enumerated in as many calls as they need, each
 * into the same 16,000-byte buffer, continuing from the resume handle: with
 * more drivers than one buffer holds, a single call would fail, the creation
 * of an existing service would be tried and fail, and its "Tag" and "Group"
 * would stay unset.  So a driver service that exists is always found and
 * gives ServiceNotCreated with both values set.
 */
#include "engine/drivers_w32.h"

#include "package/text.h"
#include "uninstall/removal_plan.h"

#define ENUM_BUFFER_SIZE 16000
#define DRIVER_TAG       2
#define SERVICE_KEY_SIZE 192   /* "System\CurrentControlSet\Services\" and a service name, with the NUL */

static const char ServicesKeyRoot[] = "System\\CurrentControlSet\\Services\\";
static const char DriverGroup[] = "Filter";

/* 1 when the manager knows a driver service (kernel, file-system or
 * recognizer driver, in any state) named name, letter case aside. */
static int DriverServiceKnown(SC_HANDLE manager, const char *name)
{
    static ENUM_SERVICE_STATUSA entries[ENUM_BUFFER_SIZE / sizeof(ENUM_SERVICE_STATUSA) + 1];
    DWORD resume = 0;
    for (;;) {
        DWORD needed = 0, count = 0, before = resume;
        BOOL all = EnumServicesStatusA(manager, SERVICE_DRIVER, SERVICE_STATE_ALL, entries, ENUM_BUFFER_SIZE,
                                       &needed, &count, &resume);
        if (!all && GetLastError() != ERROR_MORE_DATA)
            return 0;
        for (DWORD i = 0; i < count; i++)
            if (entries[i].lpServiceName != NULL && SameTextIgnoringCase(entries[i].lpServiceName, name))
                return 1;
        /* Done, or no progress: the next entry alone does not fit the buffer. */
        if (all || count == 0 || resume == before)
            return 0;
    }
}

/* "Tag" = 2 and "Group" = "Filter" in the service's key; a key that
 * cannot be opened leaves both unwritten. */
static void SetDriverValues(const char *name)
{
    char keyPath[SERVICE_KEY_SIZE];
    HKEY key;
    if (!CopyText(keyPath, sizeof keyPath, ServicesKeyRoot) || !AppendText(keyPath, sizeof keyPath, name))
        return;
    if (RegCreateKeyA(HKEY_LOCAL_MACHINE, keyPath, &key) != ERROR_SUCCESS)
        return;
    DWORD tag = DRIVER_TAG;
    RegSetValueExA(key, "Tag", 0, REG_DWORD, (const BYTE *)&tag, sizeof tag);   /* result not reported */
    RegSetValueExA(key, "Group", 0, REG_SZ, (const BYTE *)DriverGroup, sizeof DriverGroup);
    RegCloseKey(key);   /* nothing to do if close fails */
}

int RegisterDriverService(SC_HANDLE manager, const char *serviceName, const char *imagePath)
{
    if (manager == NULL)
        return ServiceNotCreated;   /* nothing can be enumerated or created */
    int result = ServiceNotCreated;
    if (!DriverServiceKnown(manager, serviceName)) {
        /* Wine assigns no tag and stores what the variable held: start at 0. */
        DWORD tag = 0;
        SC_HANDLE service = CreateServiceA(manager, serviceName, serviceName, SERVICE_ALL_ACCESS,
                                           SERVICE_KERNEL_DRIVER, SERVICE_BOOT_START, SERVICE_ERROR_NORMAL,
                                           imagePath, DriverGroup, &tag, NULL, NULL, NULL);
        if (service == NULL)
            return ServiceNotCreated;   /* a non-driver service of that name, no right, a bad name */
        CloseServiceHandle(service);    /* nothing to do if close fails */
        result = ServiceCreated;
    }
    SetDriverValues(serviceName);
    return result;
}
