/*
 * list_extract.cpp -- "supack list" and "supack extract".
 *
 * extract lays a package out so that build takes the folder back: the
 * script byte for byte as setup.script, the program image as
 * program-image.exe, and each file where build looks for it (its src= path,
 * or its kind folder and destination path).  It writes only into a new or
 * empty folder and never outside it; on a failure it removes what it wrote.
 */
#include <ctype.h>
#include <errno.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <filesystem>
#include <map>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "package/package_signature.h"
#include "supack/package_reader.h"
#include "supack/product_face.h"
#include "supack/script_checks.h"
#include "supack/segments.h"
#include "supack/tool.h"

namespace fs = std::filesystem;

#define EXTRACTED_SCRIPT "setup.script"
#define EXTRACTED_IMAGE  "program-image.exe"

static const char ListHelp[] =
    "usage: supack list PACKAGE\n"
    "\n"
    "Show a setup package: its options, and for each item line its kind, base folder,\n"
    "destination, packed size -> expanded size (as verify shows them), literal mode and\n"
    "dictionary size.\n"
    "Exit: 0 listed, 1 the package cannot be read as a setup package, 2 usage, 3 it cannot be\n"
    "opened.\n";

static const char ExtractHelp[] =
    "usage: supack extract PACKAGE DIR\n"
    "\n"
    "Write the package's script (DIR/" EXTRACTED_SCRIPT ", byte for byte), its program image\n"
    "(DIR/" EXTRACTED_IMAGE ") and every file, laid out as supack build expects them, into DIR,\n"
    "which must be new or empty.  Names are compared as Windows compares them: files whose\n"
    "names differ only in case or trailing dots are refused before anything is written.\n"
    "Rebuild with:\n"
    "  supack build DIR/" EXTRACTED_SCRIPT " --image DIR/" EXTRACTED_IMAGE " -o PACKAGE\n"
    "Exit: 0 extracted, 1 the package does not verify or a file cannot be placed, 2 usage, 3 I/O\n"
    "(what was written is removed), 4 memory ran out.\n";

static const char *BaseName(char kind)
{
    switch (kind) {
    case 'C': return "System, version-compared";
    case 'S': return "System, Windows 95/98 only";
    case 'Q': return "System, Windows NT only";
    case 'c': case 's': case 'q': return "System";
    case 'P': return "program menu, shortcut";
    case 'p': return "program menu";
    case 'T': case 't': return "target folder";
    case 'W': case 'w': return "Windows folder";
    default: return "path as written";
    }
}

static const char *const ListedOptions[] = {
    "Title", "Banner", "DirTarget", "Upgrade", "InstallLumo", "Uninstaller", "UninstallTitle",
    "Registry", "RegistryX", "RegistryY", "RegistryNTSys", "RegistryFsd", "FileDateTime", "NeededSpace",
    "NeededRestartNT", "NeededRestart95", "BackColor", "BannerFontFace", "DialogsFontFace",
    "DialogsFontSize", "TryOnFloppy", NULL,
};

