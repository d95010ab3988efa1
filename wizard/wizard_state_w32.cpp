/*
 * wizard_state_w32.cpp -- the wizard's shared state (wizard_state.h says
 * who sets and reads each).
 */
#include "wizard/wizard_state.h"

int AutoMode;
char BannerCaption[TITLE_TEXT_SIZE] = "Setup";
HWND WizardWindow;
HWND BannerWindow;
int CancelRequested;
int CopyingStarted;
int CopyingActive;
int DirectoryPageSeen;
int FailurePassedOver;
int WizardExitCode = -1;
int CommandLineFolderGiven;
char CommandLineFolder[FOLDER_TEXT_SIZE];
