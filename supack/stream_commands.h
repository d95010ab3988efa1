/*
 * stream_commands.h -- supack implode and supack explode: one file into an
 * imploded stream and back.
 */
#ifndef STREAM_COMMANDS_H
#define STREAM_COMMANDS_H

/* argv[0] is the command's name.  Both return the process exit code:
 * 0 done, 1 the work failed (message on stderr, no output file left),
 * 2 the command line could not be used. */
int RunImplodeCommand(int argc, char **argv);
int RunExplodeCommand(int argc, char **argv);

#endif
