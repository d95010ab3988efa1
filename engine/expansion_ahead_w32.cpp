/*
 * expansion_ahead_w32.cpp -- the next file items expanded on other threads
 * (expansion_ahead_w32.h).
 *
 * The file items the sequence will expand are numbered in item order, and
 * worker w of n takes items w, w + n, w + 2n, ...: so the sequence, taking
 * the files in item order, takes each worker's files in the order that
 * worker expands them.  A worker expands into a ring of SlotCount slots of
 * AHEAD_SLOT_SIZE bytes: a slot holds a piece of one file, a file's last
 * piece ends its slot, and a worker whose ring is full waits for the
 * sequence to write and release a slot.  So a file of any size streams
 * through, and at most n * SlotCount * AHEAD_SLOT_SIZE bytes are held.
 * The rings are deep so that a worker with a large file can expand all of
 * it while the sequence still writes the files before it: with shallow
 * rings every other worker would soon wait, and a large file would expand
 * on one processor while the sequence waited for it.
 *
 * Each ring has two semaphores, its free slots and its filled slots: per
 * slot one wait and one release on each side, four system calls for a
 * megabyte.  (Under Wine every wait or release is a call to its server,
 * some 10 to 20 us; per 64 KiB block they would cost a quarter of the
 * expansion's own time.)  The sequence waits for a slot in slices of a few
 * milliseconds, keeping its page alive and asking a pending cancel
 * between them (extraction_w32.cpp).
 *
 * Choices:
 *  - Workers: one for each processor the process may run on, at most
 *    AHEAD_MAX_WORKERS.  The sequence's thread mostly waits for them (its
 *    writes cost a fraction of the expansion), so on two processors two
 *    workers keep both busy.  On one processor there is none: the
 *    sequence expands each file itself, as fast as before and with no
 *    memory taken.  The processors are those of the process's affinity
 *    mask, so a start pinned to one processor gets no worker; so does a
 *    system that gives no mask (ProcessorCount).
 *  - Memory: slots of 1 MiB, up to AHEAD_MAX_SLOTS a worker but no more
 *    than a sixteenth of the machine's memory for all of them, at least
 *    AHEAD_MIN_SLOTS; taken at the start, but a slot's pages are touched
 *    only once a file reaches it, so a small product uses little of it.
 *    A worker whose memory, package handle or thread cannot be had is not
 *    started, and with none started the sequence expands by itself.
 *  - A stop (StopExpansionAhead) sets Stopping, wakes every worker waiting
 *    for a slot, and waits for each to end: a worker sees Stopping at its
 *    next read of the package or its next slot and ends within one read.
 *  - The worker's reads of the package do not drain any message queue: a
 *    worker has no window, and the sequence's thread drains its own.
 */
#include "engine/expansion_ahead_w32.h"

#include <stddef.h>
#include <string.h>

#include "codec/pkware.h"
#include "engine/segment_io.h"
#include "engine/sequence.h"
#include "package/file_seam_w32.h"
#include "package/items.h"

#define AHEAD_MAX_WORKERS 4
#define AHEAD_MIN_SLOTS   2
#define AHEAD_MAX_SLOTS   16
#define AHEAD_SLOT_SIZE   (1024 * 1024)

struct AheadSlot {
    uint32_t size;
    uint32_t consumed;
    int last;
    int failed;
};

struct AheadWorker {
    HANDLE thread;
    HANDLE package;
    HANDLE freeSlots;     /* semaphore: slots the worker may fill */
    HANDLE filledSlots;   /* semaphore: slots the sequence may take */
    uint8_t *memory;      /* SlotCount * AHEAD_SLOT_SIZE bytes */
    uint32_t first;       /* its first job */
    unsigned fill;        /* the slot it fills (worker side) */
    unsigned take;        /* the slot the sequence takes next (sequence side) */
    AheadSlot *current;   /* the slot being filled; NULL once stopping */
    AheadSlot slot[AHEAD_MAX_SLOTS];
    SegmentReader in;
    char work[EXP_BUFFER_SIZE];
};

struct AheadJob {
    uint32_t offset;
    uint32_t length;
};

static AheadWorker Workers[AHEAD_MAX_WORKERS];
static uint32_t WorkerCount;
static uint32_t SlotCount;         /* slots of each worker's ring */
static AheadJob Jobs[MAX_ITEMS];
static uint32_t JobCount;
static uint32_t NextJob;           /* the next job the sequence takes */
static AheadWorker *Taken;         /* the worker of the job being taken; NULL between files */
static volatile LONG Stopping;