int ListCommand(int argc, char **argv)
{
    if (argc != 2 || IsHelp(argv[1])) {
        fputs(ListHelp, argc == 2 ? stdout : stderr);
        return argc == 2 ? EXIT_DONE : EXIT_USAGE;
    }
    if (!CanOpenInput(argv[1]))
        return EXIT_IO;
    PackageReport r;
    ReadPackage(argv[1], &r);
    if (r.imageLength < 0 || r.secondMarker < 0) {
        for (const std::string &p : r.problems)
            Complain(std::string(argv[1]) + ": " + p);
        return EXIT_REFUSED;
    }
    printf("%s: %ld bytes, program image %ld bytes, sum %s\n", Printable(r.path).c_str(), r.size, r.imageLength,
           r.sumOk ? "ok" : "WRONG");
    if (r.certificateTable >= 0)
        printf("signed: a certificate table of %ld bytes at offset %ld ends the file; the package is read "
               "as built, up to it\n", r.certificateBytes, r.certificateTable);
    printf("script: %zu bytes of text, packed into %u (%s)\n", r.script.size(), r.scriptStreamLength,
           StreamKind(r.scriptMode, r.scriptDictBits).c_str());
    printf("options:\n");
    for (const char *const *k = ListedOptions; *k; k++)
        printf("  %-16s %s\n", *k, Printable(InstallerValue(r.script, *k, FOLDER_TEXT_SIZE + 2)).c_str());
    printf("items:\n");
    size_t file = 0;
    uintmax_t in = 0, out = 0;
    for (const ScriptItem &item : r.items) {
        if (!item.accepted) {
            printf("  %s  rejected by setup loading: %s\n", item.key.c_str(), Printable(item.value).c_str());
            continue;
        }
        char kind = item.entry.pathSpec[0];
        std::string spec = Printable(item.entry.pathSpec);
        if (item.shortcut) {
            printf("  %s  %s  %-26s %s -> %s\n", item.key.c_str(), Printable(std::string(1, kind)).c_str(),
                   BaseName(kind), spec.c_str(),
                   Printable(item.entry.source).c_str());
            continue;
        }
        if (file < r.files.size() && r.files[file].item.number == item.number && r.files[file].shifted) {
            printf("  %s  %s  %-26s %-36s behind a damaged marker: its segment is another file's\n", item.key.c_str(),
                   Printable(std::string(1, kind)).c_str(), BaseName(kind), spec.c_str());
            file++;
        } else if (file < r.files.size() && r.files[file].item.number == item.number) {
            const PackageSegment &s = r.files[file++];
            printf("  %s  %s  %-26s %-36s packed %9u -> %9ju bytes  %s%s\n", item.key.c_str(),
                   Printable(std::string(1, kind)).c_str(), BaseName(kind), spec.c_str(), s.length, (uintmax_t)s.expanded,
                   StreamKind(s.mode, s.dictBits).c_str(), s.result == 0 ? "" : "  DAMAGED");
            in += s.expanded;
            out += s.length;
        } else {
            printf("  %s  %s  %-26s %-36s no segment\n", item.key.c_str(), Printable(std::string(1, kind)).c_str(),
                   BaseName(kind), spec.c_str());
        }
    }
    printf("%zu item lines, %zu files: %ju bytes packed into %ju\n", r.items.size(), r.files.size(), in, out);
    for (const std::string &p : r.problems)
        printf("FAULT: %s\n", Printable(p).c_str());
    return EXIT_DONE;
}

/* One file extract writes, and the items whose segments it comes from. */
struct PlannedFile {
    std::string path;                           /* relative, "/"-joined, as build looks for it */
    std::vector<const PackageSegment *> from;   /* the first item, then items naming the same path */
};

/* The where of an item in messages. */
static std::string ItemPlace(const ScriptItem &item)
{
    return item.key + " (script line " + std::to_string(item.line) + ")";
}

/*
 * Plan where every file goes, comparing names as Windows does on every
 * platform, since the folder may be taken to Windows (or extracted there)
 * and built again: two paths that differ only in case or trailing dots and
 * blanks are one file there, and a file cannot also be a folder.  Items
 * that name exactly one path with the same content share one file; the
 * content is compared by size and hash here and byte for byte when the file
 * is written.  Returns 0 after reporting every file that cannot be placed;
 * nothing is written before.
 */
