/*
 * progress.h -- the progress display of "supack build" on stderr.
 *
 * Shown only where someone can use it: on a terminal for a build of more
 * than PROGRESS_FROM_BYTES of input, redrawn in place on one line; or
 * everywhere when asked with --progress, one line per step when stderr is
 * not a terminal (a log keeps every line).  --quiet shows none.  The
 * package's bytes never depend on it.
 */
#ifndef SUPACK_PROGRESS_H
#define SUPACK_PROGRESS_H

#include <stddef.h>
#include <stdint.h>

#include <string>

#define PROGRESS_FROM_BYTES (1u << 20)   /* on a terminal, builds above this show progress */
#define PROGRESS_LINE_WIDTH 79           /* an in-place line is cut here so it never wraps */

enum ProgressMode {
    ProgressOff = 0,
    ProgressLines = 1,    /* one line per step, for logs */
    ProgressInPlace = 2,  /* one line redrawn with CR, on a terminal */
};

/* The mode for a build: quiet (--quiet), asked (--progress), whether stderr
 * is a terminal, and the bytes of input to pack. */
ProgressMode ChooseProgressMode(int quiet, int asked, int terminal, uintmax_t bytesIn);

/* 1 when stderr is a terminal (a console on Windows). */
int StderrIsTerminal(void);

struct BuildProgress {
    ProgressMode mode = ProgressOff;
    size_t files = 0;          /* file items to pack */
    uintmax_t bytesTotal = 0;  /* the script and every file */
    uintmax_t bytesDone = 0;   /* packed so far */
    size_t shown = 0;          /* length of the in-place line on screen */
};

/*
 * The text of one step: "[3/12]  41%  Item03 T|Bin\app.exe (1234567 bytes)";
 * step 0 is the script, files + 1 the check of the written package.
 */
std::string ProgressText(const BuildProgress &p, size_t step, const std::string &what, uintmax_t bytes);

/* Show that step `step` (see ProgressText) begins; its bytes count as done
 * after it.  Nothing in ProgressOff. */
void ShowProgress(BuildProgress *p, size_t step, const std::string &what, uintmax_t bytes);

/* Clear an in-place line, so the summary or a message starts on a clean line. */
void EndProgress(BuildProgress *p);

/* Clear the in-place line of the progress being shown, if any: Complain
 * calls it, so that no message is written behind a progress line. */
void ClearProgressLine(void);

#endif