static uint8_t *SlotData(AheadWorker *w, unsigned index)
{
    return w->memory + index * AHEAD_SLOT_SIZE;
}

/* Worker side: wait for a free slot and make it the current one.  0 when
 * the expansion ahead is stopping (current is then NULL). */
static int BeginSlot(AheadWorker *w)
{
    WaitForSingleObject(w->freeSlots, INFINITE);
    if (Stopping) {
        w->current = NULL;
        return 0;
    }
    w->current = &w->slot[w->fill];
    w->current->size = 0;
    w->current->consumed = 0;
    w->current->last = 0;
    w->current->failed = 0;
    return 1;
}

/* Worker side: hand the current slot to the sequence. */
static void PublishSlot(AheadWorker *w)
{
    w->current = NULL;
    w->fill = (w->fill + 1) % SlotCount;
    ReleaseSemaphore(w->filledSlots, 1, NULL);
}

static unsigned int ReadAhead(char *buf, unsigned int *size, void *param)
{
    AheadWorker *w = (AheadWorker *)param;
    if (Stopping || w->current == NULL)
        return 0;   /* explode ends; what it made is dropped */
    long got = ReadSegment(&w->in, (uint8_t *)buf, (long)*size);
    if (got <= 0)
        return 0;
    w->current->consumed += (uint32_t)got;
    return (unsigned int)got;
}

static void WriteAhead(char *buf, unsigned int *size, void *param)
{
    AheadWorker *w = (AheadWorker *)param;
    uint32_t left = *size;
    while (left > 0 && w->current != NULL) {
        uint32_t room = AHEAD_SLOT_SIZE - w->current->size;
        uint32_t n = left < room ? left : room;
        memcpy(SlotData(w, w->fill) + w->current->size, buf, n);
        w->current->size += n;
        buf += n;
        left -= n;
        if (w->current->size == AHEAD_SLOT_SIZE) {
            PublishSlot(w);
            BeginSlot(w);
        }
    }
}

/* Expand one job into the ring; its last slot says whether it expanded. */
static void ExpandJob(AheadWorker *w, const AheadJob *job)
{
    FileSeam seam;
    LONG high = 0;   /* lets offsets up to 4 GB through */
    if (!BeginSlot(w))
        return;
    int ok = SetFilePointer(w->package, (LONG)job->offset, &high, FILE_BEGIN) != INVALID_SET_FILE_POINTER ||
             GetLastError() == NO_ERROR;
    if (ok) {
        HandleSeam(&seam, &w->package, 0);
        StartSegmentRead(&w->in, &seam, job->length);
        ok = explode(ReadAhead, WriteAhead, w->work, w) == CMP_NO_ERROR;
    }
    if (w->current == NULL)
        return;   /* stopping: nothing more goes to the sequence */
    w->current->last = 1;
    w->current->failed = !ok;
    PublishSlot(w);
}

static DWORD WINAPI RunWorker(void *param)
{
    AheadWorker *w = (AheadWorker *)param;
    for (uint32_t j = w->first; j < JobCount && !Stopping; j += WorkerCount)
        ExpandJob(w, &Jobs[j]);
    return 0;
}

typedef BOOL(WINAPI *AffinityMaskFn)(HANDLE, PDWORD_PTR, PDWORD_PTR);

/* The processors this process may run on; 1 when the system cannot say.
 * GetProcessAffinityMask is looked up, not imported: whether the 95
 * family's KERNEL32 exports it at all is not established, and an import
 * it lacks would stop the program before it starts; that family runs on
 * one processor anyway. */
static uint32_t ProcessorCount(void)
{
    DWORD_PTR process = 0, system = 0;
    AffinityMaskFn affinity =
        (AffinityMaskFn)(void *)GetProcAddress(GetModuleHandleA("KERNEL32"), "GetProcessAffinityMask");
    if (affinity == NULL || !affinity(GetCurrentProcess(), &process, &system))
        return 1;
    uint32_t n = 0;
    for (; process != 0; process &= process - 1)
        n++;
    return n;
}

/* Take a worker's handles and memory; 1 when it has all of them (on 0 the
 * caller releases what it got with FreeWorker). */
static int PrepareWorker(AheadWorker *w, const char *packagePath, uint32_t first)
{
    memset(w, 0, offsetof(AheadWorker, in));   /* the reader and work area are set up per job */
    w->first = first;
    w->package = CreateFileA(packagePath, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, NULL);
    if (w->package == INVALID_HANDLE_VALUE)
        w->package = NULL;
    /* A stop releases SlotCount more free slots than the ring has. */
    w->freeSlots = CreateSemaphoreA(NULL, (LONG)SlotCount, 2 * (LONG)SlotCount, NULL);
    w->filledSlots = CreateSemaphoreA(NULL, 0, (LONG)SlotCount, NULL);
    w->memory = (uint8_t *)GlobalAlloc(GMEM_FIXED, SlotCount * AHEAD_SLOT_SIZE);
    return w->package != NULL && w->freeSlots != NULL && w->filledSlots != NULL && w->memory != NULL;
}

