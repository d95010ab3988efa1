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

/* Controls of the wizard's pages. */
#define IDC_FOLDER_FIELD     1002   /* directory page: the folder */
#define IDC_FOLDER_LABEL     1003   /* directory page: "MsgGetDir2" */
#define IDC_PROGRESS_BAR     1004   /* copy page: progress 0..100 */
#define IDC_STATUS_TEXT      1006   /* every page: the status line */
#define IDC_EXPLANATION      1007   /* every page: the explanation */
#define IDC_CURRENT_ITEM     1008   /* copy page: "MsgCopying3", formatted */
#define IDC_PERCENT_TEXT     1009   /* copy page: the percentage */
#define IDC_DETAILS_BUTTON   1011   /* finish page: shows and hides the details */
#define IDC_SIDE_PICTURE     1012   /* every page: bitmap 105 */
#define IDC_DETAILS_LIST     1013   /* finish page: the details list */
#define IDC_BROWSE_BUTTON    1014   /* directory page: the folder browser */
#define IDC_DEFAULT_BUTTON   1017   /* directory page: back to the DefaultTargetFolder */

/* Timers of the pages. */
#define AUTO_ADVANCE_TIMER   69     /* AutoMode: a page presses its button after 1,555 ms */
#define AUTO_ADVANCE_MS      1555
#define COPY_START_TIMER     70     /* the copy page starts the sequence 500 ms after it shows */
#define COPY_START_MS        500

#endif
