/*
 * tool.cpp -- the small helpers every supack command uses.
 */
#include "supack/tool.h"

#include <errno.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "supack/progress.h"

/* Length of the UTF-8 sequence at p (at most left bytes) when it is well
 * formed and stands for a character from U+00A0 on, else 0. */
static size_t PrintableSequence(const unsigned char *p, size_t left)
{
    size_t n = p[0] >= 0xF0 && p[0] <= 0xF4 ? 4 : p[0] >= 0xE0 ? 3 : p[0] >= 0xC2 ? 2 : 0;
    if (n == 0 || n > left)
        return 0;
    uint32_t c = p[0] & (0x7F >> n);
    for (size_t i = 1; i < n; i++) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        c = c << 6 | (p[i] & 0x3F);
    }
    static const uint32_t least[5] = { 0, 0, 0xA0, 0x800, 0x10000 };
    if (c < least[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    return n;
}

std::string Printable(const std::string &text)
{
    std::string out;
    const unsigned char *p = (const unsigned char *)text.data();
    for (size_t i = 0; i < text.size();) {
        if (p[i] >= 32 && p[i] < 127) {
            out += (char)p[i++];
            continue;
        }
        size_t n = p[i] >= 0x80 ? PrintableSequence(p + i, text.size() - i) : 0;
        if (n) {
            out.append(text, i, n);
            i += n;
            continue;
        }
        char hex[8];
        snprintf(hex, sizeof hex, "\\x%02X", p[i++]);
        out += hex;
    }
    return out;
}

void Complain(const std::string &text)
{
    ClearProgressLine();   /* never write behind a progress line */
    fprintf(stderr, "supack: %s\n", Printable(text).c_str());
}

int CanOpenInput(const std::string &path)
{
    FILE *f = fopen(path.c_str(), "rb");
    if (!f) {
        Complain("cannot open " + path + ": " + strerror(errno) + ": check the path");
        return 0;
    }
    fclose(f);
    return 1;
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