static int PlanExtraction(const PackageReport &r, std::vector<PlannedFile> *plan)
{
    int ok = 1;
    std::map<std::string, size_t> byName;   /* folded path -> plan entry */
    byName[WindowsFoldedPath(EXTRACTED_SCRIPT)] = SIZE_MAX;
    byName[WindowsFoldedPath(EXTRACTED_IMAGE)] = SIZE_MAX - 1;
    for (const PackageSegment &s : r.files) {
        const ScriptItem &item = s.item;
        std::string where = ItemPlace(item);
        if (item.source.empty()) {
            Complain(where + ": " + item.sourceProblem + "; nothing is written outside the folder");
            ok = 0;
            continue;
        }
        std::string folded = WindowsFoldedPath(item.source);
        auto known = byName.find(folded);
        if (known == byName.end()) {
            byName[folded] = plan->size();
            plan->push_back(PlannedFile{ item.source, { &s } });
            continue;
        }
        if (known->second >= SIZE_MAX - 1) {
            Complain(where + ": its file " + item.source + " would be written over " +
                     (known->second == SIZE_MAX ? EXTRACTED_SCRIPT : EXTRACTED_IMAGE) +
                     " (Windows compares names without case and trailing dots or blanks)");
            ok = 0;
            continue;
        }
        PlannedFile &same = (*plan)[known->second];
        const PackageSegment &first = *same.from[0];
        if (same.path != item.source) {
            Complain(where + ": its file " + item.source + " and " + first.item.key + "'s " + same.path +
                     " are one file on Windows (names differ only in case or trailing dots or blanks); "
                     "build could not take both back from one folder");
            ok = 0;
        } else if (first.expanded != s.expanded || first.hash != s.hash) {
            Complain(where + ": " + item.source + " is also the source of " + first.item.key +
                     " with other content; build could not take both back");
            ok = 0;
        } else {
            same.from.push_back(&s);
        }
    }
    for (const auto &entry : byName) {
        for (size_t slash = entry.first.find('/'); slash != std::string::npos;
             slash = entry.first.find('/', slash + 1)) {
            auto file = byName.find(entry.first.substr(0, slash));
            if (file == byName.end())
                continue;
            std::string inside = entry.second >= SIZE_MAX - 1 ? "" : (*plan)[entry.second].path;
            std::string name = file->second == SIZE_MAX ? EXTRACTED_SCRIPT : file->second == SIZE_MAX - 1
                             ? EXTRACTED_IMAGE : (*plan)[file->second].path;
            Complain(inside + " would lie in a folder " + name + ", which is also a file of the extraction "
                     "(names compared as Windows compares them); a file and a folder cannot share a name");
            ok = 0;
        }
    }
    return ok;
}

/* Write len bytes to path; 0 after naming the file in a message. */
static int WriteBytesTo(const fs::path &path, const uint8_t *bytes, size_t len)
{
    FILE *f = fopen(path.string().c_str(), "wb");
    int ok = f && (len == 0 || fwrite(bytes, 1, len, f) == len);
    int saved = errno;
    if (f && fclose(f) != 0 && ok) {
        ok = 0;
        saved = errno;
    }
    if (!ok)
        Complain("cannot write " + path.string() + ": " + strerror(saved));
    return ok;
}

/* Copy the program image from the package to path in blocks. */
static int CopyImage(FILE *package, long length, const fs::path &path)
{
    FILE *out = fopen(path.string().c_str(), "wb");
    int ok = out && fseek(package, 0, SEEK_SET) == 0;
    uint8_t block[65536];
    for (long done = 0; ok && done < length;) {
        size_t n = (size_t)(length - done < (long)sizeof block ? length - done : (long)sizeof block);
        ok = fread(block, 1, n, package) == n;
        if (ok && done == 0)
            ClearSignatureFields(block, n, ClearIfSigned);   /* as built: a signer's fields name a table it lacks */
        ok = ok && fwrite(block, 1, n, out) == n;
        done += (long)n;
    }
    int saved = errno;
    if (out && fclose(out) != 0 && ok) {
        ok = 0;
        saved = errno;
    }
    if (!ok)
        Complain("cannot write " + path.string() + ": " + strerror(saved));
    return ok;
}

/* Expand one planned file into dir, streaming from the package; later
 * items that name the same path are expanded against the written file.
 * Returns EXIT_DONE, or the exit code after a message naming the file. */
