/*
 * script_encoding.cpp -- byte order marks, UTF-8 to code page 1252, and
 * CR LF line ends for a script file.
 *
 * Format notes: UTF-8 is taken only when the whole text decodes as UTF-8
 * (shortest forms, no surrogates, at most U+10FFFF) and holds at least one
 * character from U+0080 on; 1252 text with accented letters practically
 * never decodes so, since a 1252 letter from 0xC0 on would have to be
 * followed by bytes from 0x80 to 0xBF, which are punctuation there.  Code
 * page 1252 holds U+00A0 to U+00FF at the same numbers and 27 characters
 * (quotes, dashes, the euro sign ...) at 0x80 to 0x9F; 0x81, 0x8D, 0x8F,
 * 0x90 and 0x9D are unassigned.
 */
#include "supack/script_encoding.h"

#include <stdio.h>

/* The characters 1252 places at 0x80 to 0x9F; 0 where a byte is unassigned. */
static const unsigned short HighControlsOf1252[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178,
};

int AnsiByteOf(unsigned long c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return (int)c;
    for (int i = 0; i < 32; i++)
        if (HighControlsOf1252[i] && HighControlsOf1252[i] == c)
            return 0x80 + i;
    return -1;
}

/* Decode the UTF-8 sequence at text[at]; its length, or 0 when it is not a
 * well-formed sequence.  *c receives the code point. */
static size_t DecodeUtf8(const std::string &text, size_t at, unsigned long *c)
{
    unsigned char b = (unsigned char)text[at];
    size_t n = b < 0x80 ? 1 : b >= 0xF0 && b <= 0xF4 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 && b < 0xE0 ? 2 : 0;
    if (n == 0 || at + n > text.size())
        return 0;
    unsigned long v = n == 1 ? b : b & (0x7F >> n);
    for (size_t i = 1; i < n; i++) {
        unsigned char t = (unsigned char)text[at + i];
        if ((t & 0xC0) != 0x80)
            return 0;
        v = v << 6 | (t & 0x3F);
    }
    static const unsigned long least[5] = { 0, 0, 0x80, 0x800, 0x10000 };
    if (v < least[n] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF))
        return 0;
    *c = v;
    return n;
}

/* 1 when text decodes as UTF-8 and holds a character from U+0080 on. */
static int IsUtf8Text(const std::string &text)
{
    int wide = 0;
    for (size_t at = 0; at < text.size();) {
        unsigned long c;
        size_t n = DecodeUtf8(text, at, &c);
        if (n == 0)
            return 0;
        wide |= c >= 0x80;
        at += n;
    }
    return wide;
}

static void Remark(std::vector<EncodingRemark> *remarks, int line, int refused, const char *key,
                   const std::string &text)
{
    remarks->push_back(EncodingRemark{ line, refused, key, text });
}

/* Convert UTF-8 to 1252 into *out; 0 with a remark at the first character
 * 1252 lacks. */
static int ConvertUtf8(const std::string &in, std::string *out, std::vector<EncodingRemark> *remarks)
{
    int line = 1, column = 1, firstLine = 0, converted = 0;
    out->clear();
    for (size_t at = 0; at < in.size();) {
        unsigned long c = 0;
        size_t n = DecodeUtf8(in, at, &c);
        int ansi = AnsiByteOf(c);
        if (ansi < 0) {
            char says[200];
            snprintf(says, sizeof says, "column %d holds \"%s\" (U+%04lX), which the installer's code page 1252 "
                     "has no place for: write it another way (a plain letter, or \"...\" for an ellipsis)",
                     column, in.substr(at, n).c_str(), c);
            Remark(remarks, line, 1, "encoding", says);
            return 0;
        }
        if (c >= 0x80 && !converted++)
            firstLine = line;
        *out += (char)ansi;
        at += n;
        column++;
        if (c == '\n') {
            line++;
            column = 1;
        }
    }
    Remark(remarks, firstLine, 0, "encoding", "the script is UTF-8 text; its " + std::to_string(converted) +
           " character(s) beyond ASCII were converted to the installer's code page 1252, the first on this "
           "line (save the script as Windows-1252 to keep it as it is)");
    return 1;
}

/* End every line in CR LF; one remark naming the first LF fixed and the
 * number of lines. */
static void NormaliseLineEnds(std::string *text, std::vector<EncodingRemark> *remarks)
{
    std::string out;
    int line = 1, firstLine = 0, fixed = 0, crlf = 0;
    out.reserve(text->size() + text->size() / 16);
    for (size_t i = 0; i < text->size(); i++) {
        char c = (*text)[i];
        if (c == '\n') {
            if (i > 0 && (*text)[i - 1] == '\r') {
                crlf++;
            } else {
                out += '\r';
                if (!fixed++)
                    firstLine = line;
            }
            line++;
        }
        out += c;
    }
    if (!fixed)
        return;
    *text = out;
    std::string shape = crlf ? "mixed line ends (" + std::to_string(fixed) + " LF, " + std::to_string(crlf) +
                               " CR LF)" : "LF line ends";
    Remark(remarks, firstLine, 0, "line ends", "the script has " + shape + ", and the installer ends a value "
           "only at a CR: " + std::to_string(fixed) + " line(s) from this one on were given CR LF (save the "
           "script with CR LF line ends to keep it as it is)");
}

int PrepareScriptText(const std::string &bytes, std::string *text, std::vector<EncodingRemark> *remarks)
{
    if (bytes.size() >= 2 && ((bytes[0] == '\xFF' && bytes[1] == '\xFE') || (bytes[0] == '\xFE' && bytes[1] == '\xFF'))) {
        Remark(remarks, 1, 1, "encoding", "the script is UTF-16 text (it begins with a UTF-16 byte order mark), "
               "which the installer cannot read: save it as Windows-1252 (ANSI) or UTF-8");
        *text = bytes;
        return 0;
    }
    std::string body = bytes;
    if (body.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        body.erase(0, 3);
        Remark(remarks, 1, 0, "encoding", "the script begins with a UTF-8 byte order mark, which would hide its "
               "first line from the installer; it was dropped (save the script without one to keep it as it is)");
    }
    if (IsUtf8Text(body)) {
        std::string ansi;
        if (!ConvertUtf8(body, &ansi, remarks)) {
            *text = body;
            return 0;
        }
        body = ansi;
    }
    NormaliseLineEnds(&body, remarks);
    *text = body;
    return 1;
}
