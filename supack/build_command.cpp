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
 * The file segments are compressed side by side, a batch of --jobs files
 * at a time (one per core by default), and written in key order when the
 * batch is done.  Each segment is encoded from its own file alone, so the
 * number of threads changes no byte of the package; memory holds one batch
 * of files and their streams.
 */
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <chrono>
#include <filesystem>
#include <new>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "package/container.h"
#include "package/package_signature.h"
#include "supack/lint.h"
#include "supack/product_face.h"
#include "supack/package_reader.h"
#include "supack/progress.h"
#include "supack/script_checks.h"
#include "supack/segments.h"
#include "supack/self_path.h"
#include "supack/threads.h"
#include "supack/tool.h"

namespace fs = std::filesystem;

static const char BuildHelp[] =
    "usage: supack build SCRIPT -o PACKAGE [--source DIR]... [--image PROGRAM] [--jobs N]\n"
    "                    [--icon FILE.ico] [--product-version X.Y.Z] [--company NAME]\n"
    "                    [--progress] [--quiet] [--strict]\n"
    "\n"
    "Pack SCRIPT and the files its item lines name into the setup package PACKAGE.\n"
    "\n"
    "  -o, --output PACKAGE  the package to write (replaced only when complete)\n"
    "  --source DIR          folder that holds the source files; may be given several times,\n"
    "                        searched in order; default: the folder of SCRIPT\n"
    "  --image PROGRAM       the installer program image (default: setup.exe of this build,\n"
    "                        <supack dir>/../win32/setup.exe or <supack dir>/setup.exe)\n"
    "  --icon FILE.ico       the package's icon (default: the script's ProductIcon, beside the\n"
    "                        script; without either, the installer's own)\n"
    "  --product-version V   the version in the package's version resource, 1 to 4 numbers\n"
    "                        with dots (default: the script's ProductVersion)\n"
    "  --company NAME        the company in it (default: the script's CompanyName); the product\n"
    "                        name is the Title\n"
    "  -j, --jobs N          compress N files at a time (default: one per core); the package\n"
    "                        is the same whatever N\n"
    "  --progress            show progress on stderr, one line per file when it is not a\n"
    "                        terminal (default: only on a terminal, for builds over 1 MiB)\n"
    "  -q, --quiet           no progress, notes or summary (warnings and errors are shown)\n"
    "  --strict              refuse the script when lint has a warning, as for an error\n"
    "\n"
    "A file item K|path (K one of the kind letters C S Q T W F, either case) takes its file\n"
    "from <source>/<kind folder>/<path with / for \\>: the kind folder is the letter itself\n"
    "in upper case (T/Bin/app.exe for T|Bin\\app.exe), the letter and \"_\" in lower case\n"
    "(t_/...).  An F item's full path (F|C:\\Tools\\x.dll) is best given its file with src=.\n"
    "\", src=PATH\" after an item's first field names the file instead, relative to a source\n"
    "folder.  Lint's errors refuse the build; its warnings and notes are shown.\n"
    "Exit: 0 written, 1 refused (with --strict also for a warning), 2 usage, 3 I/O,\n"
    "4 memory ran out (the optimal parse needs about 35 times the size of each file it packs).\n";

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
    FaceOptions face;   /* --icon, --product-version, --company */
    int quiet = 0;
    int strict = 0;     /* --strict: a lint warning refuses the build */
    int progress = 0;   /* --progress */
    unsigned jobs = 0;  /* --jobs; 0: one per core */
};

