/*
 * stream_commands.cpp -- supack implode / supack explode.
 *
 * Both write their result to a temporary file beside OUTPUT and rename it
 * over OUTPUT only when it is complete, so a failure never leaves a partial
 * or damaged output file (nor removes an older one).
 */
#include "supack/stream_commands.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "codec/implode_optimal.h"
#include "codec/pkware.h"

namespace {

// Runs two commands of the same shape: check the arguments, read the whole input into memory, run
// the codec, then move a finished temporary file into place. The codec works through callbacks
// that find their data in a MemoryIo: ReadMemory serves both directions, WriteMemory collects a
// compressed stream, and WriteFileBlock sends expanded bytes straight to the temporary file.
// Compression keeps its result in memory because two streams may be compared and the length
// checked before any file is created. Usage errors return before a file is opened.
const int kExitDone = 0;
const int kExitFailed = 1;
const int kExitUsage = 2;

const char kImplodeHelp[] =
    "usage: supack implode [--binary|--ascii] [--dict 1024|2048|4096] [--fast] INPUT OUTPUT\n"
    "\n"
    "Compress INPUT into the imploded stream OUTPUT (the format of setup packages).\n"
    "\n"
    "  --binary      binary literal mode\n"
    "  --ascii       ASCII literal mode (smaller for text)\n"
    "                without either: both are tried and the smaller kept (ties: binary)\n"
    "  --dict N      dictionary size in bytes: 1024, 2048 or 4096 (default 4096)\n"
    "  --fast        the installer's fast encoder instead of the optimal parse\n"
    "  --help        this text\n"
    "\n"
    "An empty INPUT is refused: its stream would be 4 bytes, which explode rejects.\n"
    "\n"
    "Exit codes: 0 done, 1 failed (OUTPUT left as it was), 2 bad command line.\n";

const char kExplodeHelp[] =
    "usage: supack explode INPUT OUTPUT\n"
    "\n"
    "Expand the imploded stream INPUT into OUTPUT.\n"
    "\n"
    "  --help        this text\n"
    "\n"
    "Exit codes: 0 done, 1 failed (the message names explode's result code;\n"
    "OUTPUT left as it was), 2 bad command line.\n";

// An empty file is a success with empty data; RunImplodeCommand refuses it later by the length of
// its stream, and explode rejects it by its own result.
bool ReadFile(const std::string &path, std::vector<uint8_t> *data, std::string *error)
{
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        *error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    data->assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    if (f.bad()) {
        *error = "cannot read " + path;
        return false;
    }
    return true;
}

// The suffix is added to the full output path, so out.bin becomes out.bin.supack-part in the same
// folder, and the later rename need not cross file systems.
std::string TempPathFor(const std::string &output) { return output + ".supack-part"; }

// Rename the finished temporary file over output; on failure remove it.
bool CommitTemp(const std::string &temp, const std::string &output, std::string *error)
{
    std::error_code ec;
    std::filesystem::rename(temp, output, ec);
    if (ec) {
        *error = "cannot rename " + temp + " to " + output + ": " + ec.message();
        // This call overwrites ec, so the message has to be built before it. Whether the removal
        // worked is not reported.
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

bool WriteWhole(const std::string &output, const std::vector<uint8_t> &bytes, std::string *error)
{
    std::string temp = TempPathFor(output);
    {
        std::ofstream f(temp, std::ios::binary | std::ios::trunc);
        if (!f) {
            *error = "cannot create " + temp + ": " + std::strerror(errno);
            return false;
        }
        f.write((const char *)bytes.data(), (std::streamsize)bytes.size());
        // Closing flushes what is still buffered, so a full disk may show only now; the test below
        // covers both the write and the flush. The file must also be closed before it is renamed
        // or removed, which Windows can refuse for an open file.
        f.close();
        if (!f) {
            *error = "cannot write " + temp;
            std::error_code ec;
            std::filesystem::remove(temp, ec);
            return false;
        }
    }
    return CommitTemp(temp, output, error);
}

// The param of all three callbacks; it owns nothing it points to. Compression sets out and leaves
// file NULL, expansion does the reverse, so each must be paired with its own writer: WriteMemory
// uses out, WriteFileBlock uses file and writeFailed.
struct MemoryIo {
    const std::vector<uint8_t> *in;
    size_t pos;
    std::vector<uint8_t> *out;
    FILE *file;
    bool writeFailed;
};

unsigned int ReadMemory(char *buf, unsigned int *size, void *param)
{
    MemoryIo *io = static_cast<MemoryIo *>(param);
    // pos never passes the end, so this cannot wrap. An input of 3000 bytes read in requests of
    // 2048 gives 2048, 952 and then 0, which tells the codec that the input has ended.
    size_t n = io->in->size() - io->pos;
    if (n > *size)
        n = *size;
    // The data pointer of an empty vector may be NULL, which memcpy must not be given even for
    // zero bytes.
    if (n)
        std::memcpy(buf, io->in->data() + io->pos, n);
    io->pos += n;
    return (unsigned int)n;
}

void WriteMemory(char *buf, unsigned int *size, void *param)
{
    MemoryIo *io = static_cast<MemoryIo *>(param);
    io->out->insert(io->out->end(), (uint8_t *)buf, (uint8_t *)buf + *size);
}

void WriteFileBlock(char *buf, unsigned int *size, void *param)
{
    MemoryIo *io = static_cast<MemoryIo *>(param);
    // The callback has no way to stop explode, so the first failure is remembered, later blocks
    // are skipped, and RunExplodeCommand looks at the flag once explode has returned.
    if (!io->writeFailed && std::fwrite(buf, 1, *size, io->file) != *size)
        io->writeFailed = true;
}

// The contract's implode over memory.
void FastImplode(const std::vector<uint8_t> &data, unsigned mode, unsigned dict, std::vector<uint8_t> *out)
{
    std::vector<char> work(CMP_BUFFER_SIZE);
    // WriteMemory appends, so bytes from an earlier use of the vector would end up in front of the
    // stream.
    out->clear();
    MemoryIo io{&data, 0, out, nullptr, false};
    // implode takes these two by pointer, so it is given copies.
    unsigned int type = mode, dsize = dict;
    implode(ReadMemory, WriteMemory, work.data(), &io, &type, &dsize);   /* arguments checked by the caller */
}

// Meant for failures only: CMP_NO_ERROR has no case here and would read as an unknown failure.
const char *ExplodeResultText(unsigned result)
{
    switch (result) {
    case CMP_INVALID_DICTSIZE: return "the dictionary byte is not 4, 5 or 6";
    case CMP_INVALID_MODE: return "the literal mode byte is not 0 or 1";
    case CMP_BAD_DATA: return "the stream is 4 bytes or shorter";
    case CMP_ABORT: return "the stream is damaged or cut short";
    default: return "unknown failure";
    }
}

}  // namespace

int RunImplodeCommand(int argc, char **argv)
{
    int mode = IMPLODE_CHOOSE_MODE;
    unsigned dict = 4096;
    bool fast = false;
    std::vector<std::string> files;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(kImplodeHelp, stdout);
            return kExitDone;
        } else if (a == "--binary" || a == "--ascii") {
            int want = a == "--binary" ? CMP_BINARY : CMP_ASCII;
            // IMPLODE_CHOOSE_MODE doubles as "not given yet", so the same option may be repeated
            // and only a contradiction is refused.
            if (mode != IMPLODE_CHOOSE_MODE && mode != want) {
                std::fprintf(stderr, "supack implode: --binary and --ascii exclude each other\n");
                return kExitUsage;
            }
            mode = want;
        } else if (a == "--dict") {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "supack implode: --dict needs a size: 1024, 2048 or 4096\n");
                return kExitUsage;
            }
            std::string v = argv[++i];
            // Compared as text, so a spelling such as 04096 is refused too, and the conversion
            // below cannot fail.
            if (v != "1024" && v != "2048" && v != "4096") {
                std::fprintf(stderr, "supack implode: dictionary size %s is not 1024, 2048 or 4096\n", v.c_str());
                return kExitUsage;
            }
            dict = (unsigned)std::stoul(v);
        } else if (a == "--fast") {
            fast = true;
        } else if (a.size() > 1 && a[0] == '-') {
            std::fprintf(stderr, "supack implode: unknown option %s (see supack implode --help)\n", a.c_str());
            return kExitUsage;
        } else {
            // A lone "-" also ends up here, as an ordinary file name.
            files.push_back(a);
        }
    }
    if (files.size() != 2) {
        std::fprintf(stderr, "supack implode: need INPUT and OUTPUT (see supack implode --help)\n");
        return kExitUsage;
    }

    std::string error;
    std::vector<uint8_t> data, stream;
    if (!ReadFile(files[0], &data, &error)) {
        std::fprintf(stderr, "supack implode: %s\n", error.c_str());
        return kExitFailed;
    }
    if (fast) {
        // The fast encoder needs a definite mode, so without an option binary is made first and
        // ASCII second. ASCII replaces it only when strictly smaller: at 900 bytes each, binary
        // stays.
        FastImplode(data, mode == CMP_ASCII ? CMP_ASCII : CMP_BINARY, dict, &stream);
        if (mode == IMPLODE_CHOOSE_MODE) {
            std::vector<uint8_t> ascii;
            FastImplode(data, CMP_ASCII, dict, &ascii);
            if (ascii.size() < stream.size())
                stream.swap(ascii);
        }
    } else {
        // Variant 0 is enough, since this command does not search the stream for the segment
        // marker.
        ImplodeOptimal(data.data(), data.size(), mode, dict, 0, &stream);   /* arguments checked above */
    }
    /* explode rejects a stream whose first read gives 4 bytes or fewer,
     * and an empty input imploded is exactly 4 bytes (header and end code),
     * so such a stream could never be expanded again. */
    if (stream.size() <= 4) {
        std::fprintf(stderr, "supack implode: %s is empty; its stream would be %zu bytes, which explode "
                             "rejects (a stream needs more than 4 bytes): %s not written\n",
                     files[0].c_str(), stream.size(), files[1].c_str());
        return kExitFailed;
    }
    if (!WriteWhole(files[1], stream, &error)) {
        std::fprintf(stderr, "supack implode: %s\n", error.c_str());
        return kExitFailed;
    }
    // The first byte of the stream is its literal mode, so it tells which mode was chosen when
    // none was asked for. The length check above guarantees that the byte exists.
    std::printf("supack implode: %s: %zu bytes -> %s: %zu bytes (%s mode, %u dictionary)\n", files[0].c_str(),
                data.size(), files[1].c_str(), stream.size(), stream[0] == CMP_ASCII ? "ASCII" : "binary", dict);
    return kExitDone;
}

