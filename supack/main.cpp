/*
 * main.cpp -- supack, the packaging tool: dispatch to one command.
 *
 * Each command is a procedure RunXxxCommand(argc, argv) with argv[0] its
 * name; add a row to kCommands for a new one.
 */
#include <cstdio>
#include <cstring>

#include "supack/stream_commands.h"

struct Command {
    const char *name;
    int (*run)(int argc, char **argv);
    const char *summary;
};

static const Command kCommands[] = {
    {"implode", RunImplodeCommand, "compress a file into an imploded stream"},
    {"explode", RunExplodeCommand, "expand an imploded stream into a file"},
};

static void PrintUsage(FILE *to)
{
    std::fprintf(to, "usage: supack COMMAND [ARGS...]\n\ncommands:\n");
    for (const Command &c : kCommands)
        std::fprintf(to, "  %-10s %s\n", c.name, c.summary);
    std::fprintf(to, "\n'supack COMMAND --help' tells more about each.\n");
}

int main(int argc, char **argv)
{
    if (argc < 2) {
        PrintUsage(stderr);
        return 2;
    }
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "help") == 0) {
        PrintUsage(stdout);
        return 0;
    }
    for (const Command &c : kCommands)
        if (std::strcmp(argv[1], c.name) == 0)
            return c.run(argc - 1, argv + 1);
    std::fprintf(stderr, "supack: unknown command '%s'\n\n", argv[1]);
    PrintUsage(stderr);
    return 2;
}
