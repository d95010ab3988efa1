/*
 * stoppable_driver.c -- the smallest kernel driver Wine loads and unloads:
 * DriverEntry sets an unload routine, so the service can be started and
 * stopped.  The full-removal tests install it as the product's NT driver,
 * because a service is deleted only once it could be stopped.
 */
#include <ddk/wdm.h>
static void NTAPI Unload(PDRIVER_OBJECT driver) { (void)driver; }
NTSTATUS NTAPI DriverEntry(PDRIVER_OBJECT driver, PUNICODE_STRING path)
{
    (void)path;
    driver->DriverUnload = Unload;
    return STATUS_SUCCESS;
}