struct PackedFile {
    const ScriptItem *item;
    std::string path;           /* where the source file was found */
    uintmax_t size = 0;         /* its bytes */
    size_t packed = 0;          /* bytes of its stream in the package */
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
        } else if (a == "--icon" && hasValue) {
            o->face.icon = argv[++i];
        } else if (a == "--product-version" && hasValue) {
            o->face.version = argv[++i];
        } else if (a == "--company" && hasValue) {
            o->face.company = argv[++i];
        } else if ((a == "-j" || a == "--jobs") && hasValue) {
            char *end = NULL;
            unsigned long n = strtoul(argv[++i], &end, 10);
            if (end == argv[i] || *end != 0 || argv[i][0] == '-' || n < 1 || n > 1024) {
                Complain("build: --jobs wants a number of threads from 1 to 1024, not \"" +
                         std::string(argv[i]) + "\"");
                return 0;
            }
            o->jobs = (unsigned)n;
        } else if (a == "--progress") {
            o->progress = 1;
        } else if (a == "-q" || a == "--quiet") {
            o->quiet = 1;
        } else if (a == "--strict") {
            o->strict = 1;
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

/* Checks on the script alone that lint does not make; each refusal is
 * reported, 0 when any.  The items lint refuses (a line setup loading
 * rejects, a destination Windows cannot create) are put into refused, so
 * that no source is looked for them. */
static int CheckScript(const BuildOptions &o, const std::string &text, const std::vector<ScriptItem> &items,
                       std::set<size_t> *refused)
{
    int ok = 1;
    for (size_t i = 0; i < items.size(); i++)
        if (!items[i].accepted)
            refused->insert(i);
    for (const ItemPathFault &f : CheckItemPaths(text, items))
        refused->insert(f.index);
    /* A destination Windows refuses says more than that it cannot be
     * mirrored below the source folder, so that is said only when the
     * destination is sound. */
    for (size_t i = 0; i < items.size(); i++) {
        const ScriptItem &item = items[i];
        if (item.accepted && !item.shortcut && !item.sourceProblem.empty() && !refused->count(i)) {
            Complain(At(o, item.line) + item.key + ": " + item.sourceProblem);
            refused->insert(i);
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

/* Show lint's findings: errors as refusals, warnings always, notes unless
 * quiet.  0 when the script is refused: an error, or with --strict a
 * warning. */
static int ShowFindings(const BuildOptions &o, const std::vector<LintFinding> &findings)
{
    int errors = 0, warnings = 0;
    for (const LintFinding &f : findings) {
        std::string said = At(o, f.line) + f.key + ": " + f.text;
        if (f.level == FindingError) {
            Complain(said);
            errors++;
        } else if (f.level == FindingWarning) {
            Complain("warning: " + said);
            warnings++;
        } else if (!o.quiet) {
            Complain("note: " + said);
        }
    }
    if (o.strict && warnings)
        Complain(std::to_string(warnings) + " warning(s), and --strict refuses the script for each: fix them, or "
                 "build without --strict");
    return !errors && !(o.strict && warnings);
}

/* Every --source folder exists; 0 after naming each one that does not,
 * once, rather than once for every item looked for there. */
static int CheckSourceFolders(const BuildOptions &o)
{
    int ok = 1;
    for (const std::string &dir : o.sources) {
        std::error_code error;
        if (!fs::is_directory(dir, error)) {
            Complain("--source " + dir + ": no such folder: give the folder that holds the product's files");
            ok = 0;
        }
    }
    return ok;
}

/* Find each file item's source and check that it can be packed; 0 after
 * reporting every miss.  The files are read one at a time later. */
static int FindSources(const BuildOptions &o, const std::vector<ScriptItem> &items, const std::set<size_t> &refused,
                       std::vector<PackedFile> *files)
{
    int ok = 1;
    for (size_t i = 0; i < items.size(); i++) {
        const ScriptItem &item = items[i];
        if (!item.accepted || item.shortcut || refused.count(i))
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
        std::error_code error;
        f.size = fs::file_size(f.path, error);
        FILE *probe = error ? NULL : fopen(f.path.c_str(), "rb");
        if (!probe) {
            Complain(At(o, item.line) + item.key + ": cannot read " + f.path + ": " +
                     (error ? error.message() : std::string(strerror(errno))));
            ok = 0;
            continue;
        }
        fclose(probe);
        if (f.size == 0) {
            Complain(At(o, item.line) + item.key + ": source file " + f.path + " is empty; an empty file "
                     "imploded is a 4-byte stream, which the installer's explode rejects: drop the item "
                     "or give the file some content");
            ok = 0;
            continue;
        }
        files->push_back(f);
    }
    return ok;
}

/* 1 when output names one of the files the build reads (the script, the
 * program image, a source file): writing the package would replace it. */
static int OutputIsAnInput(const BuildOptions &o, const std::vector<PackedFile> &files, std::string *which)
{
    std::error_code error;
    if (!fs::exists(o.output, error))
        return 0;
    std::vector<std::string> inputs = { o.script, o.image };
    for (const PackedFile &f : files)
        inputs.push_back(f.path);
    for (const std::string &in : inputs) {
        if (!in.empty() && fs::equivalent(o.output, in, error)) {
            *which = in;
            return 1;
        }
    }
    return 0;
}

/* What compressing one segment gave. */
enum { SegmentPacked = 1, SegmentHoldsMarker = 0, SegmentEncoderFailed = -1, SegmentTooShort = -2 };

/* Compress one segment into out.  Touches nothing else, so that segments
 * can be compressed side by side. */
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

/* Compress one segment; on a refusal say why.  what names it in messages. */
static int PackSegment(const std::string &what, const std::vector<uint8_t> &in, std::vector<uint8_t> *out)
{
    return ReportSegment(what, EncodeSegment(in, out));
}

/* One file of a batch: read and compressed on a thread of its own; the
 * results are reported by the writing thread, in key order. */
struct SegmentJob {
    std::string path;
    std::vector<uint8_t> stream;
    int result = SegmentEncoderFailed;
    int readError = 0;          /* errno when the file could not be read */
    int outOfMemory = 0;
};

static void RunSegmentJob(SegmentJob *job)
{
    try {
        std::vector<uint8_t> bytes;
        if (!ReadWholeFile(job->path, &bytes)) {
            job->readError = errno ? errno : EIO;
            return;
        }
        job->result = EncodeSegment(bytes, &job->stream);
    } catch (const std::bad_alloc &) {
        job->outOfMemory = 1;   /* an exception may not leave a thread: the writer rethrows it */
        std::vector<uint8_t>().swap(job->stream);
    }
}

static void RunSegmentJobThread(void *job) { RunSegmentJob((SegmentJob *)job); }

/* Run every job of a batch, one thread each, this one included.  A thread
 * that cannot be started leaves its job to this thread. */
static void RunSegmentJobs(std::vector<SegmentJob> *jobs)
{
    size_t started = 1;
    std::vector<ToolThread *> pool;
    pool.reserve(jobs->size());   /* so that no push_back throws while threads run */
    for (; started < jobs->size(); started++) {
        ToolThread *t = StartToolThread(RunSegmentJobThread, &(*jobs)[started]);
        if (!t)
            break;
        pool.push_back(t);
    }
    if (!jobs->empty())
        RunSegmentJob(&(*jobs)[0]);
    for (size_t k = started; k < jobs->size(); k++)
        RunSegmentJob(&(*jobs)[k]);
    for (ToolThread *t : pool)
        JoinToolThread(t);
}

/* Files compressed at a time: --jobs, else one per core. */
static size_t BatchSize(const BuildOptions &o)
{
    return o.jobs ? o.jobs : CoreCount();
}

static int WriteAll(FILE *f, const void *p, size_t n) { return n == 0 || fwrite(p, 1, n, f) == n; }

/* What writing the package body came to. */
struct WriteOutcome {
    int code = EXIT_DONE;       /* EXIT_DONE, or the exit code after the message */
    uintmax_t length = 0;       /* bytes written in front of the sum */
    size_t packed = 0;          /* bytes of all streams */
};

/*
 * Write the package body to path, the sum left as 4 zero bytes and then
 * stored: the image, the script stream, then each file read, compressed
 * and written one at a time, so that memory holds one file and its stream,
 * never the whole package.  A refusal (a marker in every encoding, a
 * package past what the installer can load) or an error is reported here;
 * the caller removes the file.
 */
static WriteOutcome WritePackage(const BuildOptions &o, const std::string &path, const std::vector<uint8_t> &image,
                                 const std::vector<uint8_t> &script, std::vector<PackedFile> *files,
                                 BuildProgress *progress)
{
    WriteOutcome w;
    FILE *f = fopen(path.c_str(), "wb");
    if (!f) {
        Complain("cannot create " + path + ": " + strerror(errno));
        w.code = EXIT_IO;
        return w;
    }
    AssembleSegmentMarker();
    int ok = WriteAll(f, image.data(), image.size()) && WriteAll(f, SegmentMarker, SEGMENT_MARKER_LENGTH) &&
             WriteAll(f, script.data(), script.size()) && WriteAll(f, SegmentMarker, SEGMENT_MARKER_LENGTH);
    w.length = image.size() + 2 * SEGMENT_MARKER_LENGTH + script.size();
    w.packed = script.size();
    size_t batch = BatchSize(o);
    for (size_t first = 0; ok && w.code == EXIT_DONE && first < files->size(); first += batch) {
        size_t n = files->size() - first < batch ? files->size() - first : batch;
        std::vector<SegmentJob> jobs(n);
        for (size_t k = 0; k < n; k++) {
            PackedFile &p = (*files)[first + k];
            ShowProgress(progress, first + k + 1, p.item->key + " " + Printable(p.item->entry.pathSpec), p.size);
            jobs[k].path = p.path;
        }
        RunSegmentJobs(&jobs);
        for (size_t k = 0; ok && k < n; k++) {
            PackedFile &p = (*files)[first + k];
            SegmentJob &job = jobs[k];
            std::string what = At(o, p.item->line) + p.item->key + " (" + p.path + ")";
            if (job.outOfMemory) {
                fclose(f);
                throw std::bad_alloc();
            }
            if (job.readError) {
                Complain(what + ": cannot read it: " + strerror(job.readError));
                w.code = EXIT_IO;
                break;
            }
            if (!ReportSegment(what, job.result)) {
                w.code = EXIT_REFUSED;
                break;
            }
            p.packed = job.stream.size();
            w.packed += job.stream.size();
            w.length += job.stream.size() + SEGMENT_MARKER_LENGTH;
            if (w.length + 3 + 4 > PACKAGE_MOST_BYTES) {
                Complain(what + ": with this file the package passes 2 GiB, which the installer cannot load (it "
                         "positions itself with signed 32-bit offsets): split the product into smaller packages");
                w.code = EXIT_REFUSED;
                break;
            }
            ok = WriteAll(f, job.stream.data(), job.stream.size()) && WriteAll(f, SegmentMarker, SEGMENT_MARKER_LENGTH);
            std::vector<uint8_t>().swap(job.stream);
        }
    }
    static const uint8_t zeros[8] = { 0 };
    ok = ok && WriteAll(f, zeros, (size_t)((4 - w.length % 4) % 4)) && WriteAll(f, zeros, 4);
    int closed = fclose(f) == 0;
    if (w.code != EXIT_DONE)
        return w;
    if (!ok || !closed) {
        Complain("cannot write " + path + ": " + strerror(errno));
        w.code = EXIT_IO;
        return w;
    }
    StdioSeam seam;
    if (!OpenStdioSeam(&seam, path.c_str(), 1)) {
        Complain("cannot open " + path + " to seal it: " + strerror(errno));
        w.code = EXIT_IO;
        return w;
    }
    ok = CheckPackageSum(&seam.seam, StoreSum);
    if (!CloseStdioSeam(&seam) || !ok) {
        Complain("cannot write the package sum into " + path + ": " + strerror(errno));
        w.code = EXIT_IO;
    }
    return w;
}

/* Read the written package back as setup loading would, and expand every
 * file segment once more against its source file, block by block. */
static int CheckWritten(const std::string &path, const std::string &text, const std::vector<PackedFile> &files)
{
    PackageReport report;
    int ok = ReadPackage(path.c_str(), &report) && report.script == text && report.files.size() == files.size();
    if (!ok) {
        for (const std::string &p : report.problems)
            Complain("check of the written package: " + p);
        return 0;
    }
    FILE *package = fopen(path.c_str(), "rb");
    if (!package)
        return 0;
    for (size_t i = 0; ok && i < files.size(); i++) {
        const PackageSegment &seg = report.files[i];
        FILE *source = fopen(files[i].path.c_str(), "rb");
        SegmentExpansion e;
        ok = source && ExpandSegmentAt(package, (long)seg.offset, (long)seg.length, UINT64_MAX, MatchFileBytes,
                                       source, &e) && e.expanded == files[i].size && fgetc(source) == EOF;
        if (source)
            fclose(source);
        if (!ok)
            Complain("check of the written package: " + files[i].item->key + " does not expand to " +
                     files[i].path + " (did the file change during the build?)");
    }
    fclose(package);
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
    /* The script is packed as the installer is to read it: in code page
     * 1252 with CR LF line ends (the notes say what was changed). */
    std::string text;
    int ok = ShowFindings(o, LintScript(std::string(scriptBytes.begin(), scriptBytes.end()), &text));
    scriptBytes.assign(text.begin(), text.end());

    std::vector<ScriptItem> items = ReadScriptItems(text);
    std::vector<PackedFile> files;
    std::set<size_t> refused;
    ok = CheckScript(o, text, items, &refused) && ok;
    if (!CheckSourceFolders(o))
        return EXIT_IO;
    ok = FindSources(o, items, refused, &files) && ok;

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
    if (image.empty()) {
        Complain(o.image + ": the program image is empty; the package would start with its marker and the "
                 "installer would register an empty uninstaller program: give setup.exe with --image");
        ok = 0;
    }
    /* The product's icon and version resource, before the marker check:
     * they become part of the program image. */
    ProductFace face;
    int faceLine = 0;
    std::string faceProblem = GatherProductFace(o.face, text, o.script, &face, &faceLine);
    int faceAsked = !face.icon.empty() || !face.version.empty() || !face.company.empty();
    if (faceProblem.empty() && !image.empty()) {
        faceProblem = ApplyProductFace(face, &image);
        if (!faceProblem.empty() && !faceAsked) {
            /* Only the Title's version resource: the package installs as well without it. */
            Complain("warning: " + o.image + ": the package gets no version resource: " + faceProblem);
            faceProblem.clear();
        }
    }
    if (!faceProblem.empty()) {
        Complain((faceLine ? At(o, faceLine) : std::string("build: ")) + faceProblem);
        ok = 0;
    }
    long inImage = FindMarkerInBytes(image.data(), image.size());
    if (inImage >= 0) {
        Complain(o.image + ": the program image holds the segment marker at offset " + std::to_string(inImage) +
                 "; setup loading would take it for the end of the program: build the image so that it "
                 "assembles the marker at run time");
        ok = 0;
    }
    /* Signed later, the package is summed with these taken as zero. */
    ClearSignatureFields(image.data(), image.size(), ClearAlways);
    std::string input;
    if (OutputIsAnInput(o, files, &input)) {
        Complain("the output " + o.output + " is " + input + ", which the build reads: writing the package "
                 "would replace it; give another -o");
        ok = 0;
    }
    if (!ok)
        return EXIT_REFUSED;

    uintmax_t bytesIn = scriptBytes.size();
    for (const PackedFile &f : files)
        bytesIn += f.size;
    BuildProgress progress;
    progress.mode = ChooseProgressMode(o.quiet, o.progress, StderrIsTerminal(), bytesIn);
    progress.files = files.size();
    progress.bytesTotal = bytesIn;
    std::vector<uint8_t> scriptStream;
    ShowProgress(&progress, 0, "the script", scriptBytes.size());
    if (!PackSegment(At(o, 0) + "the script", scriptBytes, &scriptStream))
        return EXIT_REFUSED;   /* PackSegment's message has cleared the progress line */

    std::string temp = o.output + ".supack-tmp";
    std::error_code error;
    fs::path outDir = fs::path(o.output).parent_path();
    if (!outDir.empty() && !fs::is_directory(outDir, error)) {
        Complain("cannot write " + o.output + ": the folder " + outDir.string() + " does not exist: make it "
                 "first or give another -o");
        return EXIT_IO;
    }
    if (fs::exists(temp, error)) {
        Complain(temp + " exists, perhaps from a build that was killed: remove it and build again");
        return EXIT_IO;
    }
    snprintf(PendingTemp, sizeof PendingTemp, "%s", temp.c_str());
    signal(SIGINT, RemovePendingTemp);
    signal(SIGTERM, RemovePendingTemp);
    WriteOutcome w;
    try {
        w = WritePackage(o, temp, image, scriptStream, &files, &progress);
    } catch (const std::bad_alloc &) {
        /* The optimal parse needs memory in proportion to each file it
         * packs, and a batch packs --jobs files at once. */
        Complain("not enough memory to compress the files (each takes about 35 times its size while it is "
                 "packed, and --jobs N packs N at once): build with fewer --jobs, on a machine with more "
                 "memory, or split the largest file");
        w.code = EXIT_MEMORY;
    }
    if (w.code == EXIT_DONE) {
        ShowProgress(&progress, files.size() + 1, "reading the package back", 0);
        if (!CheckWritten(temp, text, files))
            w.code = EXIT_IO;
    }
    EndProgress(&progress);
    if (w.code == EXIT_DONE) {
        fs::rename(temp, o.output, error);
        if (error) {
            Complain("cannot rename " + temp + " to " + o.output + ": " + error.message());
            w.code = EXIT_IO;
        }
    }
    if (w.code != EXIT_DONE)
        remove(temp.c_str());
    PendingTemp[0] = 0;
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    if (w.code != EXIT_DONE)
        return w.code;

    if (!o.quiet) {
        uintmax_t bytesOut = fs::file_size(o.output, error);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        printf("supack: wrote %s: %zu item lines (%zu files), %ju bytes packed into %zu (%.1f%%), "
               "package %ju bytes with a %zu-byte program image, %.2f s\n",
               o.output.c_str(), items.size(), files.size(), bytesIn, w.packed,
               bytesIn ? 100.0 * (double)w.packed / (double)bytesIn : 0.0, bytesOut, image.size(), seconds);
    }
    return EXIT_DONE;
}
