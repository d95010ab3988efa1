/*
 * new_command.cpp -- "supack new": write the starter project into a folder.
 *
 * The project (supack/starter.cpp) is a setup script with every key and
 * the source files of its items, laid out where "supack build" looks for
 * them, so that the folder builds as it stands.
 *
 * A folder that holds anything is refused unless --force is given; then
 * the starter's own files replace files of the same names and everything
 * else in the folder is left alone.  Each file is written beside its place
 * and renamed over it when complete, so a failed write never leaves a cut
 * file or destroys the one it was to replace; on a failure the files this
 * run created are removed again.
 */
#include "supack/new_command.h"

#include <stdio.h>
#include <string.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "supack/starter.h"
#include "supack/tool.h"

namespace fs = std::filesystem;

static const char NewHelp[] =
    "usage: supack new FOLDER [--force]\n"
    "\n"
    "Write a starter project into FOLDER (made if missing): " STARTER_SCRIPT ", a setup script\n"
    "with every key the installer looks up, each explained in a comment, and the source files\n"
    "its item lines name.  It builds as it stands:\n"
    "\n"
    "  supack new myproduct\n"
    "  supack build myproduct/" STARTER_SCRIPT " -o MyProductSetup.exe\n"
    "\n"
    "  --force   write into a folder that is not empty: files of the starter's names are\n"
    "            replaced, all others are kept\n"
    "\n"
    "Exit: 0 written, 1 the folder is not empty (or not a folder), 2 usage, 3 I/O.\n";

/* 1 when dir holds at least one entry; 0 when empty; -1 when it cannot be read. */
static int FolderHoldsAnything(const fs::path &dir)
{
    std::error_code error;
    fs::directory_iterator it(dir, error);
    if (error)
        return -1;
    return it != fs::directory_iterator() ? 1 : 0;
}

/* Write bytes to path through a temporary beside it; 0 on failure, with
 * nothing left behind but what was there before. */
static int WriteByRename(const fs::path &path, const std::string &bytes, std::string *why)
{
    fs::path temp = path;
    temp += ".supack-tmp";
    FILE *f = fopen(temp.string().c_str(), "wb");
    if (!f) {
        *why = "cannot write " + temp.string() + ": " + strerror(errno);
        return 0;
    }
    int ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (!ok)
        *why = "cannot write " + temp.string() + ": " + strerror(errno);
    if (fclose(f) != 0 && ok) {
        *why = "cannot write " + temp.string() + ": " + strerror(errno);
        ok = 0;
    }
    std::error_code error;
    if (ok) {
        fs::rename(temp, path, error);
        if (error) {
            *why = "cannot rename " + temp.string() + " to " + path.string() + ": " + error.message();
            ok = 0;
        }
    }
    if (!ok)
        fs::remove(temp, error);   /* nothing more to do if it cannot be removed */
    return ok;
}

int NewCommand(int argc, char **argv)
{
    std::string folder;
    int force = 0;
    for (int i = 1; i < argc; i++) {
        if (IsHelp(argv[i])) {
            fputs(NewHelp, stdout);
            return EXIT_DONE;
        } else if (strcmp(argv[i], "--force") == 0) {
            force = 1;
        } else if (argv[i][0] != '-' && folder.empty()) {
            folder = argv[i];
        } else {
            Complain(std::string("new: unexpected argument \"") + argv[i] + "\" (see supack new --help)");
            return EXIT_USAGE;
        }
    }
    if (folder.empty()) {
        Complain("new: give the folder to write the project into: supack new FOLDER (see --help)");
        return EXIT_USAGE;
    }

    fs::path dir(folder);
    std::error_code error;
    if (fs::exists(dir, error) && !fs::is_directory(dir, error)) {
        Complain(folder + " exists and is not a folder: choose another name");
        return EXIT_REFUSED;
    }
    if (fs::is_directory(dir, error)) {
        int holds = FolderHoldsAnything(dir);
        if (holds < 0) {
            Complain("cannot read the folder " + folder);
            return EXIT_IO;
        }
        if (holds && !force) {
            Complain(folder + " is not empty: choose a new or empty folder, or give --force to write the "
                     "starter's files into it (files of the same names are replaced, others are kept)");
            return EXIT_REFUSED;
        }
    }

    std::vector<fs::path> created;   /* files this run made, removed again on a failure */
    std::vector<fs::path> folders;   /* folders this run made, likewise */
    std::string why;
    int ok = 1;
    for (const StarterFile *f = StarterFiles; ok && f->path; f++) {
        fs::path path = dir / fs::path(f->path);
        /* Note the folder levels that do not exist yet, from the innermost
         * up, then make them.  (Walking down from the root instead trips on
         * a drive's root name, "C:", which is no folder of its own.) */
        fs::path parent = path.parent_path();
        std::vector<fs::path> missing;
        for (fs::path level = parent; !level.empty() && !fs::exists(level, error); level = level.parent_path()) {
            missing.push_back(level);
            if (level == level.parent_path())
                break;
        }
        if (!missing.empty()) {
            fs::create_directories(parent, error);
            if (error || !fs::is_directory(parent)) {
                why = "cannot make the folder " + parent.string() + ": " +
                      (error ? error.message() : std::string("a file of that name is in the way"));
                ok = 0;
            }
            for (auto level = missing.rbegin(); level != missing.rend(); ++level)
                if (fs::is_directory(*level, error))
                    folders.push_back(*level);   /* outermost first */
            if (!ok)
                break;
        } else if (!fs::is_directory(parent, error)) {
            why = "cannot make the folder " + parent.string() + ": a file of that name is in the way";
            ok = 0;
            break;
        }
        int existed = fs::exists(path, error);
        ok = WriteByRename(path, StarterFileBytes(*f), &why);
        if (ok && !existed)
            created.push_back(path);
    }
    if (!ok) {
        Complain(why);
        for (const fs::path &p : created)
            fs::remove(p, error);   /* best effort: the message above says what failed */
        for (auto p = folders.rbegin(); p != folders.rend(); ++p)
            fs::remove(*p, error);  /* removes only folders left empty */
        return EXIT_IO;
    }

    fs::path script = dir / STARTER_SCRIPT;
    printf("supack: wrote a starter project in %s:\n", folder.c_str());
    for (const StarterFile *f = StarterFiles; f->path; f++)
        printf("  %s\n", (dir / fs::path(f->path)).string().c_str());
    printf("Next: edit %s (every key is explained there), put your files beside it, then\n"
           "  supack lint %s\n"
           "  supack build %s -o MyProductSetup.exe\n",
           script.string().c_str(), script.string().c_str(), script.string().c_str());
    return EXIT_DONE;
}
