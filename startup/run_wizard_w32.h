/*
 * run_wizard_w32.h -- the wizard's entry, called by start-up once the
 * package is loaded.
 */
#ifndef RUN_WIZARD_W32_H
#define RUN_WIZARD_W32_H

/* Run the installation wizard until the BannerWindow is destroyed and
 * return the process exit code (startup/exit_codes.h). */
int RunWizard(void);

#endif
