/*
 * build_command.cpp -- "supack build": write a SetupPackage from a setup
 * script and the packager's files.
 *
 * Layout written: the program image, the marker, the imploded script, the
 * marker, then for each file item in key order its imploded source file and
 * a marker, zero padding to a multiple of 4 and the PackageSum.  Everything
 * is checked before the first byte is written; the package goes to a
 * temporary file beside the output, is sealed, read back as setup loading
 * would read it, and only then renamed into place.  A refusal or an
 * interruption leaves no output and no temporary file.  The same inputs
 * give the same bytes: nothing time- or machine-dependent is written.
 *
 * The file segments are compressed on every core (--jobs): each is encoded
 * by itself from its own bytes, so neither the number of threads nor the
 * order in which they finish changes a byte of the package.
 */
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>
#if defined(_GLIBCXX_HAS_GTHREADS)
#include <mutex>
#include <thread>
typedef std::mutex TakeLock;
#else
/* mingw's win32 thread model has no std::thread before GCC 13: one thread. */
struct TakeLock { void lock() {} void unlock() {} };
#endif

#include "package/container.h"
#include "supack/lint.h"
#include "supack/package_reader.h"
#include "supack/script_checks.h"
#include "supack/segments.h"
#include "supack/self_path.h"
#include "supack/tool.h"

namespace fs = std::filesystem;

#define PROGRESS_FROM_BYTES (1u << 20)   /* inputs above this show progress per item */

static const char BuildHelp[] =
    "usage: supack build SCRIPT -o PACKAGE [--source DIR]... [--image PROGRAM] [--quiet]\n"
    "\n"
    "Pack SCRIPT and the files its item lines name into the setup package PACKAGE.\n"
    "\n"
    "  -o, --output PACKAGE  the package to write (replaced only when complete)\n"
    "  --source DIR          folder that holds the source files; may be given several times,\n"
    "                        searched in order; default: the folder of SCRIPT\n"
    "  --image PROGRAM       the installer program image (default: setup.exe of this build,\n"
    "                        <supack dir>/../win32/setup.exe or <supack dir>/setup.exe)\n"
    "  -j, --jobs N          compress on N threads (default: one per core; one where the\n"
    "                        runtime has no threads); the package is the same whatever N\n"
    "  -q, --quiet           no progress, warnings or summary\n"
    "\n"
    "A file item K|path takes its file from <source>/<kind folder>/<path with / for \\>: the\n"
    "kind folder is the letter itself for A-Z and 0-9 (T/Bin/app.exe for T|Bin\\app.exe),\n"
    "the letter and \"_\" for a-z (t_/...), \"x\" and two hex digits for any other byte.\n"
    "\", src=PATH\" after an item's first field names the file instead, relative to a source\n"
    "folder.  Lint findings are shown as warnings.  Exit: 0 written, 1 refused, 2 usage, 3 I/O.\n";

/* The temporary file being written, removed if the build is interrupted. */
static char PendingTemp[4096];

static void RemovePendingTemp(int sig)
{
    if (PendingTemp[0])
        remove(PendingTemp);
    signal(sig, SIG_DFL);
    raise(sig);
}

struct BuildOptions {
    std::string script, output, image;
    std::vector<std::string> sources;
    int quiet = 0;
    unsigned jobs = 0;          /* 0: one per core */
};

struct PackedFile {
    const ScriptItem *item;
    std::string path;           /* where the source file was found */
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> stream;
};

