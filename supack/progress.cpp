/*
 * progress.cpp -- the progress display of "supack build" (see progress.h).
 *
 * The in-place line is redrawn with a CR and padded with blanks over the
 * previous one, not cleared with terminal escapes, which a Windows console
 * shows as they are.
 */
#include "supack/progress.h"

#include <stdio.h>

#ifdef _WIN32
#include <io.h>
#define ISATTY _isatty
#define FILENO _fileno
#else
#include <unistd.h>
#define ISATTY isatty
#define FILENO fileno
#endif

/* The progress whose in-place line is on screen, for ClearProgressLine. */
static BuildProgress *Shown;

ProgressMode ChooseProgressMode(int quiet, int asked, int terminal, uintmax_t bytesIn)
{
    if (quiet)
        return ProgressOff;
    if (terminal && (asked || bytesIn > PROGRESS_FROM_BYTES))
        return ProgressInPlace;
    return asked ? ProgressLines : ProgressOff;
}

int StderrIsTerminal(void)
{
    return ISATTY(FILENO(stderr)) != 0;
}

std::string ProgressText(const BuildProgress &p, size_t step, const std::string &what, uintmax_t bytes)
{
    char head[64];
    unsigned percent = p.bytesTotal ? (unsigned)(100.0 * (double)p.bytesDone / (double)p.bytesTotal) : 0;
    if (step == 0)
        snprintf(head, sizeof head, "[script] %3u%%  ", percent);
    else if (step <= p.files)
        snprintf(head, sizeof head, "[%zu/%zu] %3u%%  ", step, p.files, percent);
    else
        snprintf(head, sizeof head, "[check] %3u%%  ", percent);
    std::string text = head + what;
    if (bytes)
        text += " (" + std::to_string(bytes) + " bytes)";
    return text;
}

void ShowProgress(BuildProgress *p, size_t step, const std::string &what, uintmax_t bytes)
{
    if (p->mode == ProgressOff)
        return;
    std::string text = "supack: " + ProgressText(*p, step, what, bytes);
    if (p->mode == ProgressLines) {
        fprintf(stderr, "%s\n", text.c_str());
    } else {
        if (text.size() > PROGRESS_LINE_WIDTH)
            text.resize(PROGRESS_LINE_WIDTH);
        size_t length = text.size();
        if (length < p->shown)
            text.append(p->shown - length, ' ');
        fprintf(stderr, "\r%s", text.c_str());
        p->shown = length;
        Shown = p;
    }
    fflush(stderr);
    p->bytesDone += bytes;
}

void EndProgress(BuildProgress *p)
{
    if (p->mode == ProgressInPlace && p->shown) {
        fprintf(stderr, "\r%*s\r", (int)p->shown, "");
        fflush(stderr);
    }
    p->shown = 0;
    if (Shown == p)
        Shown = NULL;
}

void ClearProgressLine(void)
{
    if (Shown)
        EndProgress(Shown);
}
