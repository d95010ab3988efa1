/*
 * installed_copy_fixture.cpp -- run installed-copy detection as the welcome
 * page does, for a given Title and "Upgrade" option.
 *
 *   installed_copy_fixture.exe TITLE UPGRADE TARGET [AGAIN]
 *
 * Puts "Title = TITLE" and "Upgrade = UPGRADE" into the SetupScript and reads
 * them as setup loading does, sets the TargetFolder to TARGET, then calls
 * FindInstalledCopy and prints "result: N" and "target: FOLDER".  With
 * AGAIN it then prints "waiting", waits until the file AGAIN exists (at
 * most 120 s) and repeats the detection, as a second press of Next does.
 * It also checks that detection left the SetupScript and LogStart alone.
 * Exit: the last result (0, 1, 2); 5 usage; 6 the SetupScript changed;
 * 7 AGAIN never appeared.
 */
#include <windows.h>

#include <stdio.h>
#include <string.h>

#include "package/container.h"
#include "package/script.h"
#include "package/setup_options.h"
#include "package/streams_w32.h"
#include "package/system_dll_w32.h"
#include "package/text.h"
#include "startup/known_folders.h"
#include "uninstall/installed_copy_w32.h"
#include "uninstall/log.h"

static char ScriptBefore[SCRIPT_BUFFER_SIZE];

static int Detect(void)
{
    int result = FindInstalledCopy();
    printf("result: %d\ntarget: %s\n", result, TargetFolder);
    fflush(stdout);
    return result;
}

int main(int argc, char **argv)
{
    if (argc != 4 && argc != 5) {
        fputs("usage: installed_copy_fixture TITLE UPGRADE TARGET [AGAIN]\n", stderr);
        return 5;
    }
    AssembleSegmentMarker();
    ResolveWindowsFolders();
    if (!LoadSystemDlls()) {
        fputs("installed_copy_fixture: the system DLLs cannot be loaded\n", stderr);
        return 8;
    }
    UseGlobalAllocWorkAreas();
    memset(SetupScript, 0, sizeof SetupScript);
    CopyText(SetupScript, sizeof SetupScript, "Title = ");
    AppendText(SetupScript, sizeof SetupScript, argv[1]);
    AppendText(SetupScript, sizeof SetupScript, "\r\nUpgrade = ");
    AppendText(SetupScript, sizeof SetupScript, argv[2]);
    AppendText(SetupScript, sizeof SetupScript, "\r\n");
    LookupScriptKey("Title", Title, sizeof Title);
    ReadPackageOptions();
    AppendLogMarker();
    size_t logStart = LogStart;
    memcpy(ScriptBefore, SetupScript, sizeof ScriptBefore);
    CopyText(TargetFolder, FOLDER_TEXT_SIZE, argv[3]);
    printf("upgrade: %d %s\n", UpgradeOn, UpgradeFileName);

    int result = Detect();
    if (argc == 5) {
        printf("waiting\n");
        fflush(stdout);
        int i;
        for (i = 0; i < 1200 && GetFileAttributesA(argv[4]) == INVALID_FILE_ATTRIBUTES; i++)
            Sleep(100);
        if (i == 1200)
            return 7;
        result = Detect();
    }
    if (memcmp(ScriptBefore, SetupScript, sizeof ScriptBefore) != 0 || LogStart != logStart) {
        printf("the SetupScript or LogStart changed\n");
        return 6;
    }
    return result;
}