static int ParseBuildOptions(int argc, char **argv, BuildOptions *o)
{
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        int hasValue = i + 1 < argc;
        if (IsHelp(argv[i])) {
            fputs(BuildHelp, stdout);
            exit(EXIT_DONE);
        } else if ((a == "-o" || a == "--output") && hasValue) {
            o->output = argv[++i];
        } else if (a == "--source" && hasValue) {
            o->sources.push_back(argv[++i]);
        } else if (a == "--image" && hasValue) {
            o->image = argv[++i];
        } else if ((a == "-j" || a == "--jobs") && hasValue) {
            char *end = NULL;
            unsigned long n = strtoul(argv[++i], &end, 10);
            if (end == argv[i] || *end != 0 || n < 1 || n > 1024) {
                Complain("build: --jobs wants a number of threads from 1 to 1024, not \"" +
                         std::string(argv[i]) + "\"");
                return 0;
            }
            o->jobs = (unsigned)n;
        } else if (a == "-q" || a == "--quiet") {
            o->quiet = 1;
        } else if (a[0] != '-' && o->script.empty()) {
            o->script = a;
        } else {
            Complain("build: unexpected argument \"" + a + "\" (see supack build --help)");
            return 0;
        }
    }
    if (o->script.empty() || o->output.empty()) {
        Complain("build: give the script and the output: supack build SCRIPT -o PACKAGE (see --help)");
        return 0;
    }
    if (o->sources.empty()) {
        fs::path dir = fs::path(o->script).parent_path();
        o->sources.push_back(dir.empty() ? "." : dir.string());
    }
    return 1;
}

/* The program image: the option, else setup.exe beside or above supack. */
static std::string DefaultImage()
{
    std::string self = SelfProgramPath();
    if (self.empty())
        return "";
    fs::path dir = fs::path(self).parent_path();
    const fs::path candidates[] = { dir / ".." / "win32" / "setup.exe", dir / "setup.exe" };
    for (const fs::path &p : candidates)
        if (fs::is_regular_file(p))
            return p.lexically_normal().string();
    return "";
}

/* file:line: text, as every refusal names its place. */
static std::string At(const BuildOptions &o, int line)
{
    std::string at = o.script;
    if (line)
        at += ":" + std::to_string(line);
    return at + ": ";
}

/* Checks on the script alone; each refusal is reported, 0 when any. */
static int CheckScript(const BuildOptions &o, const std::string &text, const std::vector<ScriptItem> &items)
{
    int ok = 1;
    size_t nul = text.find('\0');
    if (nul != std::string::npos) {
        Complain(At(o, LineNumberAt(text, nul)) + "the script holds a NUL byte; the installer would "
                 "ignore everything behind it: save the script as plain ANSI text");
        ok = 0;
    }
    int ms = FindLogMarkerLine(text);
    if (ms) {
        Complain(At(o, ms) + "the line \"MS\" would be taken for the start of the installation log "
                 "and hide it from the uninstaller: remove or reword that line");
        ok = 0;
    }
    for (size_t i = 0; i < items.size(); i++) {
        const ScriptItem &item = items[i];
        if (i == MAX_ITEMS) {
            Complain(At(o, item.line) + item.key + ": more than 64 item lines; the installer's table holds "
                     "64 and would reject the package: merge or drop item lines");
            ok = 0;
        }
        if (!item.accepted) {
            Complain(At(o, item.line) + item.key + " \"" + item.value + "\": setup loading would reject "
                     "this line; write K|path (a kind letter, \"|\", a path of at most 125 characters), "
                     "and for a shortcut P|link.lnk, K|target with the \",\" right after the first field");
            ok = 0;
        } else if (strchr(item.entry.pathSpec, '\n') || strchr(item.entry.source, '\n')) {
            /* Only CR ends a value, so on a line that ends in a lone LF the
             * path runs on into the next line; no Windows file name holds
             * a line break, so the item could never be installed. */
            Complain(At(o, item.line) + item.key + ": its line ends in a lone LF, so its path runs on into "
                     "the next line and names no file that can exist: save the script with CR LF line ends");
            ok = 0;
        } else if (!item.shortcut && !item.sourceProblem.empty()) {
            Complain(At(o, item.line) + item.key + ": " + item.sourceProblem);
            ok = 0;
        }
    }
    size_t need = WorstCaseBufferBytes(text, items);
    if (need > SCRIPT_BUFFER_SIZE) {
        Complain(At(o, 0) + "the installation log may not fit: the script (" + std::to_string(text.size()) +
                 " bytes), the \"MS\" line and the worst-case log of its items (" +
                 std::to_string(WorstCaseLogBytes(text, items)) + " bytes, every folder 127 characters) need " +
                 std::to_string(need) + " of the 32,000 bytes of the script buffer: shorten the texts or "
                 "use fewer or shorter item paths");
        ok = 0;
    }
    return ok;
}

