/*
 * restart_w32.h -- restart the computer when the finish page's question
 * was answered Yes.
 */
#ifndef RESTART_W32_H
#define RESTART_W32_H

/* 1 when the restart was started, 0 when it could not be (on NT: the
 * shutdown privilege is not held, or the shutdown was refused).  Shows no
 * message. */
int RestartSystem(void);

#endif
