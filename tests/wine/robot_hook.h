/*
 * robot_hook.h -- what robot.exe and its probe DLL (robot_hook.dll) agree on.
 */
#ifndef ROBOT_HOOK_H
#define ROBOT_HOOK_H

#define ICON_PROBE_MESSAGE "TestbedRobotIconProbe" /* registered window message */
#define ROBOT_HOOK_DLL     "robot_hook.dll"        /* beside robot.exe */
#define ROBOT_HOOK_PROC    "ProbeHook"             /* exported undecorated (--kill-at) */
#define MSGBOX_ICON_ID     1088                    /* the static control holding a message box's icon */

/* The probe's replies.  0 is never sent: it means the probe did not run. */
#define ICON_KIND_ERROR       1
#define ICON_KIND_QUESTION    2
#define ICON_KIND_WARNING     3
#define ICON_KIND_INFORMATION 4
#define ICON_KIND_OTHER       5 /* an icon, but none of the four system icons */
#define ICON_KIND_NONE        6 /* no icon control, or it holds no icon */

#endif