/* Find and read each file item's source; 0 after reporting every miss. */
static int ReadSources(const BuildOptions &o, const std::vector<ScriptItem> &items, std::vector<PackedFile> *files)
{
    int ok = 1;
    for (const ScriptItem &item : items) {
        if (!item.accepted || item.shortcut || !item.sourceProblem.empty() || strchr(item.entry.pathSpec, '\n'))
            continue;   /* already refused */
        PackedFile f;
        f.item = &item;
        std::string looked;
        for (const std::string &dir : o.sources) {
            fs::path p = fs::path(dir) / fs::path(item.source);
            looked += (looked.empty() ? "" : ", ") + p.string();
            std::error_code error;
            if (fs::is_regular_file(p, error)) {
                f.path = p.string();
                break;
            }
        }
        if (f.path.empty()) {
            Complain(At(o, item.line) + item.key + " \"" + item.value + "\": source file not found (looked for " +
                     looked + "): put the file there, or name it with \", src=PATH\" after the first field");
            ok = 0;
            continue;
        }
        if (!ReadWholeFile(f.path, &f.bytes)) {
            Complain(At(o, item.line) + item.key + ": cannot read " + f.path + ": " + strerror(errno));
            ok = 0;
            continue;
        }
        if (f.bytes.empty()) {
            Complain(At(o, item.line) + item.key + ": source file " + f.path + " is empty; an empty file "
                     "imploded is a 4-byte stream, which the installer's explode rejects: drop the item "
                     "or give the file some content");
            ok = 0;
            continue;
        }
        files->push_back(std::move(f));
    }
    return ok;
}

/* What compressing one segment gave. */
enum { SegmentPacked = 1, SegmentHoldsMarker = 0, SegmentEncoderFailed = -1, SegmentTooShort = -2 };

/* Compress one segment into out; touches nothing else, so segments can be
 * compressed side by side. */
static int EncodeSegment(const std::vector<uint8_t> &in, std::vector<uint8_t> *out)
{
    unsigned variant = 0;
    int r = CompressSegment(in, out, &variant);
    if (r < 0)
        return SegmentEncoderFailed;
    if (r == 0)
        return SegmentHoldsMarker;
    return out->size() <= SHORTEST_STREAM ? SegmentTooShort : SegmentPacked;
}

/* Say why a segment was refused; 1 when it was packed.  what names it. */
static int ReportSegment(const std::string &what, int result)
{
    switch (result) {
    case SegmentPacked:
        return 1;
    case SegmentEncoderFailed:
        Complain(what + ": the encoder failed");
        break;
    case SegmentHoldsMarker:
        Complain(what + ": every encoding tried holds the 13-byte segment marker, which would split the "
                 "segment: change the file slightly (the marker is \"<\", eleven \"i\", \">\")");
        break;
    default:
        Complain(what + ": its stream is 4 bytes or fewer, which the installer's explode rejects");
        break;
    }
    return 0;
}

/*
 * Compress every file segment, on o.jobs threads (one per core when 0), the
 * largest files first so that no big file is left to run alone at the end.
 * Progress lines, when asked for, are printed as each file is begun.  The
 * refusals are reported afterwards in key order; 1 when there was none.
 */
