/*
 * verify_command.cpp -- "supack verify" and "supack lint".
 *
 * verify reads a package exactly as setup loading does (markers, sum, the
 * item table) and then expands every file segment to its end, so that exit
 * 0 means the package loads and can install every one of its files.
 */
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "supack/lint.h"
#include "supack/package_reader.h"
#include "supack/segments.h"
#include "supack/tool.h"

// Two commands that hand the work to shared readers, print what comes back and turn it into an
// exit code. Verifying lets ReadPackage fill one PackageReport, then prints it from the image down
// through the items to the problems. Linting loads the script whole, passes its bytes to
// LintScript and counts the findings by level. The commands share no state, and text taken from
// the input goes through Printable before it reaches the terminal.
static const char VerifyHelp[] =
    "usage: supack verify PACKAGE\n"
    "\n"
    "Check a setup package as the installer loads it -- the segment markers, the package sum,\n"
    "the script, every item line and one segment per file item -- and expand every segment to\n"
    "its end.  Prints a line per item.  Any package in the format is read, whoever built it;\n"
    "one of 2 GiB or more is refused, since the installer cannot address it.\n"
    "Exit: 0 the package loads and installs its files, 1 it does not, 2 usage, 3 it cannot be\n"
    "opened.\n";

static const char LintHelp[] =
    "usage: supack lint SCRIPT [--strict]\n"
    "\n"
    "Report what in a setup script would install wrong, fail, or show wrong, each finding as\n"
    "LEVEL: FILE:LINE: KEY: what is wrong; what to write.  An error is what build refuses: an\n"
    "item line setup loading rejects or never reads (Item1, Item 9, a second Item05), a\n"
    "destination Windows cannot create, a shortcut without .lnk, a registry name naming its\n"
    "root key, NeededSpace with a unit, a driver name with its extension, an Upgrade whose\n"
    "file no item installs, placeholders the installer would crash on, a line \"MS\", a CR\n"
    "without an LF, a character code page 1252 lacks.  A warning is what shows wrong: a\n"
    "mistyped key (with the nearest key named) or one in another case, missing keys, a \";\"\n"
    "that cuts a value, a value longer than its buffer, a page text longer than its control\n"
    "at the script's font.  A note says what build changes on the way: a UTF-8 byte order\n"
    "mark dropped, UTF-8 converted to code page 1252, LF line ends made CR LF.\n"
    "\n"
    "  --strict   warnings count as errors (as build --strict refuses them)\n"
    "\n"
    "Exit: 0 no error (and with --strict no warning), 1 errors, 2 usage, 3 the script cannot\n"
    "be read.\n";

/* What Explorer shows of the package: its icon and version resource. */
static void PrintFace(const FaceReport &face)
{
    std::string icons;
    for (const std::string &i : face.icons)
        icons += (icons.empty() ? "" : ", ") + i;
    printf("image: icon %s\n", icons.empty() ? "none" : icons.c_str());
    // An empty fixedVersion stands for a package without a version resource, so the strings are
    // not looked at either.
    if (face.fixedVersion.empty()) {
        printf("image: no version resource\n");
        return;
    }
    std::string strings;
    for (const auto &kv : face.strings)
        strings += (strings.empty() ? "" : ", ") + kv.first + " \"" + kv.second + "\"";
    printf("image: version %s: %s\n", face.fixedVersion.c_str(), Printable(strings).c_str());
}