static void FreeWorker(AheadWorker *w)
{
    HANDLE handles[4] = { w->thread, w->package, w->freeSlots, w->filledSlots };
    for (HANDLE h : handles)
        if (h != NULL)
            CloseHandle(h);   /* nothing to do if close fails */
    if (w->memory != NULL)
        GlobalFree(w->memory);
}

void StartExpansionAhead(const char *packagePath, int isNT)
{
    Stopping = 0;
    Taken = NULL;
    NextJob = 0;
    JobCount = 0;
    WorkerCount = 0;
    for (uint32_t i = 0; i < ItemCount; i++) {
        char kind = ItemTable[i].pathSpec[0];
        if (ItemPassedOver(kind, isNT) || IsShortcutKind(kind))
            continue;
        Jobs[JobCount].offset = ItemTable[i].segmentOffset;
        Jobs[JobCount].length = ItemTable[i].segmentLength;
        JobCount++;
    }
    uint32_t wanted = ProcessorCount();
    if (wanted < 2 || JobCount == 0)
        return;
    if (wanted > AHEAD_MAX_WORKERS)
        wanted = AHEAD_MAX_WORKERS;
    if (wanted > JobCount)
        wanted = JobCount;
    MEMORYSTATUS memory;
    memory.dwLength = sizeof memory;
    GlobalMemoryStatus(&memory);
    SlotCount = (uint32_t)(memory.dwTotalPhys / 16 / AHEAD_SLOT_SIZE / wanted);
    if (SlotCount > AHEAD_MAX_SLOTS)
        SlotCount = AHEAD_MAX_SLOTS;
    if (SlotCount < AHEAD_MIN_SLOTS)
        SlotCount = AHEAD_MIN_SLOTS;
    /* Every worker is prepared before any starts: the jobs are dealt by
     * the count of workers, which must not change once one runs. */
    uint32_t ready = 0;
    while (ready < wanted && PrepareWorker(&Workers[ready], packagePath, ready))
        ready++;
    if (ready < wanted)
        FreeWorker(&Workers[ready]);   /* the one that failed */
    WorkerCount = ready;
    for (uint32_t k = 0; k < ready; k++) {
        DWORD id;
        Workers[k].thread = CreateThread(NULL, 0, RunWorker, &Workers[k], 0, &id);
        if (Workers[k].thread == NULL) {
            StopExpansionAhead();   /* the jobs of this one would never come */
            return;
        }
    }
}

int TakeSegmentAhead(uint32_t offset, uint32_t length)
{
    if (WorkerCount == 0)
        return 0;
    if (Taken != NULL || NextJob >= JobCount || Jobs[NextJob].offset != offset ||
        Jobs[NextJob].length != length) {
        StopExpansionAhead();
        return 0;
    }
    Taken = &Workers[NextJob % WorkerCount];
    NextJob++;
    return 1;
}

int NextAheadPiece(AheadPiece *piece, DWORD waitMs)
{
    AheadWorker *w = Taken;
    if (WaitForSingleObject(w->filledSlots, waitMs) != WAIT_OBJECT_0)
        return 0;
    const AheadSlot *slot = &w->slot[w->take];
    piece->data = SlotData(w, w->take);
    piece->size = slot->size;
    piece->consumed = slot->consumed;
    piece->last = slot->last;
    piece->failed = slot->failed;
    return 1;
}

void ReleaseAheadPiece(void)
{
    AheadWorker *w = Taken;
    int last = w->slot[w->take].last;
    w->take = (w->take + 1) % SlotCount;
    ReleaseSemaphore(w->freeSlots, 1, NULL);
    if (last)
        Taken = NULL;
}

void StopExpansionAhead(void)
{
    Stopping = 1;
    for (uint32_t k = 0; k < WorkerCount; k++) {
        ReleaseSemaphore(Workers[k].freeSlots, (LONG)SlotCount, NULL);
        if (Workers[k].thread != NULL)
            WaitForSingleObject(Workers[k].thread, INFINITE);
    }
    for (uint32_t k = 0; k < WorkerCount; k++)
        FreeWorker(&Workers[k]);
    WorkerCount = 0;
    JobCount = 0;
    Taken = NULL;
}
