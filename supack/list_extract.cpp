/*
 * list_extract.cpp -- "supack list" and "supack extract".
 *
 * extract lays a package out so that build takes the folder back: the
 * script byte for byte as setup.script, the program image as
 * program-image.exe, and each file where build looks for it (its src= path,
 * or its kind folder and destination path).  It writes only into a new or
 * empty folder and never outside it; on a failure it removes what it wrote.
 */
#include <stdio.h>
#include <string.h>

#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "supack/package_reader.h"
#include "supack/segments.h"
#include "supack/tool.h"

namespace fs = std::filesystem;

#define EXTRACTED_SCRIPT "setup.script"
#define EXTRACTED_IMAGE  "program-image.exe"

static const char ListHelp[] =
    "usage: supack list PACKAGE\n"
    "\n"
    "Show a setup package: its options, and for each item line its kind, base folder,\n"
    "destination, size before and after compression, literal mode and dictionary size.\n"
    "Exit: 0 listed, 1 the package cannot be read as a setup package, 2 usage.\n";

static const char ExtractHelp[] =
    "usage: supack extract PACKAGE DIR\n"
    "\n"
    "Write the package's script (DIR/" EXTRACTED_SCRIPT ", byte for byte), its program image\n"
    "(DIR/" EXTRACTED_IMAGE ") and every file, laid out as supack build expects them, into DIR,\n"
    "which must be new or empty.  Rebuild with:\n"
    "  supack build DIR/" EXTRACTED_SCRIPT " --image DIR/" EXTRACTED_IMAGE " -o PACKAGE\n"
    "Exit: 0 extracted, 1 the package does not verify or a file cannot be placed, 2 usage, 3 I/O.\n";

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
    PackageReport r;
    ReadPackage(argv[1], 0, &r);
    if (r.imageLength < 0 || r.secondMarker < 0) {
        for (const std::string &p : r.problems)
            Complain(std::string(argv[1]) + ": " + p);
        return EXIT_REFUSED;
    }
    printf("%s: %ld bytes, program image %ld bytes, sum %s\n", r.path.c_str(), r.size, r.imageLength,
           r.sumOk ? "ok" : "WRONG");
    printf("script: %zu bytes of text, packed into %u (%s)\n", r.script.size(), r.scriptStreamLength,
           StreamKind(r.scriptMode, r.scriptDictBits).c_str());
    printf("options:\n");
    for (const char *const *k = ListedOptions; *k; k++)
        printf("  %-16s %s\n", *k, InstallerValue(r.script, *k, FOLDER_TEXT_SIZE + 2).c_str());
    printf("items:\n");
    size_t file = 0, in = 0, out = 0;
    for (const ScriptItem &item : r.items) {
        if (!item.accepted) {
            printf("  %s  rejected by setup loading: %s\n", item.key.c_str(), item.value.c_str());
            continue;
        }
        char kind = item.entry.pathSpec[0];
        if (item.shortcut) {
            printf("  %s  %c  %-26s %s -> %s\n", item.key.c_str(), kind, BaseName(kind), item.entry.pathSpec,
                   item.entry.source);
            continue;
        }
        if (file < r.files.size() && r.files[file].item.number == item.number) {
            const PackageSegment &s = r.files[file++];
            printf("  %s  %c  %-26s %-36s %9zu -> %9u  %s%s\n", item.key.c_str(), kind, BaseName(kind),
                   item.entry.pathSpec, s.expanded, s.length, StreamKind(s.mode, s.dictBits).c_str(),
                   s.result == 0 ? "" : "  DAMAGED");
            in += s.expanded;
            out += s.length;
        } else {
            printf("  %s  %c  %-26s %-36s no segment\n", item.key.c_str(), kind, BaseName(kind), item.entry.pathSpec);
        }
    }
    printf("%zu item lines, %zu files: %zu bytes packed into %zu\n", r.items.size(), r.files.size(), in, out);
    for (const std::string &p : r.problems)
        printf("FAULT: %s\n", p.c_str());
    return EXIT_DONE;
}

static int WriteFile(const fs::path &path, const uint8_t *bytes, size_t len)
{
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    FILE *f = fopen(path.string().c_str(), "wb");
    if (!f)
        return 0;
    int ok = len == 0 || fwrite(bytes, 1, len, f) == len;
    return fclose(f) == 0 && ok;
}

/* Plan where every file goes; 0 after reporting each file that cannot be
 * placed. */
static int PlanExtraction(const PackageReport &r, std::map<std::string, const PackageSegment *> *plan)
{
    int ok = 1;
    for (const PackageSegment &s : r.files) {
        const ScriptItem &item = s.item;
        std::string where = item.key + " (script line " + std::to_string(item.line) + ")";
        if (item.source.empty()) {
            Complain(where + ": " + item.sourceProblem + "; nothing is written outside the folder");
            ok = 0;
            continue;
        }
        if (item.source == EXTRACTED_SCRIPT || item.source == EXTRACTED_IMAGE) {
            Complain(where + ": its file would be written over " + item.source);
            ok = 0;
            continue;
        }
        auto known = plan->find(item.source);
        if (known != plan->end() && known->second->bytes != s.bytes) {
            Complain(where + ": " + item.source + " is also the source of " + known->second->item.key +
                     " with other content; build could not take both back");
            ok = 0;
            continue;
        }
        (*plan)[item.source] = &s;
    }
    return ok;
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
    if (!ReadPackage(argv[1], 1, &r)) {
        for (const std::string &p : r.problems)
            Complain(std::string(argv[1]) + ": " + p);
        Complain("the package does not verify; nothing extracted");
        return EXIT_REFUSED;
    }
    std::map<std::string, const PackageSegment *> plan;
    if (!PlanExtraction(r, &plan))
        return EXIT_REFUSED;

    std::vector<uint8_t> image;
    StdioSeam seam;
    int ok = OpenStdioSeam(&seam, argv[1]);
    if (ok) {
        image.resize((size_t)r.imageLength);
        ok = seam.seam.Read(seam.seam.ctx, image.data(), r.imageLength) == r.imageLength;
        CloseStdioSeam(&seam);
    }
    fs::create_directories(dir, error);
    ok = ok && !error &&
         WriteFile(dir / EXTRACTED_SCRIPT, (const uint8_t *)r.script.data(), r.script.size()) &&
         WriteFile(dir / EXTRACTED_IMAGE, image.data(), image.size());
    for (const auto &entry : plan)
        ok = ok && WriteFile(dir / fs::path(entry.first), entry.second->bytes.data(), entry.second->bytes.size());
    if (!ok) {
        Complain("cannot write into " + dir.string() + ": " + strerror(errno) + "; removed what was written");
        if (existed) {
            for (const fs::directory_entry &e : fs::directory_iterator(dir, error))
                fs::remove_all(e.path(), error);
        } else {
            fs::remove_all(dir, error);
        }
        return EXIT_IO;
    }
    printf("supack: extracted the script, the program image and %zu files into %s\n"
           "rebuild with: supack build %s --image %s -o PACKAGE\n",
           plan.size(), dir.string().c_str(), (dir / EXTRACTED_SCRIPT).string().c_str(),
           (dir / EXTRACTED_IMAGE).string().c_str());
    return EXIT_DONE;
}
