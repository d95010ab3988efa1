/*
 * log_room_w32.cpp -- refuse a change whose record the log has no room for.
 */
#include "engine/log_room_w32.h"

#include "engine/sequence.h"
#include "wizard/wizard_messages_w32.h"

int LogFullStop;

int ReserveLogRecord(HWND page, const char *key, const char *shown, size_t valueLength)
{
    if (LogRecordOfLengthFits(valueLength))
        return 1;
    if (!LogFullStop)   /* one message: the sequence stops at once */
        ShowWizardMessage(page, key, MB_ICONINFORMATION, shown);
    LogFullStop = 1;
    return 0;
}
