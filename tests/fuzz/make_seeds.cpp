// make_seeds.cpp DIR -- write a small seed corpus of our own streams for the
// explode fuzzer: each literal mode and dictionary over text, a run, random
// bytes and a repeat; each file starts with the byte that picks the read size.
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "codec/pkware.h"

// Implodes four in-memory inputs, each in two modes and with three dictionary sizes, and writes
// the 24 results as seed0 to seed23. One Io per run is the state both callbacks share: Read
// advances pos through the input while Write appends to out. Since out already holds the read-size
// byte when implode starts, the stream lands right behind it.
struct Io { const std::vector<uint8_t> *in; size_t pos; std::vector<uint8_t> *out; };

static unsigned int Read(char *buf, unsigned int *size, void *param)
{
    Io *io = static_cast<Io *>(param);
    // At the end of the input n is 0, which implode takes as the end of its data.
    size_t n = io->in->size() - io->pos;
    if (n > *size) n = *size;
    if (n) std::memcpy(buf, io->in->data() + io->pos, n);
    io->pos += n;
    return (unsigned int)n;
}

static void Write(char *buf, unsigned int *size, void *param)
{
    Io *io = static_cast<Io *>(param);
    io->out->insert(io->out->end(), (uint8_t *)buf, (uint8_t *)buf + *size);
}

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds DIR\n");
        return 2;
    }
    // The fixed seed makes repeated runs produce the same random bytes.
    std::mt19937 rng(1);
    std::vector<std::vector<uint8_t>> inputs;
    std::string text;
    while (text.size() < 3000) text += "setup copies the files and records each change. ";
    inputs.emplace_back(text.begin(), text.end());
    inputs.emplace_back(700, 0);
    std::vector<uint8_t> random(600);
    for (auto &c : random) c = (uint8_t)rng();
    inputs.push_back(random);
    std::vector<uint8_t> repeat(random);
    repeat.insert(repeat.end(), random.begin(), random.end());
    inputs.push_back(repeat);
    int n = 0;
    for (const auto &in : inputs) {
        for (unsigned mode : {CMP_BINARY, CMP_ASCII}) {
            for (unsigned dict : {1024u, 2048u, 4096u}) {
                // The first byte cycles through 0 to 8, so seed9 starts with 0 again.
                std::vector<uint8_t> out{(uint8_t)(n % 9)};
                std::vector<char> work(CMP_BUFFER_SIZE);
                Io io{&in, 0, &out};
                unsigned int type = mode, dsize = dict;
                implode(Read, Write, work.data(), &io, &type, &dsize);
                std::string path = std::string(argv[1]) + "/seed" + std::to_string(n++);
                FILE *f = std::fopen(path.c_str(), "wb");
                // fclose is checked too, because buffered bytes may fail to reach the disk only
                // then.
                if (!f || std::fwrite(out.data(), 1, out.size(), f) != out.size() || std::fclose(f) != 0) {
                    std::fprintf(stderr, "make_seeds: cannot write %s\n", path.c_str());
                    return 1;
                }
            }
        }
    }
    return 0;
}
