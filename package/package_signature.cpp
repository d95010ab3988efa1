/*
 * package_signature.cpp -- read the PE header at a package's start for the
 * certificate table a signer appended, and the seam that ends a signed
 * package where its table starts.
 *
 * The header is outside input: every offset read from it is checked
 * against the bytes at hand before it is used, in 64-bit arithmetic so
 * that no field can wrap a sum.
 */
#include "package/package_signature.h"

#include <string.h>

#define DOS_LFANEW_AT        0x3C   /* e_lfanew: where "PE\0\0" starts */
#define PE_FILE_HEADER_SIZE  20     /* behind the 4-byte signature */
#define OPTIONAL_MAGIC_PE32  0x10B
#define OPTIONAL_MAGIC_PE64  0x20B
#define CHECKSUM_AT          64     /* in the optional header, both kinds */
#define SECURITY_ENTRY       4      /* index of the security data directory */
#define DIRECTORY_ENTRY_SIZE 8
#define CERTIFICATE_HEADER_SIZE 8   /* a WIN_CERTIFICATE's length, revision and type */

static uint32_t Word16(const uint8_t *p) { return (uint32_t)p[0] | (uint32_t)p[1] << 8; }

static uint32_t Word32(const uint8_t *p)
{
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

int FindSignatureFields(const uint8_t *head, size_t len, long *checkSumAt, long *entryAt)
{
    *checkSumAt = -1;
    *entryAt = -1;
    if (len < DOS_LFANEW_AT + 4 || head[0] != 'M' || head[1] != 'Z')
        return 0;
    uint64_t pe = Word32(head + DOS_LFANEW_AT);
    uint64_t optional = pe + 4 + PE_FILE_HEADER_SIZE;
    if (optional + 2 > len || memcmp(head + pe, "PE\0\0", 4) != 0)
        return 0;
    uint32_t optionalSize = Word16(head + pe + 4 + 16);
    uint32_t magic = Word16(head + optional);
    uint64_t countAt, directories;
    if (magic == OPTIONAL_MAGIC_PE32) {
        countAt = 92;
        directories = 96;
    } else if (magic == OPTIONAL_MAGIC_PE64) {
        countAt = 108;
        directories = 112;
    } else {
        return 0;
    }
    uint64_t entry = directories + SECURITY_ENTRY * DIRECTORY_ENTRY_SIZE;
    if (optionalSize < entry + DIRECTORY_ENTRY_SIZE || optional + entry + DIRECTORY_ENTRY_SIZE > len)
        return 0;
    if (Word32(head + optional + countAt) <= SECURITY_ENTRY)
        return 0;
    *checkSumAt = (long)(optional + CHECKSUM_AT);
    *entryAt = (long)(optional + entry);
    return 1;
}

int FindCertificateTable(const uint8_t *head, size_t len, long fileLength, PackageSignature *sig)
{
    sig->tableAt = -1;
    sig->tableBytes = 0;
    if (!FindSignatureFields(head, len, &sig->checkSumAt, &sig->entryAt) || fileLength <= 0)
        return 0;
    uint64_t at = Word32(head + sig->entryAt);
    uint64_t bytes = Word32(head + sig->entryAt + 4);
    /* The table must leave room for the header fields and the two words
     * in front of it that may hold the PackageSum. */
    if (bytes < CERTIFICATE_HEADER_SIZE || at + bytes != (uint64_t)fileLength ||
        at < (uint64_t)sig->entryAt + DIRECTORY_ENTRY_SIZE + 8)
        return 0;
    sig->tableAt = (long)at;
    sig->tableBytes = (long)bytes;
    return 1;
}

int ReadPackageSignature(FileSeam *file, long fileLength, PackageSignature *sig)
{
    uint8_t head[PE_HEAD_SIZE];
    long want = fileLength < PE_HEAD_SIZE ? fileLength : PE_HEAD_SIZE;
    long done = 0;
    sig->tableAt = -1;
    sig->tableBytes = 0;
    sig->checkSumAt = -1;
    sig->entryAt = -1;
    if (want <= 0)
        return 0;
    if (file->Seek(file->ctx, 0, SEAM_SET) != 0)
        return -1;
    while (done < want) {
        long got = file->Read(file->ctx, head + done, want - done);
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        done += got;
    }
    return FindCertificateTable(head, (size_t)done, fileLength, sig);
}

int ClearSignatureFields(uint8_t *image, size_t len, int mode)
{
    static const uint8_t zero[DIRECTORY_ENTRY_SIZE] = { 0 };
    long checkSumAt, entryAt;
    if (!FindSignatureFields(image, len < PE_HEAD_SIZE ? len : PE_HEAD_SIZE, &checkSumAt, &entryAt))
        return 0;
    int entrySet = memcmp(image + entryAt, zero, DIRECTORY_ENTRY_SIZE) != 0;
    int checkSumSet = memcmp(image + checkSumAt, zero, 4) != 0;
    if (!entrySet && !(mode == ClearAlways && checkSumSet))
        return 0;
    memset(image + entryAt, 0, DIRECTORY_ENTRY_SIZE);
    memset(image + checkSumAt, 0, 4);
    return 1;
}

static long LimitedRead(void *ctx, void *buf, long want)
{
    LimitedSeam *s = (LimitedSeam *)ctx;
    if (s->position >= s->end || want <= 0)
        return 0;
    if (want > s->end - s->position)
        want = s->end - s->position;
    long got = s->inner->Read(s->inner->ctx, buf, want);
    if (got > 0)
        s->position += got;
    return got;
}

static long LimitedSeek(void *ctx, long offset, int origin)
{
    LimitedSeam *s = (LimitedSeam *)ctx;
    long to = offset;
    if (origin == SEAM_CUR)
        to = s->position + offset;
    else if (origin == SEAM_END)
        to = s->end + offset;
    if (to < 0)
        return -1;
    long got = s->inner->Seek(s->inner->ctx, to, SEAM_SET);
    if (got >= 0)
        s->position = got;
    return got;
}

static void LimitedBetweenBlocks(void *ctx)
{
    LimitedSeam *s = (LimitedSeam *)ctx;
    if (s->inner->BetweenBlocks)
        s->inner->BetweenBlocks(s->inner->ctx);
}

void LimitSeam(LimitedSeam *limited, FileSeam *inner, long end)
{
    limited->inner = inner;
    limited->end = end;
    limited->position = 0;
    limited->seam.ctx = limited;
    limited->seam.Read = LimitedRead;
    limited->seam.Seek = LimitedSeek;
    limited->seam.Write = NULL;
    limited->seam.BetweenBlocks = inner->BetweenBlocks ? LimitedBetweenBlocks : NULL;
}
