/*
 * main.cpp -- supack, the packaging tool: dispatch to one command.
 *
 * Each command is a procedure RunXxxCommand(argc, argv) with argv[0] its
 * name; add a row to kCommands for a new one.
 */
#include <cstdio>
#include <cstring>
#include <new>

#include "supack/new_command.h"
#include "supack/stream_commands.h"
#include "supack/tool.h"

struct Command {
    const char *name;
    int (*run)(int argc, char **argv);
    const char *summary;
};

static const Command kCommands[] = {
    {"implode", RunImplodeCommand, "compress a file into an imploded stream"},
    {"explode", RunExplodeCommand, "expand an imploded stream into a file"},
    {"build", BuildCommand, "pack a setup script and its files into a setup package"},
    {"verify", VerifyCommand, "check that a package loads and every file expands"},
    {"lint", LintCommand, "report faults in a setup script"},
    {"list", ListCommand, "show a package's options and items"},
    {"extract", ExtractCommand, "unpack a package into a folder that build takes back"},
    {"new", NewCommand, "write a starter project (a script with every key, and its files)"},
};

static void PrintUsage(FILE *to)
{
    std::fprintf(to, "usage: supack COMMAND [ARGS...]\n\ncommands:\n");
    for (const Command &c : kCommands)
        std::fprintf(to, "  %-10s %s\n", c.name, c.summary);
    std::fprintf(to, "\n'supack COMMAND --help' tells more about each.\n");
    std::fprintf(to, "Exit codes: 0 done, 1 refused / faults found / the work failed, 2 wrong command line,\n"
                     "3 a file could not be read or written, 4 memory ran out.\n");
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
    for (const Command &c : kCommands) {
        if (std::strcmp(argv[1], c.name) != 0)
            continue;
        try {
            return c.run(argc - 1, argv + 1);
        } catch (const std::bad_alloc &) {
            /* The commands hold one file at a time at most; build and
             * extract catch this themselves and remove what they wrote. */
            std::fprintf(stderr, "supack: %s: not enough memory: free memory or work on smaller files\n",
                         c.name);
            return 4;
        }
    }
    std::fprintf(stderr, "supack: unknown command '%s'\n\n", argv[1]);
    PrintUsage(stderr);
    return 2;
}
