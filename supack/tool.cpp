/*
 * tool.cpp -- the small helpers every supack command uses.
 */
#include "supack/tool.h"

#include <stdio.h>
#include <string.h>

#include "supack/progress.h"

void Complain(const std::string &text)
{
    ClearProgressLine();   /* never write behind a progress line */
    fprintf(stderr, "supack: %s\n", text.c_str());
}

int IsHelp(const char *arg)
{
    return strcmp(arg, "--help") == 0 || strcmp(arg, "-h") == 0;
}

static const char *ModeName(int mode)
{
    return mode == 0 ? "binary" : mode == 1 ? "ascii" : "?";
}

/* "binary/4096" from the two header bytes. */
std::string StreamKind(int mode, int dictBits)
{
    if (mode < 0)
        return "-";
    std::string dict = dictBits >= 4 && dictBits <= 6 ? std::to_string(64 << dictBits) : "bad" + std::to_string(dictBits);
    return std::string(ModeName(mode)) + "/" + dict;
}

