/*
 * fault_point_w32.cpp -- FaultPoint in setup.exe: nothing.  The test build
 * setup_faults.exe links its own in front of this one (undo_w32.h).
 */
#include "engine/undo_w32.h"

void FaultPoint(void)
{
}
