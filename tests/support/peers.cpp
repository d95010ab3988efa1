// peers.cpp -- calls into the peer libraries under wrapper names.
//
// StormLib's header leaves the prototypes out, so they are declared here
// from the library's classic contract.  Its work structures hold pointers
// and so are larger on a 64-bit host than the 32-bit sizes of the contract;
// the wrappers hand out generous work areas.
#include "tests/support/peers.h"

#include <cstring>

extern "C" {
#include <libdynamite.h>

unsigned int implode(unsigned int (*read)(char *, unsigned int *, void *),
                     void (*write)(char *, unsigned int *, void *),
                     char *work, void *param, unsigned int *type, unsigned int *dsize);
unsigned int explode(unsigned int (*read)(char *, unsigned int *, void *),
                     void (*write)(char *, unsigned int *, void *),
                     char *work, void *param);
}

namespace {

const size_t kPeerWorkSize = 1 << 17;

struct Io {
    const uint8_t *in;
    size_t len;
    size_t pos;
    std::vector<uint8_t> *out;
};

unsigned int ReadIo(char *buf, unsigned int *size, void *param)
{
    Io *io = static_cast<Io *>(param);
    size_t n = io->len - io->pos;
    if (n > *size)
        n = *size;
    if (n)
        std::memcpy(buf, io->in + io->pos, n);
    io->pos += n;
    return (unsigned int)n;
}

void WriteIo(char *buf, unsigned int *size, void *param)
{
    Io *io = static_cast<Io *>(param);
    io->out->insert(io->out->end(), (uint8_t *)buf, (uint8_t *)buf + *size);
}

size_t DynamiteRead(void *buf, size_t size, void *cookie)
{
    Io *io = static_cast<Io *>(cookie);
    size_t n = io->len - io->pos;
    if (n > size)
        n = size;
    if (n)
        std::memcpy(buf, io->in + io->pos, n);
    io->pos += n;
    return n;
}

size_t DynamiteWrite(void *buf, size_t size, void *cookie)
{
    Io *io = static_cast<Io *>(cookie);
    io->out->insert(io->out->end(), (uint8_t *)buf, (uint8_t *)buf + size);
    return size;
}

}  // namespace

int PeerImplode(const uint8_t *in, size_t len, unsigned mode, unsigned dictBytes, std::vector<uint8_t> *out)
{
    std::vector<char> work(kPeerWorkSize);
    out->clear();
    Io io{in, len, 0, out};
    unsigned int type = mode, dsize = dictBytes;
    return (int)implode(ReadIo, WriteIo, work.data(), &io, &type, &dsize);
}

int PeerExplode(const uint8_t *in, size_t len, std::vector<uint8_t> *out)
{
    std::vector<char> work(kPeerWorkSize);
    out->clear();
    Io io{in, len, 0, out};
    return (int)explode(ReadIo, WriteIo, work.data(), &io);
}

int DynamiteExplode(const uint8_t *in, size_t len, std::vector<uint8_t> *out)
{
    out->clear();
    Io io{in, len, 0, out};
    return (int)dynamite_explode(DynamiteRead, DynamiteWrite, &io);
}
