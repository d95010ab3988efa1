/*
 * run_wizard_w32.cpp -- where start-up hands a loaded package to the wizard.
 *
 * The wizard (banner window and pages) is not part of the program yet, so
 * a package that loaded ends here: the DialogsFont, which the banner window
 * would own and delete, is deleted, and the run ends with EXIT_DONE.  The
 * wizard's own RunWizard replaces this file.
 */
#include "startup/run_wizard_w32.h"

#include "package/loading_w32.h"
#include "startup/exit_codes.h"

int RunWizard(void)
{
    if (DialogsFont != NULL) {
        DeleteObject(DialogsFont);   /* nothing to do if it fails */
        DialogsFont = NULL;
    }
    return EXIT_DONE;
}
