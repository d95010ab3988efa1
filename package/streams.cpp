/*
 * streams.cpp -- the stream adapters over the codec's callbacks.
 *
 * The callbacks get 0 as their user parameter and find everything in the
 * adapter state.  The codec cannot be stopped from a callback, so a failed
 * read ends the input (explode then fails on the cut stream), and a failed
 * or refused write is recorded and every later block is dropped.  A read
 * error drops nothing: explode still hands over what it expanded before
 * the input ended, and the error flag reports the fault.
 */
#include "package/streams.h"

#include <string.h>

#include "codec/pkware.h"

int StreamError;
long StreamByteCount;
FileSeam *StreamFile;
long StreamBytesLeft;
const uint8_t *StreamSource;
uint8_t *StreamDestination;
long StreamLimit;

/* explode: a block was refused for the limit, so every later block is
 * dropped too.  Kept apart from the error flag, which a read error sets. */
static int LimitPassed;

/* explode's reader: the next bytes of the stream, never past its length.  A
 * failed read, or a file that ends before the stream length, sets the error
 * flag and ends the input. */
static unsigned int ReadStreamFromFile(char *buf, unsigned int *size, void *param)
{
    (void)param;
    long want = (long)*size < StreamBytesLeft ? (long)*size : StreamBytesLeft;
    if (want <= 0)
        return 0;
    long got = StreamFile->Read(StreamFile->ctx, buf, want);
    if (got != want) {
        StreamError = 1;
        return 0;
    }
    StreamBytesLeft -= got;
    return (unsigned int)got;
}

/* explode's writer: copy the block behind the bytes so far unless it would
 * pass the limit.  Once one block has been refused, later ones are dropped
 * too, so the destination never holds a block out of place. */
static void WriteBlockToMemory(char *buf, unsigned int *size, void *param)
{
    (void)param;
    if (LimitPassed || StreamByteCount + (long)*size > StreamLimit) {
        LimitPassed = 1;
        StreamError = 1;
        return;
    }
    memcpy(StreamDestination, buf, *size);
    StreamDestination += *size;
    StreamByteCount += (long)*size;
}

long ExplodeFileToMemory(uint8_t *dest, long limit, FileSeam *file, long streamLength)
{
    StreamError = 0;
    StreamByteCount = 0;
    StreamFile = file;
    StreamBytesLeft = streamLength;
    StreamSource = NULL;
    StreamDestination = dest;
    StreamLimit = limit;
    LimitPassed = 0;

    char *work = (char *)AllocWorkArea(EXP_BUFFER_SIZE);
    if (!work)
        return -1;
    if (explode(ReadStreamFromFile, WriteBlockToMemory, work, 0) != CMP_NO_ERROR)
        StreamError = 2;
    FreeWorkArea(work);
    return StreamError ? -1 : StreamByteCount;
}

/* implode's reader: the next bytes of the source. */
static unsigned int ReadSourceFromMemory(char *buf, unsigned int *size, void *param)
{
    (void)param;
    long n = (long)*size < StreamBytesLeft ? (long)*size : StreamBytesLeft;
    if (n <= 0)
        return 0;
    memcpy(buf, StreamSource, (size_t)n);
    StreamSource += n;
    StreamBytesLeft -= n;
    return (unsigned int)n;
}

/* implode's writer: the block into the file.  After a failed write nothing
 * more is written, so no later block lands where the failed one should be. */
static void WriteBlockToFile(char *buf, unsigned int *size, void *param)
{
    (void)param;
    if (StreamError)
        return;
    if (StreamFile->Write == NULL || StreamFile->Write(StreamFile->ctx, buf, (long)*size) != (long)*size) {
        StreamError = 1;
        return;
    }
    StreamByteCount += (long)*size;
}

long ImplodeMemoryToFile(FileSeam *file, const uint8_t *source, long sourceLength)
{
    StreamError = 0;
    StreamByteCount = 0;
    StreamFile = file;
    StreamBytesLeft = sourceLength;
    StreamSource = source;
    StreamDestination = NULL;
    StreamLimit = 0;

    char *work = (char *)AllocWorkArea(CMP_BUFFER_SIZE);
    if (!work)
        return -1;
    unsigned int type = CMP_BINARY;
    unsigned int dsize = 4096;
    implode(ReadSourceFromMemory, WriteBlockToFile, work, 0, &type, &dsize);   /* fixed arguments: always valid */
    FreeWorkArea(work);
    return StreamError ? -1 : StreamByteCount;
}