static int WritePlannedFile(FILE *package, const fs::path &dir, const PlannedFile &p)
{
    fs::path path = dir / fs::path(p.path);
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    if (error) {
        Complain("cannot create the folder " + path.parent_path().string() + ": " + error.message());
        return EXIT_IO;
    }
    const PackageSegment &first = *p.from[0];
    FILE *out = fopen(path.string().c_str(), "wb");
    SegmentExpansion e;
    int ok = out && ExpandSegmentAt(package, (long)first.offset, (long)first.length, UINT64_MAX, WriteFileBytes,
                                    out, &e);
    int saved = errno;
    if (out && fclose(out) != 0 && ok) {
        ok = 0;
        saved = errno;
    }
    if (!ok) {
        Complain("cannot write " + path.string() + " (" + first.item.key + "): " +
                 (out && !e.takeFailed ? std::string("the package could not be read again") : strerror(saved)));
        return EXIT_IO;
    }
    for (size_t i = 1; i < p.from.size(); i++) {
        const PackageSegment &s = *p.from[i];
        FILE *written = fopen(path.string().c_str(), "rb");
        ok = written && ExpandSegmentAt(package, (long)s.offset, (long)s.length, UINT64_MAX, MatchFileBytes,
                                        written, &e) && fgetc(written) == EOF;
        if (written)
            fclose(written);
        if (!ok) {
            Complain(ItemPlace(s.item) + ": " + p.path + " is also the source of " + first.item.key +
                     " with other content; build could not take both back");
            return EXIT_REFUSED;
        }
    }
    return EXIT_DONE;
}

/*
 * The icon the script names with "ProductIcon", written back from the
 * extracted image so that build finds it beside the script.  Only a plain
 * file name is written (no folder, no drive, not one of the names extract
 * writes otherwise); for any other the rebuild needs --icon, which *note
 * says.  EXIT_DONE, or EXIT_IO after a message.
 */
static int WriteProductIcon(const PackageReport &r, const fs::path &dir, const std::vector<PlannedFile> &plan,
                            std::string *note)
{
    int found = 0;
    std::string name = RawValue(r.script, "ProductIcon", &found);
    if (!found || name.empty())
        return EXIT_DONE;
    std::string lower = name;
    for (char &c : lower)
        c = (char)tolower((unsigned char)c);
    int plain = lower.find_first_of("/\\:") == std::string::npos && lower != "." && lower != ".." &&
                lower != EXTRACTED_SCRIPT && lower != EXTRACTED_IMAGE;
    for (const PlannedFile &p : plan) {
        std::string other = p.path;
        for (char &c : other)
            c = (char)tolower((unsigned char)c);
        plain = plain && other != lower;
    }
    std::vector<uint8_t> image, icon;
    if (ReadWholeFile((dir / EXTRACTED_IMAGE).string(), &image))
        icon = IconFileOf(image);
    if (!plain || icon.empty()) {
        *note = "the script's ProductIcon \"" + name + "\" was not written; rebuild with --icon FILE.ico\n";
        return EXIT_DONE;
    }
    return WriteBytesTo(dir / name, icon.data(), icon.size()) ? EXIT_DONE : EXIT_IO;
}

/* Options the rebuild needs for the version resource: what the image
 * carries and the script does not give. */
static std::string FaceRebuildOptions(const PackageReport &r)
{
    std::string options;
    for (const auto &kv : r.face.strings) {
        if (kv.first == "ProductVersion" && FindKeyLine(r.script, "ProductVersion") < 0)
            options += " --product-version \"" + kv.second + "\"";
        if (kv.first == "CompanyName" && FindKeyLine(r.script, "CompanyName") < 0)
            options += " --company \"" + kv.second + "\"";
    }
    return options;
}