static int PackFileSegments(const BuildOptions &o, std::vector<PackedFile> *files, int progress)
{
    size_t count = files->size();
    std::vector<size_t> order(count);
    for (size_t i = 0; i < count; i++)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [files](size_t a, size_t b) { return (*files)[a].bytes.size() > (*files)[b].bytes.size(); });
    std::vector<int> results(count, SegmentEncoderFailed);
    TakeLock taking;            /* guards next and the progress lines */
    size_t next = 0;
    auto work = [&]() {
        for (;;) {
            taking.lock();
            if (next == count) {
                taking.unlock();
                return;
            }
            size_t i = order[next++];
            PackedFile &f = (*files)[i];
            if (progress)
                fprintf(stderr, "supack: [%zu/%zu] %s %s (%zu bytes)\n", next, count, f.item->key.c_str(),
                        f.item->entry.pathSpec, f.bytes.size());
            taking.unlock();
            results[i] = EncodeSegment((*files)[i].bytes, &(*files)[i].stream);
        }
    };
    unsigned threads = 1;
#if defined(_GLIBCXX_HAS_GTHREADS)
    threads = o.jobs ? o.jobs : std::thread::hardware_concurrency();
    if (threads == 0)
        threads = 1;            /* the core count is not known */
#endif
    if (threads > count)
        threads = count ? (unsigned)count : 1;
    AssembleSegmentMarker();    /* the marker search reads it; fill it before the threads start */
#if defined(_GLIBCXX_HAS_GTHREADS)
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; t++)
        pool.emplace_back(work);
    work();
    for (std::thread &t : pool)
        t.join();
#else
    work();
#endif
    int ok = 1;
    for (size_t i = 0; i < count; i++) {
        const PackedFile &f = (*files)[i];
        ok = ReportSegment(At(o, f.item->line) + f.item->key + " (" + f.path + ")", results[i]) && ok;
    }
    return ok;
}

static int WriteAll(FILE *f, const void *p, size_t n) { return n == 0 || fwrite(p, 1, n, f) == n; }

/* Write the package body (sum left as 4 zero bytes) to path. */
static int WritePackage(const std::string &path, const std::vector<uint8_t> &image,
                        const std::vector<uint8_t> &script, const std::vector<PackedFile> &files)
{
    FILE *f = fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    AssembleSegmentMarker();
    size_t length = image.size();
    int ok = WriteAll(f, image.data(), image.size()) && WriteAll(f, SegmentMarker, SEGMENT_MARKER_LENGTH) &&
             WriteAll(f, script.data(), script.size()) && WriteAll(f, SegmentMarker, SEGMENT_MARKER_LENGTH);
    length += 2 * SEGMENT_MARKER_LENGTH + script.size();
    for (const PackedFile &p : files) {
        ok = ok && WriteAll(f, p.stream.data(), p.stream.size()) && WriteAll(f, SegmentMarker, SEGMENT_MARKER_LENGTH);
        length += p.stream.size() + SEGMENT_MARKER_LENGTH;
    }
    static const uint8_t zeros[8] = { 0 };
    ok = ok && WriteAll(f, zeros, (4 - length % 4) % 4) && WriteAll(f, zeros, 4);
    if (fclose(f) != 0)
        ok = 0;
    if (!ok)
        return 0;
    StdioSeam seam;
    if (!OpenStdioSeam(&seam, path.c_str(), 1))
        return 0;
    ok = CheckPackageSum(&seam.seam, StoreSum);
    return CloseStdioSeam(&seam) && ok;
}

/* Read the written package back as setup loading would and compare every
 * file with its source. */
static int CheckWritten(const std::string &path, const std::string &text, const std::vector<PackedFile> &files)
{
    PackageReport report;
    int ok = ReadPackage(path.c_str(), 1, &report) && report.script == text &&
             report.files.size() == files.size();
    for (size_t i = 0; ok && i < files.size(); i++)
        ok = report.files[i].bytes == files[i].bytes;
    if (!ok)
        for (const std::string &p : report.problems)
            Complain("check of the written package: " + p);
    return ok;
}

