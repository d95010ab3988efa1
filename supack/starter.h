/*
 * starter.h -- the starter project that "supack new" writes: a setup
 * script with every key the installer looks up, each explained in a
 * comment, the source files its item lines name, and a batch file that
 * deploys the package silently.
 *
 * The texts are kept with LF line ends; StarterFileBytes gives them as
 * written to disk, with CR LF, which the installer needs (only CR ends a
 * value).
 */
#ifndef SUPACK_STARTER_H
#define SUPACK_STARTER_H

#include <string>

struct StarterFile {
    const char *path;   /* relative to the project folder, "/" between parts */
    const char *text;   /* LF line ends */
};

/* The script's file name inside the project folder. */
#define STARTER_SCRIPT "setup.script"

/* The batch file that deploys the package silently; the project's own,
 * not an item of the package. */
#define STARTER_DEPLOY "deploy.cmd"

/* The project's files, the script first; NULL-terminated by a NULL path. */
extern const StarterFile StarterFiles[];

/* The bytes of one file as written: its text with CR LF line ends. */
std::string StarterFileBytes(const StarterFile &file);

#endif
