/*
 * drivers_w32.cpp -- RegisterDriverService: the product's NT driver as a
 * boot-start kernel driver in load order group "Filter", with its "Tag" and
 * "Group" values.
 *
 * One enumeration call into a 16,000-byte buffer looks for a driver
 * service of that name.  With more drivers than the buffer holds, that call
 * fails and the creation is tried; it then fails for an existing service,
 * and the service is looked up by its name instead: when it is a driver,
 * it is the one the enumeration could not list, and it gets its "Tag" and
 * "Group" like any driver that was found.  So a driver service that exists
 * always gives ServiceNotCreated with both values set.  Further enumeration
 * calls from the resume handle would do the same on Windows, but Wine
 * neither fills the buffer nor moves the resume handle when the entries do
 * not fit; the lookup by name works on both.
 */
#include "engine/drivers_w32.h"

#include "engine/undo_w32.h"
#include "package/text.h"
#include "uninstall/removal_plan.h"

#define ENUM_BUFFER_SIZE 16000
#define DRIVER_TAG       2
#define SERVICE_KEY_SIZE 192   /* "System\CurrentControlSet\Services\" and a service name, with the NUL */

static const char ServicesKeyRoot[] = "System\\CurrentControlSet\\Services\\";
static const char DriverGroup[] = "Filter";

/* 1 when one enumeration of the driver services (kernel, file-system and
 * recognizer drivers, in any state) lists one named name, letter case
 * aside.  0 when none does or the enumeration failed. */
static int DriverServiceListed(SC_HANDLE manager, const char *name)
{
    static ENUM_SERVICE_STATUSA entries[ENUM_BUFFER_SIZE / sizeof(ENUM_SERVICE_STATUSA) + 1];
    DWORD needed = 0, count = 0, resume = 0;
    if (!EnumServicesStatusA(manager, SERVICE_DRIVER, SERVICE_STATE_ALL, entries, ENUM_BUFFER_SIZE,
                             &needed, &count, &resume))
        return 0;
    for (DWORD i = 0; i < count; i++)
        if (entries[i].lpServiceName != NULL && SameTextIgnoringCase(entries[i].lpServiceName, name))
            return 1;
    return 0;
}

/* 1 when the manager has a service of that name and it is a driver. */
static int ServiceIsDriver(SC_HANDLE manager, const char *name)
{
    SERVICE_STATUS status;
    SC_HANDLE service = OpenServiceA(manager, name, SERVICE_QUERY_STATUS);
    if (service == NULL)
        return 0;
    int driver = QueryServiceStatus(service, &status) && (status.dwServiceType & SERVICE_DRIVER) != 0;
    CloseServiceHandle(service);   /* nothing to do if close fails */
    return driver;
}

/* "Tag" = 2 and "Group" = "Filter" in the service's key; a key that
 * cannot be opened leaves both unwritten. */
static void SetDriverValues(const char *name)
{
    char keyPath[SERVICE_KEY_SIZE];
    if (!CopyText(keyPath, sizeof keyPath, ServicesKeyRoot) || !AppendText(keyPath, sizeof keyPath, name))
        return;
    DWORD tag = DRIVER_TAG;
    /* results not reported; each value's earlier one is journaled */
    WriteRegistryValue(HKEY_LOCAL_MACHINE, keyPath, "Tag", REG_DWORD, &tag, sizeof tag);
    WriteRegistryValue(HKEY_LOCAL_MACHINE, keyPath, "Group", REG_SZ, DriverGroup, sizeof DriverGroup);
}

int RegisterDriverService(SC_HANDLE manager, const char *serviceName, const char *imagePath)
{
    if (manager == NULL)
        return ServiceNotCreated;   /* nothing can be enumerated or created */
    int result = ServiceNotCreated;
    if (!DriverServiceListed(manager, serviceName)) {
        /* Wine assigns no tag and stores what the variable held: start at 0. */
        DWORD tag = 0;
        if (!JournalServiceMade(serviceName))
            return ServiceNotCreated;   /* the journal failed: LogFullStop stops the sequence */
        SC_HANDLE service = CreateServiceA(manager, serviceName, serviceName, SERVICE_ALL_ACCESS,
                                           SERVICE_KERNEL_DRIVER, SERVICE_BOOT_START, SERVICE_ERROR_NORMAL,
                                           imagePath, DriverGroup, &tag, NULL, NULL, NULL);
        if (service != NULL) {
            CloseServiceHandle(service);   /* nothing to do if close fails */
            result = ServiceCreated;
        } else if (GetLastError() != ERROR_SERVICE_EXISTS || !ServiceIsDriver(manager, serviceName)) {
            return ServiceNotCreated;   /* a service that is no driver, no right, a bad name */
        }
    }
    SetDriverValues(serviceName);
    return result;
}
