/*
 * log_room_w32.h -- no change the installation log cannot record.
 *
 * The log shares the 32,000-byte SetupScript buffer with the script.  A
 * change made after the buffer is full would have no record, so neither an
 * uninstall nor a roll-back would undo it.  Every step of the installation
 * sequence therefore asks for its record's room before it changes anything;
 * when there is none, it makes no change and the sequence stops and rolls
 * back, as after a failed extraction.
 */
#ifndef LOG_ROOM_W32_H
#define LOG_ROOM_W32_H

#include <windows.h>

#include <stddef.h>

/* Set when a step refused a change for want of log room; the copy
 * sequence then stops.  Never cleared: the sequence runs once. */
extern int LogFullStop;

/*
 * 1 when a record whose value has valueLength characters fits the log, so
 * the change may be made.  Otherwise shows the script text of key with
 * shown as its one argument (owner page; "MsgErrCreateDir",
 * "MsgErrShortcut" or "MsgErrCopyFile", naming what could not be done),
 * sets LogFullStop and returns 0.
 */
int ReserveLogRecord(HWND page, const char *key, const char *shown, size_t valueLength);

#endif
