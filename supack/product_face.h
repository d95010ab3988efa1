/*
 * product_face.h -- what Explorer shows of a package: the product's icon
 * and a version resource, written into the program image that build packs,
 * and read back for verify.
 *
 * Where the values come from (the command line wins over the script):
 *   - the icon: --icon FILE or the script's "ProductIcon" (relative to the
 *     script's folder), an .ico file; it replaces the program's first icon
 *     group, whose name the program loads its icon by.  Without one the
 *     program's own icon stays;
 *   - the version resource: the product name is the "Title"; the version
 *     from --product-version or "ProductVersion" (1 to 4 numbers 0-65535
 *     with dots, "2.1.0"), the company from --company or "CompanyName".
 *     It is written whenever the script has a Title, replacing any the
 *     image had.  Its texts are the script's (Windows-1252), in US English.
 * The installer never looks these keys up; they are the packaging tool's.
 */
#ifndef SUPACK_PRODUCT_FACE_H
#define SUPACK_PRODUCT_FACE_H

#include <stdint.h>

#include <string>
#include <vector>

/* The script keys only build reads. */
extern const char *const ProductFaceKeys[];   /* "ProductIcon", "ProductVersion", "CompanyName", NULL */

struct IconImage {
    uint8_t width = 0, height = 0, colors = 0, reserved = 0;
    uint16_t planes = 0, bitCount = 0;
    std::vector<uint8_t> bytes;   /* the image as the .ico holds it (a DIB or a PNG) */
};

/* Read an .ico file.  Returns "" with its images, or what is wrong with it. */
std::string ReadIconFile(const std::vector<uint8_t> &bytes, std::vector<IconImage> *images);

/* Read "a[.b[.c[.d]]]" into four numbers (missing ones 0).  Returns "" or
 * what is wrong. */
std::string ParseProductVersion(const std::string &text, uint16_t parts[4]);

struct ProductFace {
    std::string title;            /* the product name; "" writes no version resource */
    std::string version;          /* "" none */
    std::string company;          /* "" none */
    std::vector<IconImage> icon;  /* empty: the program's icon stays */
};

/* What build was given: the options, "" when not given. */
struct FaceOptions {
    std::string icon, version, company;
};

/*
 * Gather the face from the options and the script text (its file at
 * scriptPath: the icon is looked for relative to its folder) and read the
 * icon.  Returns "" with face filled in, or a finding as build reports it:
 * *line is the script line it is about (0 for the command line).
 */
std::string GatherProductFace(const FaceOptions &options, const std::string &text, const std::string &scriptPath,
                              ProductFace *face, int *line);

/* A VS_VERSIONINFO for face (version already checked). */
std::vector<uint8_t> BuildVersionResource(const ProductFace &face);

/*
 * Give image the face: its first icon group and that group's icons replaced
 * by face.icon (when given; the new icons take the lowest free numbers),
 * every version resource replaced by one for face.  Returns "" with image
 * rewritten, or why it cannot be done (image unchanged then).  A file that
 * is no PE program (the tests' stand-ins) is left as it is
 * unless an icon, a version or a company was asked for.
 */
std::string ApplyProductFace(const ProductFace &face, std::vector<uint8_t> *image);

/* What an image shows Explorer, for verify and list. */
struct FaceReport {
    std::string problem;                  /* the resource tree or version resource cannot be read */
    std::vector<std::string> icons;       /* the first icon group's images, "32x32, 8 bit" each */
    std::vector<std::pair<std::string, std::string>> strings;   /* the version strings, in order */
    std::string fixedVersion;             /* "1.2.0.0"; "" without a version resource */
};
FaceReport DescribeFace(const std::vector<uint8_t> &image);

/* The first icon group of image as an .ico file; empty when it has none. */
std::vector<uint8_t> IconFileOf(const std::vector<uint8_t> &image);

#endif
