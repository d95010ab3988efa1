/*
 * script_encoding.h -- turn a script file's bytes into the text the
 * installer reads: ANSI in code page 1252 with CR LF line ends.
 *
 * The installer compares bytes: a UTF-8 byte order mark in front of
 * "Title" hides the Title line, UTF-8 letters show as two or three
 * characters each, and a value on a line that ends in a lone LF runs on
 * into the next line.  The packaging tool therefore drops the mark,
 * converts UTF-8 to 1252 when every character has a place there, and ends
 * every line in CR LF, saying once for each what it changed.  Text that
 * cannot be carried (a character 1252 lacks, UTF-16) is refused with its
 * line and column.
 */
#ifndef SUPACK_SCRIPT_ENCODING_H
#define SUPACK_SCRIPT_ENCODING_H

#include <string>
#include <vector>

/* One thing said about the encoding: a change made (note), or why the
 * text cannot be used (refused). */
struct EncodingRemark {
    int line;           /* 1-based line of the first place concerned */
    int refused;        /* 1: the text cannot be packed as it is */
    std::string key;    /* "encoding" or "line ends" */
    std::string text;   /* what was found and what was done or is to do */
};

/*
 * The script as the installer is to read it, from the file's bytes.  In
 * order: a UTF-16 mark is refused; a UTF-8 byte order mark is dropped;
 * text that is well-formed UTF-8 and holds a character from U+0080 on is
 * converted to code page 1252, or refused at the first character 1252 has
 * no place for (line and column given); text that is not UTF-8 is taken as
 * 1252 already; then every LF not preceded by CR gets one.  A lone CR is
 * left as it is (the script checks refuse it).  Line numbers stay those of
 * the file.  remarks receives one entry per kind of change or refusal.
 * Returns 1 when the text can be packed, 0 when a remark refuses it.
 */
int PrepareScriptText(const std::string &bytes, std::string *text, std::vector<EncodingRemark> *remarks);

/* The 1252 byte for Unicode code point c, or -1 when 1252 has none
 * (C1 controls and the five unassigned bytes included).  ASCII maps to
 * itself. */
int AnsiByteOf(unsigned long c);

#endif
