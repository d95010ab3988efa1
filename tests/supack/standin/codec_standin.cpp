/*
 * codec_standin.cpp -- TEMPORARY stand-in for the codec (explode and
 * ImplodeOptimal) over StormLib's C entry points, used only until the
 * project's own codec lands; it is removed then.  Variants other than 0 give
 * the same stream.
 */
#include <string.h>

#include "codec/implode_optimal.h"
#include "codec/pkware.h"

typedef unsigned int (*CRead)(char *, unsigned int *, void *);
typedef void (*CWrite)(char *, unsigned int *, void *);
extern "C" unsigned int StormExplode(CRead, CWrite, char *, void *) __asm__("explode");
extern "C" unsigned int StormImplode(CRead, CWrite, char *, void *, unsigned int *, unsigned int *)
    __asm__("implode");

/* StormLib's work area is larger than the contract's on 64-bit systems, so
 * the caller's is not used. */
unsigned int explode(PkReadFn read, PkWriteFn write, char *work, void *param)
{
    static char own[EXP_BUFFER_SIZE + 4096];
    (void)work;
    return StormExplode(read, write, own, param);
}

struct Source { const uint8_t *p; size_t left; std::vector<uint8_t> *out; };

static unsigned int ReadIn(char *buf, unsigned int *size, void *param)
{
    Source *s = (Source *)param;
    size_t n = *size < s->left ? *size : s->left;
    memcpy(buf, s->p, n);
    s->p += n;
    s->left -= n;
    return (unsigned int)n;
}

static void WriteOut(char *buf, unsigned int *size, void *param)
{
    Source *s = (Source *)param;
    s->out->insert(s->out->end(), (uint8_t *)buf, (uint8_t *)buf + *size);
}

static int ImplodeOne(const uint8_t *in, size_t len, unsigned mode, unsigned dict, std::vector<uint8_t> *out)
{
    static char work[CMP_BUFFER_SIZE + 4096];
    Source s = { in, len, out };
    out->clear();
    return (int)StormImplode(ReadIn, WriteOut, work, &s, &mode, &dict);
}

int ImplodeOptimal(const uint8_t *in, size_t len, int mode, unsigned dictBytes, unsigned variant,
                   std::vector<uint8_t> *out)
{
    (void)variant;
    if (dictBytes != 1024 && dictBytes != 2048 && dictBytes != 4096)
        return 1;
    if (mode != CMP_BINARY && mode != CMP_ASCII && mode != IMPLODE_CHOOSE_MODE)
        return 2;
    if (mode != IMPLODE_CHOOSE_MODE)
        return ImplodeOne(in, len, (unsigned)mode, dictBytes, out);
    std::vector<uint8_t> ascii;
    ImplodeOne(in, len, CMP_BINARY, dictBytes, out);
    ImplodeOne(in, len, CMP_ASCII, dictBytes, &ascii);
    if (ascii.size() < out->size())
        *out = ascii;
    return 0;
}
