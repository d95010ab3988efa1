/*
 * package_reader.h -- read a SetupPackage the way setup loading does and
 * report everything about it: markers, sum, script, item table, and every
 * file segment expanded to its end.
 *
 * Works for any package in the format, whoever built it: segments in either
 * literal mode and with any dictionary size.
 */
#ifndef SUPACK_PACKAGE_READER_H
#define SUPACK_PACKAGE_READER_H

#include <string>
#include <vector>

#include "supack/script_checks.h"

struct PackageSegment {
    ScriptItem item;            /* the item line it belongs to */
    uint32_t offset = 0;        /* first byte of the segment in the package */
    uint32_t length = 0;        /* stream bytes */
    int mode = -1;              /* header byte 0, -1 when the segment is empty */
    int dictBits = -1;          /* header byte 1 */
    int result = -1;            /* explode's result, -1 past the limit */
    size_t expanded = 0;        /* bytes the stream expands to */
    std::vector<uint8_t> bytes; /* the expanded file, when asked for */
};

struct PackageReport {
    std::string path;
    long size = 0;
    long imageLength = -1;      /* first marker, -1 when none */
    long secondMarker = -1;
    int sumOk = 0;
    uint32_t scriptStreamLength = 0;
    int scriptMode = -1, scriptDictBits = -1, scriptResult = -1;
    std::string script;         /* the expanded script text */
    std::vector<ScriptItem> items;       /* every item line, shortcuts included */
    std::vector<PackageSegment> files;   /* the file items with their segments */
    int surplusSegments = 0;    /* segments behind the last one an item owns */
    std::vector<std::string> problems;   /* each would stop loading or an installation */
    std::vector<std::string> warnings;   /* loads, but something is wrong */
};

/*
 * Read the package at path into report.  keepFiles: keep each expanded file
 * in its segment's bytes (for extract).  Returns 1 when the package would
 * load and install all its files (report.problems empty), 0 otherwise; a
 * package that cannot be opened gives 0 with one problem.
 */
int ReadPackage(const char *path, int keepFiles, PackageReport *report);

#endif
