/*
 * resource.h -- the ids of setup.exe's resources and of the controls in
 * its dialog templates.  The wizard pages and the start-up notice find
 * their templates and controls by these numbers; they are part of the
 * program's interface (a test robot reads controls by id).
 */
#ifndef RESOURCE_H
#define RESOURCE_H

/* Templates, bitmap and icon. */
#define IDD_WELCOME_PAGE   102
#define IDD_DIRECTORY_PAGE 103
#define IDD_COPY_PAGE      104
#define IDB_SIDE_PICTURE   105   /* 117 x 229 pixels, 16 colours */
#define IDI_SETUP          106   /* icon group: notice, banner window class, wizard */
#define IDD_FINISH_PAGE    107
#define IDD_STARTUP_NOTICE 115

/* Controls of the start-up notice. */
#define IDC_NOTICE_ICON    1000   /* never addressed; a static needs an id of its own */
#define IDC_NOTICE_TEXT    1001

#endif
