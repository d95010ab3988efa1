/*
 * package_signature.h -- a package signed after it was built: the
 * certificate table an Authenticode signer (osslsigncode, signtool) appends,
 * and the two header fields it changes.
 *
 * Format notes.  A signer leaves every byte of the package as built except
 * three things, all named by the program image's PE header:
 *   - the optional header's CheckSum (4 bytes), which it recomputes;
 *   - the security data-directory entry (8 bytes: the table's file offset
 *     and its length), which it points at the table;
 *   - the end of the file: zero bytes up to a multiple of 8, then the
 *     certificate table, which ends the file.
 * supack writes both header fields as zero, so a signed package is read as
 * it was built by taking those 12 bytes as zero and ending the package
 * where the table starts (less the signer's padding: the PackageSum then
 * sits either right before the table or right before 4 zero bytes).  A
 * package whose header names no table, or one that does not end the file,
 * is unsigned and read exactly as it stands, every byte summed.
 *
 * Works on bytes and FileSeams only; the callers open the files.
 */
#ifndef PACKAGE_SIGNATURE_H
#define PACKAGE_SIGNATURE_H

#include "package/file_seam.h"

#define PE_HEAD_SIZE 1024          /* bytes read from the file's start for its PE header */
#define CERTIFICATE_ALIGNMENT 8    /* a signer pads the file to this before the table */

struct PackageSignature {
    long tableAt;       /* offset of the certificate table; -1 when unsigned */
    long tableBytes;    /* its length: from tableAt to the end of the file */
    long checkSumAt;    /* offset of the optional header's CheckSum (4 bytes), -1 when no PE header */
    long entryAt;       /* offset of the security data-directory entry (8 bytes), -1 likewise */
};

/*
 * Find the CheckSum field and the security entry in the PE header at the
 * start of head (len bytes, the first bytes of a file).  Returns 1 with both
 * offsets set, or 0 (both -1) when head holds no PE32 or PE32+ header whose
 * fields lie inside it: no "MZ", an e_lfanew outside head, no "PE\0\0", an
 * optional header too short to hold the security entry, or fewer than 5
 * data directories.
 */
int FindSignatureFields(const uint8_t *head, size_t len, long *checkSumAt, long *entryAt);

/*
 * Tell from head (the first len bytes of a file of fileLength bytes)
 * whether the file is signed.  Signed: the header's security entry names a
 * table of at least 8 bytes that ends exactly at the end of the file and
 * starts behind the header fields and at least 8 bytes into the file.
 * Returns 1 with sig filled in, or 0 with sig->tableAt -1 (the field
 * offsets are still set when there is a PE header).
 */
int FindCertificateTable(const uint8_t *head, size_t len, long fileLength, PackageSignature *sig);

/*
 * The same read through file (a file of fileLength bytes): reads its first
 * PE_HEAD_SIZE bytes (fewer for a shorter file).  Returns 1 signed, 0
 * unsigned, -1 when the file cannot be read there.  The position is left
 * behind what was read.
 */
int ReadPackageSignature(FileSeam *file, long fileLength, PackageSignature *sig);

/*
 * Take the signer's fields out of a program image held in memory (image,
 * len bytes).  ClearIfSigned: when its header's security entry is not zero,
 * set the entry and the CheckSum to zero (the uninstaller program written
 * from a signed package).  ClearAlways: set both to zero whatever they
 * hold, as supack writes them.  Returns 1 when it changed a byte, 0 when
 * there was nothing to change (no PE header in the first PE_HEAD_SIZE
 * bytes, or the fields already as asked).
 */
#define ClearIfSigned 0
#define ClearAlways   1
int ClearSignatureFields(uint8_t *image, size_t len, int mode);

/*
 * A seam over another that ends at end: reads stop there and SEAM_END is
 * counted from there.  The marker searches of a signed package go through
 * one, so that no segment reaches into the certificate table.  inner must
 * outlive limited; its position is moved only through limited.
 */
struct LimitedSeam {
    FileSeam seam;      /* hand &limited.seam to the core */
    FileSeam *inner;
    long end;
    long position;
};
void LimitSeam(LimitedSeam *limited, FileSeam *inner, long end);

#endif
