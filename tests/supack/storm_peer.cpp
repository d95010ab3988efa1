// storm_peer.cpp -- the peer decoder over StormLib's C entry point.  Kept in
// its own file: the project's codec declares explode with C++ linkage, the
// peer's has C linkage, and the two never meet in one translation unit.
#include "storm_peer.h"

#include <cstring>

extern "C" unsigned int explode(unsigned int (*read)(char *, unsigned int *, void *),
                                void (*write)(char *, unsigned int *, void *), char *work, void *param);

namespace {
struct PeerState { const std::vector<uint8_t> *in; size_t at; std::vector<uint8_t> out; };

unsigned int PeerRead(char *buf, unsigned int *size, void *param)
{
    PeerState *s = static_cast<PeerState *>(param);
    size_t n = s->in->size() - s->at;
    if (n > *size)
        n = *size;
    std::memcpy(buf, s->in->data() + s->at, n);
    s->at += n;
    return (unsigned int)n;
}

void PeerWrite(char *buf, unsigned int *size, void *param)
{
    PeerState *s = static_cast<PeerState *>(param);
    s->out.insert(s->out.end(), (uint8_t *)buf, (uint8_t *)buf + *size);
}
}  // namespace

std::vector<uint8_t> PeerExplode(const std::vector<uint8_t> &stream, unsigned *result)
{
    static char work[65536];   // StormLib's work area is larger than 12,596 bytes on 64-bit systems
    PeerState s{ &stream, 0, {} };
    *result = explode(PeerRead, PeerWrite, work, &s);
    return s.out;
}