/* Write everything planned; EXIT_DONE, or the exit code after a message. */
static int WriteExtraction(const char *packagePath, const PackageReport &r, const fs::path &dir,
                           const std::vector<PlannedFile> &plan, std::string *note)
{
    std::error_code error;
    fs::create_directories(dir, error);
    if (error) {
        Complain("cannot create " + dir.string() + ": " + error.message());
        return EXIT_IO;
    }
    if (!WriteBytesTo(dir / EXTRACTED_SCRIPT, (const uint8_t *)r.script.data(), r.script.size()))
        return EXIT_IO;
    FILE *package = fopen(packagePath, "rb");
    if (!package) {
        Complain(std::string("cannot open ") + packagePath + " again: " + strerror(errno));
        return EXIT_IO;
    }
    int code = CopyImage(package, r.imageLength, dir / EXTRACTED_IMAGE) ? EXIT_DONE : EXIT_IO;
    for (size_t i = 0; code == EXIT_DONE && i < plan.size(); i++)
        code = WritePlannedFile(package, dir, plan[i]);
    fclose(package);
    if (code == EXIT_DONE)
        code = WriteProductIcon(r, dir, plan, note);
    return code;
}

/* The outermost folder of dir that does not exist yet, which extract
 * makes and on a failure removes again; empty when dir exists. */
static fs::path FirstMissingFolder(const fs::path &dir)
{
    std::error_code error;
    fs::path missing;
    for (fs::path p = fs::absolute(dir, error).lexically_normal(); !p.empty(); p = p.parent_path()) {
        if (fs::exists(p, error))
            break;
        missing = p;
        if (p == p.parent_path())
            break;
    }
    return missing;
}

int ExtractCommand(int argc, char **argv)
{
    if (argc == 2 && IsHelp(argv[1])) {
        fputs(ExtractHelp, stdout);
        return EXIT_DONE;
    }
    if (argc != 3) {
        fputs(ExtractHelp, stderr);
        return EXIT_USAGE;
    }
    fs::path dir = argv[2];
    std::error_code error;
    int existed = fs::exists(dir, error);
    if (existed && (!fs::is_directory(dir, error) || !fs::is_empty(dir, error))) {
        Complain(dir.string() + " exists and is not an empty folder: give a new folder");
        return EXIT_REFUSED;
    }
    PackageReport r;
    if (!CanOpenInput(argv[1]))
        return EXIT_IO;
    if (!ReadPackage(argv[1], &r)) {
        for (const std::string &p : r.problems)
            Complain(std::string(argv[1]) + ": " + p);
        Complain("the package does not verify; nothing extracted");
        return EXIT_REFUSED;
    }
    std::vector<PlannedFile> plan;
    if (!PlanExtraction(r, &plan)) {
        Complain("nothing extracted");
        return EXIT_REFUSED;
    }

    fs::path made = existed ? fs::path() : FirstMissingFolder(dir);
    int code;
    std::string note;
    try {
        code = WriteExtraction(argv[1], r, dir, plan, &note);
    } catch (const std::bad_alloc &) {
        Complain("not enough memory to extract");
        code = EXIT_MEMORY;
    }
    if (code != EXIT_DONE) {
        if (existed) {
            for (const fs::directory_entry &e : fs::directory_iterator(dir, error))
                fs::remove_all(e.path(), error);
        } else if (!made.empty()) {
            fs::remove_all(made, error);
        }
        Complain("removed what was written into " + dir.string());
        return code;
    }
    printf("supack: extracted the script, the program image and %zu files into %s\n%s"
           "rebuild with: supack build %s --image %s%s -o PACKAGE\n",
           plan.size(), Printable(dir.string()).c_str(), Printable(note).c_str(),
           Printable((dir / EXTRACTED_SCRIPT).string()).c_str(),
           Printable((dir / EXTRACTED_IMAGE).string()).c_str(), Printable(FaceRebuildOptions(r)).c_str());
    return EXIT_DONE;
}
