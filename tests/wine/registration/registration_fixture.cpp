/*
 * registration_fixture.cpp -- runs the uninstaller registration, the
 * driver registration and the restart of setup.exe on their own, so the
 * end-to-end tests can reach the cases a whole installation rarely meets.
 *
 *   registration_fixture register PACKAGE [TARGET]
 *       load PACKAGE as setup.exe loads itself (notice included), set the
 *       target folder, call RegisterUninstaller, then commit (or, after a
 *       stop, roll back) as the sequence does; messages close by
 *       themselves (AutoMode)
 *   registration_fixture driver NAME IMAGE
 *       RegisterDriverService with the local manager
 *   registration_fixture drivers PREFIX COUNT
 *       create COUNT demand-start kernel-driver services PREFIX1..PREFIXn
 *       with long display names (more than one enumeration buffer holds)
 *   registration_fixture service NAME
 *       create an own-process service NAME (not a driver)
 *   registration_fixture denykey KEY
 *       create HKEY_LOCAL_MACHINE\KEY and give it an empty access list,
 *       so that nobody may create subkeys or set values in it
 *   registration_fixture restart
 *       RestartSystem
 * Prints "key: value" lines; exit 0 when the command ran, 2 on bad usage.
 */
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "engine/drivers_w32.h"
#include "engine/log_room_w32.h"
#include "engine/restart_w32.h"
#include "engine/undo_w32.h"
#include "engine/uninstaller_registration_w32.h"
#include "package/container.h"
#include "package/loading_w32.h"
#include "package/script.h"
#include "package/streams_w32.h"
#include "package/system_dll_w32.h"
#include "package/text.h"
#include "startup/known_folders.h"
#include "uninstall/log.h"
#include "uninstall/uninstall_engine_w32.h"
#include "wizard/wizard_state.h"

HINSTANCE ModuleInstance;

static int Register(const char *package, const char *target)
{
    CopyText(PackagePath, sizeof PackagePath, package);
    if (!LoadSetup()) {
        printf("loaded: 0\n");
        return 1;
    }
    CopyText(TargetFolder, sizeof TargetFolder, target);
    AutoMode = 1;
    int result = RegisterUninstaller(NULL);
    printf("result: %d\nfailure_passed_over: %d\ncancel_requested: %d\nlog_path: %s\n", result,
           FailurePassedOver, CancelRequested, LogPath);
    /* As the copy sequence ends: a stop rolls the registration back, any
     * other end commits it. */
    if (LogFullStop)
        printf("rolled_back: %d\n", RollBackRun());
    else
        CommitRun();
    char letter, value[LOG_VALUE_SIZE];
    const char *at = SetupScript + LogStart;
    while ((at = NextLogRecord(at, &letter, value, sizeof value)) != NULL)
        printf("record: %c=%s\n", letter, value);
    return 0;
}

static int Driver(const char *name, const char *image)
{
    SC_HANDLE manager = OpenSCManagerA(NULL, NULL, SC_MANAGER_ALL_ACCESS);
    printf("result: %d\n", RegisterDriverService(manager, name, image));
    if (manager != NULL)
        CloseServiceHandle(manager);
    return 0;
}

static int CreateServices(const char *prefix, int count, DWORD type)
{
    SC_HANDLE manager = OpenSCManagerA(NULL, NULL, SC_MANAGER_ALL_ACCESS);
    int made = 0;
    for (int i = 1; i <= count && manager != NULL; i++) {
        char name[64], display[240];
        snprintf(name, sizeof name, count > 1 ? "%s%d" : "%s", prefix, i);
        snprintf(display, sizeof display, "%s %0200d", name, i);
        SC_HANDLE service = CreateServiceA(manager, name, display, SERVICE_ALL_ACCESS, type,
                                           SERVICE_DEMAND_START, SERVICE_ERROR_IGNORE,
                                           "C:\\windows\\system32\\drivers\\none.sys", NULL, NULL, NULL,
                                           NULL, NULL);
        if (service != NULL) {
            made++;
            CloseServiceHandle(service);
        }
    }
    printf("created: %d\n", made);
    if (manager != NULL)
        CloseServiceHandle(manager);
    return 0;
}

static int DenyKey(const char *path)
{
    HKEY key;
    SECURITY_DESCRIPTOR descriptor;
    ACL empty;
    int denied = RegCreateKeyExA(HKEY_LOCAL_MACHINE, path, 0, NULL, 0, KEY_ALL_ACCESS, NULL, &key, NULL) ==
                 ERROR_SUCCESS;
    if (denied) {
        denied = InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) &&
                 InitializeAcl(&empty, sizeof empty, ACL_REVISION) &&
                 SetSecurityDescriptorDacl(&descriptor, TRUE, &empty, FALSE) &&
                 RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, &descriptor) == ERROR_SUCCESS;
        RegCloseKey(key);
    }
    printf("denied: %d\n", denied);
    return 0;
}

int main(int argc, char **argv)
{
    ModuleInstance = GetModuleHandleA(NULL);
    AssembleSegmentMarker();
    ResolveKnownFolders();
    if (!LoadSystemDlls()) {
        fprintf(stderr, "registration_fixture: the system DLLs cannot be loaded\n");
        return 3;
    }
    UseGlobalAllocWorkAreas();
    setvbuf(stdout, NULL, _IONBF, 0);
    if (argc >= 3 && strcmp(argv[1], "register") == 0)
        return Register(argv[2], argc >= 4 ? argv[3] : "");
    if (argc == 4 && strcmp(argv[1], "driver") == 0)
        return Driver(argv[2], argv[3]);
    if (argc == 4 && strcmp(argv[1], "drivers") == 0)
        return CreateServices(argv[2], atoi(argv[3]), SERVICE_KERNEL_DRIVER);
    if (argc == 3 && strcmp(argv[1], "service") == 0)
        return CreateServices(argv[2], 1, SERVICE_WIN32_OWN_PROCESS);
    if (argc == 3 && strcmp(argv[1], "denykey") == 0)
        return DenyKey(argv[2]);
    if (argc == 2 && strcmp(argv[1], "restart") == 0) {
        printf("result: %d\n", RestartSystem());
        return 0;
    }
    fprintf(stderr, "usage: registration_fixture register PACKAGE [TARGET] | driver NAME IMAGE |\n"
                    "       drivers PREFIX COUNT | service NAME | denykey KEY | restart\n");
    return 2;
}
