/*
 * loading_w32.h -- setup loading: read and check the package, show the
 * start-up notice, fill the options and the ItemTable.
 *
 * The options themselves (UpgradeOn, UninstallerOn, RestartNeeded, the
 * DefaultTargetFolder, the registry names, ...) are declared in
 * package/setup_options.h; the Title and the SetupScript in
 * package/script.h; the ItemTable in package/items.h.  This unit adds what
 * only the Win32 side can hold.
 */
#ifndef LOADING_W32_H
#define LOADING_W32_H

#include <windows.h>

extern HFONT DialogsFont;        /* from "DialogsFontFace"/"DialogsFontSize"; NULL for none; the BannerWindow deletes it */
extern FILETIME PackageFileTime; /* UTC time given to every file the installation writes */

/* Why LoadSetup returned 0, for the exit code. */
#define LoadInvalidPackage 1     /* the invalid-package message was shown */
#define LoadHandedOver     2     /* a newer package on drive A was started */
extern int LoadSetupEnd;         /* set by LoadSetup when it returns 0 */

/* The one text the program holds of its own. */
extern const char InvalidPackageText[];

/*
 * Read the package the program was started from (PackagePath).  Returns 1
 * when the options and the ItemTable are filled and the wizard may run;
 * 0 when the program must end, with LoadSetupEnd telling why.  Nothing is
 * written to disk; the start-up notice is gone when it returns.
 */
int LoadSetup(void);

#endif
