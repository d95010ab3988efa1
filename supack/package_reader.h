/*
 * package_reader.h -- read a SetupPackage the way setup loading does and
 * report everything about it: markers, sum, script, item table, and every
 * file segment expanded to its end.
 *
 * Works for any package in the format, whoever built it: segments in either
 * literal mode and with any dictionary size, signed after the build or not
 * (a signed package is read as it was built, package/package_signature.h).
 */
#ifndef SUPACK_PACKAGE_READER_H
#define SUPACK_PACKAGE_READER_H

#include <string>
#include <vector>

#include "supack/product_face.h"
#include "supack/script_checks.h"

struct PackageSegment {
    ScriptItem item;            /* the item line it belongs to */
    uint32_t offset = 0;        /* first byte of the segment in the package */
    uint32_t length = 0;        /* stream bytes */
    int mode = -1;              /* header byte 0, -1 when the segment is empty */
    int dictBits = -1;          /* header byte 1 */
    int result = -1;            /* explode's result, -1 past the limit */
    uint64_t expanded = 0;      /* bytes the stream expands to */
    uint64_t hash = 0;          /* HashBytes of the expanded file */
    int shifted = 0;            /* behind a segment that holds a damaged marker: its bounds
                                   are another segment's, so its sizes say nothing */
};

struct PackageReport {
    std::string path;
    long size = 0;
    long imageLength = -1;      /* first marker, -1 when none */
    long secondMarker = -1;
    int sumOk = 0;
    long certificateTable = -1;   /* offset of a signer's certificate table, -1 when unsigned */
    long certificateBytes = 0;
    int signerFieldsBuilt = 1;    /* 0 when the image's CheckSum and security entry are not zero as built */
    FaceReport face;              /* the image's icon and version resource */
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
 * The largest package the installer can load: it positions itself in the
 * package with signed 32-bit offsets (LZSeek, SetFilePointer without the
 * high word), so a package of 2 GiB or more fails its sum check there, and
 * the item table's 32-bit segment offsets could not name a segment past it.
 */
#define PACKAGE_MOST_BYTES 0x7FFFFFFFul

/*
 * Read the package at path into report, every file segment expanded block
 * by block and counted, never held whole.  Returns 1 when the package would
 * load and install all its files (report.problems empty), 0 otherwise; a
 * package that cannot be opened, or that is larger than PACKAGE_MOST_BYTES,
 * gives 0 with one problem.
 */
int ReadPackage(const char *path, PackageReport *report);

#endif
