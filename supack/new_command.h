/*
 * new_command.h -- "supack new FOLDER": write a starter project that
 * builds as it stands.
 */
#ifndef SUPACK_NEW_COMMAND_H
#define SUPACK_NEW_COMMAND_H

/* The command procedure main.cpp dispatches to; returns an exit code of tool.h. */
int NewCommand(int argc, char **argv);

#endif
