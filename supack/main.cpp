/*
 * main.cpp -- supack, the packaging tool: a table of commands, each one a
 * procedure that takes the command's own arguments (its name first).
 */
#include <stdio.h>
#include <string.h>

#include <string>

#include "supack/tool.h"

struct Command {
    const char *name;
    int (*run)(int argc, char **argv);
    const char *summary;
};

static const Command Commands[] = {
    { "build", BuildCommand, "pack a setup script and its files into a setup package" },
    { "verify", VerifyCommand, "check that a package loads and every file expands" },
    { "lint", LintCommand, "report faults in a setup script" },
    { "list", ListCommand, "show a package's options and items" },
    { "extract", ExtractCommand, "unpack a package into a folder that build takes back" },
};

static void Usage(FILE *to)
{
    fprintf(to, "usage: supack COMMAND [ARGUMENTS]   (supack COMMAND --help for each)\n\n");
    for (const Command &c : Commands)
        fprintf(to, "  %-8s %s\n", c.name, c.summary);
    fprintf(to, "\nExit codes: 0 done, 1 refused / faults found, 2 wrong command line, 3 file I/O failed.\n");
}

int main(int argc, char **argv)
{
    if (argc < 2) {
        Usage(stderr);
        return EXIT_USAGE;
    }
    if (IsHelp(argv[1])) {
        Usage(stdout);
        return EXIT_DONE;
    }
    for (const Command &c : Commands)
        if (strcmp(argv[1], c.name) == 0)
            return c.run(argc - 1, argv + 1);
    Complain(std::string("unknown command \"") + argv[1] + "\"");
    Usage(stderr);
    return EXIT_USAGE;
}