int BuildCommand(int argc, char **argv)
{
    BuildOptions o;
    if (!ParseBuildOptions(argc, argv, &o))
        return EXIT_USAGE;
    auto started = std::chrono::steady_clock::now();

    std::vector<uint8_t> scriptBytes;
    if (!ReadWholeFile(o.script, &scriptBytes)) {
        Complain("cannot read the script " + o.script + ": " + strerror(errno));
        return EXIT_IO;
    }
    std::string text(scriptBytes.begin(), scriptBytes.end());
    if (!o.quiet)
        for (const LintFinding &f : LintScript(text))
            fprintf(stderr, "supack: warning: %s%s: %s\n", At(o, f.line).c_str(), f.key.c_str(), f.text.c_str());

    std::vector<ScriptItem> items = ReadScriptItems(text);
    std::vector<PackedFile> files;
    int ok = CheckScript(o, text, items);
    ok = ReadSources(o, items, &files) && ok;

    if (o.image.empty())
        o.image = DefaultImage();
    std::vector<uint8_t> image;
    if (o.image.empty()) {
        Complain("no program image found beside supack (../win32/setup.exe or setup.exe): build it "
                 "(make build) or give one with --image PROGRAM");
        return EXIT_REFUSED;
    }
    if (!ReadWholeFile(o.image, &image)) {
        Complain("cannot read the program image " + o.image + ": " + strerror(errno));
        return EXIT_IO;
    }
    long inImage = FindMarkerInBytes(image.data(), image.size());
    if (inImage >= 0) {
        Complain(o.image + ": the program image holds the segment marker at offset " + std::to_string(inImage) +
                 "; setup loading would take it for the end of the program: build the image so that it "
                 "assembles the marker at run time");
        ok = 0;
    }
    if (!ok)
        return EXIT_REFUSED;

    size_t bytesIn = scriptBytes.size();
    for (const PackedFile &f : files)
        bytesIn += f.bytes.size();
    int progress = !o.quiet && bytesIn > PROGRESS_FROM_BYTES;
    std::vector<uint8_t> scriptStream;
    if (!ReportSegment(At(o, 0) + "the script", EncodeSegment(scriptBytes, &scriptStream)))
        return EXIT_REFUSED;
    if (!PackFileSegments(o, &files, progress))
        return EXIT_REFUSED;

    std::string temp = o.output + ".supack-tmp";
    std::error_code error;
    if (fs::exists(temp, error)) {
        Complain(temp + " exists, perhaps from a build that was killed: remove it and build again");
        return EXIT_IO;
    }
    snprintf(PendingTemp, sizeof PendingTemp, "%s", temp.c_str());
    signal(SIGINT, RemovePendingTemp);
    signal(SIGTERM, RemovePendingTemp);
    int written = WritePackage(temp, image, scriptStream, files);
    if (!written)
        Complain("cannot write " + temp + ": " + strerror(errno));
    else if (!CheckWritten(temp, text, files))
        written = 0;
    if (written) {
        fs::rename(temp, o.output, error);
        if (error) {
            Complain("cannot rename " + temp + " to " + o.output + ": " + error.message());
            written = 0;
        }
    }
    if (!written)
        remove(temp.c_str());
    PendingTemp[0] = 0;
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    if (!written)
        return EXIT_IO;

    if (!o.quiet) {
        size_t bytesOut = fs::file_size(o.output, error);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        size_t packed = scriptStream.size();
        for (const PackedFile &f : files)
            packed += f.stream.size();
        printf("supack: wrote %s: %zu item lines (%zu files), %zu bytes packed into %zu (%.1f%%), "
               "package %zu bytes with a %zu-byte program image, %.2f s\n",
               o.output.c_str(), items.size(), files.size(), bytesIn, packed,
               bytesIn ? 100.0 * (double)packed / (double)bytesIn : 0.0, bytesOut, image.size(), seconds);
    }
    return EXIT_DONE;
}