int RunExplodeCommand(int argc, char **argv)
{
    std::vector<std::string> files;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(kExplodeHelp, stdout);
            return kExitDone;
        } else if (a.size() > 1 && a[0] == '-') {
            std::fprintf(stderr, "supack explode: unknown option %s (see supack explode --help)\n", a.c_str());
            return kExitUsage;
        }
        files.push_back(a);
    }
    if (files.size() != 2) {
        std::fprintf(stderr, "supack explode: need INPUT and OUTPUT (see supack explode --help)\n");
        return kExitUsage;
    }

    std::string error;
    std::vector<uint8_t> stream;
    if (!ReadFile(files[0], &stream, &error)) {
        std::fprintf(stderr, "supack explode: %s\n", error.c_str());
        return kExitFailed;
    }
    std::string temp = TempPathFor(files[1]);
    FILE *f = std::fopen(temp.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "supack explode: cannot create %s: %s\n", temp.c_str(), std::strerror(errno));
        return kExitFailed;
    }
    std::vector<char> work(EXP_BUFFER_SIZE);
    MemoryIo io{&stream, 0, nullptr, f, false};
    unsigned result = explode(ReadMemory, WriteFileBlock, work.data(), &io);
    // The size has to be taken while the file is still open; it is used only in the success
    // message.
    long size = std::ftell(f);
    // Closed before the result is looked at, because each path below removes or renames the file.
    // A failed close counts as a failed write, as buffered bytes may be lost.
    bool closed = std::fclose(f) == 0;
    std::error_code ec;
    // Checked before the write failure, so a damaged stream is reported as such even when writing
    // failed as well.
    if (result != CMP_NO_ERROR) {
        std::filesystem::remove(temp, ec);
        std::fprintf(stderr, "supack explode: %s: explode result %u: %s; %s not written\n", files[0].c_str(),
                     result, ExplodeResultText(result), files[1].c_str());
        return kExitFailed;
    }
    if (io.writeFailed || !closed) {
        std::filesystem::remove(temp, ec);
        std::fprintf(stderr, "supack explode: cannot write %s (disk full?); %s not written\n", temp.c_str(),
                     files[1].c_str());
        return kExitFailed;
    }
    // CommitTemp removes the temporary file itself when the rename fails, so nothing is left to
    // clean up here.
    if (!CommitTemp(temp, files[1], &error)) {
        std::fprintf(stderr, "supack explode: %s\n", error.c_str());
        return kExitFailed;
    }
    std::printf("supack explode: %s: %zu bytes -> %s: %ld bytes\n", files[0].c_str(), stream.size(),
                files[1].c_str(), size);
    return kExitDone;
}