int VerifyCommand(int argc, char **argv)
{
    // argv[0] is the command's name, so argc 2 means exactly one argument; testing argc first
    // keeps argv[1] from being read when it is missing.
    if (argc != 2 || IsHelp(argv[1])) {
        // With argc 2 this branch is reached only by a help request, which goes to stdout with
        // exit 0; any other count is a usage error on stderr.
        fputs(VerifyHelp, argc == 2 ? stdout : stderr);
        return argc == 2 ? EXIT_DONE : EXIT_USAGE;
    }
    // CanOpenInput has already printed the reason. Testing here keeps a file that cannot be opened
    // (exit 3) apart from one that fails verification (exit 1).
    if (!CanOpenInput(argv[1]))
        return EXIT_IO;
    PackageReport r;
    // The report is printed whether or not this succeeds; ok alone picks the last line and the
    // exit code.
    int ok = ReadPackage(argv[1], &r);
    std::string path = Printable(r.path);
    // A negative imageLength skips the image and script lines; items, warnings and problems are
    // still printed.
    if (r.imageLength >= 0) {
        printf("%s: %ld bytes, program image %ld bytes, sum %s\n", path.c_str(), r.size, r.imageLength,
               r.sumOk ? "ok" : "WRONG");
        if (r.certificateTable >= 0)
            printf("signed: a certificate table of %ld bytes at offset %ld ends the file; the package is read "
                   "as built, up to it\n", r.certificateBytes, r.certificateTable);
        PrintFace(r.face);
        printf("script: %u bytes packed (%s), %zu bytes of text\n", r.scriptStreamLength,
               StreamKind(r.scriptMode, r.scriptDictBits).c_str(), r.script.size());
    }
    // Cursor into r.files, which holds entries for file items only and must be in item order.
    // Shortcuts leave it where it is.
    size_t file = 0;
    for (const ScriptItem &item : r.items) {
        // A rejected item is shown by its raw value instead of its parsed entry.
        std::string spec = Printable(item.accepted ? item.entry.pathSpec : item.value);
        if (item.shortcut) {
            printf("%s  %-40s shortcut to %s  ok\n", item.key.c_str(), spec.c_str(),
                   Printable(item.entry.source).c_str());
            continue;
        }
        // The cursor moves only when the item numbers match. With file items 1, 2, 3 and segments
        // for 1 and 3, item 2 meets number 3 and prints NOT LOADED, and item 3 then still finds
        // its own segment.
        if (file < r.files.size() && r.files[file].item.number == item.number && r.files[file].shifted) {
            printf("%s  %-40s NOT CHECKED: behind the damaged marker, its segment is another file's\n",
                   item.key.c_str(), spec.c_str());
            file++;
        } else if (file < r.files.size() && r.files[file].item.number == item.number) {
            const PackageSegment &s = r.files[file++];
            printf("%s  %-40s packed %u -> %ju bytes (%s)  %s\n", item.key.c_str(), spec.c_str(), s.length,
                   (uintmax_t)s.expanded, StreamKind(s.mode, s.dictBits).c_str(),
                   s.result == 0 ? "ok" : ExplodeResultText(s.result));
        } else {
            printf("%s  %-40s NOT LOADED\n", item.key.c_str(), spec.c_str());
        }
    }
    for (const std::string &w : r.warnings)
        printf("warning: %s\n", Printable(w).c_str());
    for (const std::string &p : r.problems)
        printf("FAULT: %s\n", Printable(p).c_str());
    printf("%s: %s\n", path.c_str(), ok ? "verified: loads and installs its files"
                                        : "does NOT verify: the installer would reject it or fail");
    return ok ? EXIT_DONE : EXIT_REFUSED;
}

int LintCommand(int argc, char **argv)
{
    // NULL means no script named yet, "" an unusable command line. Once "", it stays so, because a
    // later name needs NULL; a second name or an unknown option thus ends in the usage text.
    // Parsing goes on regardless, so a later --help still wins.
    const char *script = NULL;
    int strict = 0;
    for (int i = 1; i < argc; i++) {
        if (IsHelp(argv[i])) {
            fputs(LintHelp, stdout);
            return EXIT_DONE;
        }
        if (strcmp(argv[i], "--strict") == 0)
            strict = 1;
        else if (argv[i][0] != '-' && !script)
            script = argv[i];
        else
            script = "";
    }
    if (!script || !*script) {
        fputs(LintHelp, stderr);
        return EXIT_USAGE;
    }
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(script, &bytes)) {
        Complain(std::string("cannot read ") + script);
        return EXIT_IO;
    }
    // Built from the byte range, so a NUL inside the script does not cut the text short.
    std::vector<LintFinding> findings = LintScript(std::string(bytes.begin(), bytes.end()));
    // Indexed by the finding's level, so the level values must stay within 0 to 2.
    size_t count[3] = { 0, 0, 0 };
    for (const LintFinding &f : findings) {
        std::string where = std::string(script) + (f.line ? ":" + std::to_string(f.line) : "");
        printf("%s\n", Printable(std::string(FindingLevelName(f.level)) + ": " + where + ": " + f.key + ": " +
                                 f.text).c_str());
        count[f.level]++;
    }
    // Two warnings and no error give exit 0, or 1 with --strict; notes never count.
    int refused = count[FindingError] || (strict && count[FindingWarning]);
    // The totals go to stderr, so stdout carries findings only; a script without findings prints
    // nothing.
    if (!findings.empty())
        fprintf(stderr, "supack: lint: %s: %zu error(s), %zu warning(s), %zu note(s)%s\n", Printable(script).c_str(),
                count[FindingError], count[FindingWarning], count[FindingNote],
                strict && count[FindingWarning] ? " (--strict: warnings count as errors)" : "");
    return refused ? EXIT_REFUSED : EXIT_DONE;
}
