// memory_file.h -- a byte vector behind the file seam, for the core's tests.
//
// A MemoryFile is a FileSeam, so tests pass &file where the core takes a
// seam.  maxRead limits how many bytes one read delivers, to exercise
// callers that must cope with short reads; blocks counts BetweenBlocks calls.
#ifndef MEMORY_FILE_H
#define MEMORY_FILE_H

#include <cstring>
#include <vector>

#include "package/file_seam.h"

struct MemoryFile : FileSeam {
    std::vector<uint8_t> bytes;
    long position = 0;
    long maxRead = 0;      // 0: no limit
    int blocks = 0;
    bool failReads = false;

    explicit MemoryFile(std::vector<uint8_t> data = {}) : bytes(std::move(data))
    {
        ctx = this;
        Read = [](void *c, void *buf, long want) -> long {
            MemoryFile *f = static_cast<MemoryFile *>(c);
            if (f->failReads)
                return -1;
            long left = (long)f->bytes.size() - f->position;
            long n = want < left ? want : left;
            if (f->maxRead > 0 && n > f->maxRead)
                n = f->maxRead;
            if (n <= 0)
                return 0;
            std::memcpy(buf, f->bytes.data() + f->position, (size_t)n);
            f->position += n;
            return n;
        };
        Seek = [](void *c, long offset, int origin) -> long {
            MemoryFile *f = static_cast<MemoryFile *>(c);
            long base = origin == SEAM_SET ? 0 : origin == SEAM_CUR ? f->position : (long)f->bytes.size();
            if (base + offset < 0)
                return -1;
            f->position = base + offset;
            return f->position;
        };
        Write = [](void *c, const void *buf, long len) -> long {
            MemoryFile *f = static_cast<MemoryFile *>(c);
            if ((size_t)(f->position + len) > f->bytes.size())
                f->bytes.resize((size_t)(f->position + len));
            std::memcpy(f->bytes.data() + f->position, buf, (size_t)len);
            f->position += len;
            return len;
        };
        BetweenBlocks = [](void *c) { static_cast<MemoryFile *>(c)->blocks++; };
    }
    MemoryFile(const MemoryFile &) = delete;
    MemoryFile &operator=(const MemoryFile &) = delete;
};

#endif
