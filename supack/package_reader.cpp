/*
 * package_reader.cpp -- check a SetupPackage as setup loading reads it.
 *
 * The markers, the sum and the item table come from the installer's own
 * core (FindSegmentMarker, CheckPackageSum, BuildItemTable), run over a
 * stdio seam; on top of what loading checks, every file segment is expanded
 * to its end, which the installer only finds out while it copies.
 */
#include "supack/package_reader.h"

#include <stdint.h>
#include <string.h>

#include <filesystem>
#include <system_error>

#include "package/container.h"
#include "package/package_signature.h"
#include "package/script.h"
#include "supack/pe_resources.h"
#include "supack/segments.h"

#define FACE_IMAGE_MOST_BYTES (64l << 20)   /* a larger image is not read for its icon and version */

static int ReadAt(StdioSeam *s, long offset, size_t length, std::vector<uint8_t> *bytes)
{
    bytes->assign(length, 0);
    if (s->seam.Seek(s->seam.ctx, offset, SEAM_SET) != offset)
        return 0;
    size_t done = 0;
    while (done < length) {
        long got = s->seam.Read(s->seam.ctx, bytes->data() + done, (long)(length - done));
        if (got <= 0)
            return 0;
        done += (size_t)got;
    }
    return 1;
}

static std::string ItemName(const ScriptItem &item)
{
    return item.key + " (line " + std::to_string(item.line) + ") \"" + item.value + "\"";
}

static int AppendToText(void *ctx, const uint8_t *bytes, size_t len)
{
    ((std::string *)ctx)->append((const char *)bytes, len);
    return 1;
}

/* What the installer does with a script segment that does not expand to
 * its end: it does not look at the adapter's result and goes on with
 * whatever text came out. */
static std::string DamagedScriptText(const SegmentExpansion &e, size_t kept)
{
    std::string why = std::string("the script segment ") + ExplodeResultText(e.result) + ": ";
    if (e.result == -1)
        return why + "setup loading keeps its first " + std::to_string(kept) + " bytes (the whole 4,096-byte "
               "blocks that fit the 32,000-byte buffer) without notice; keys behind them read as missing";
    if (kept == 0)
        return why + "setup loading does not notice, reads every text and option as missing (\"<Key>\") "
               "and finds no item lines";
    return why + "setup loading does not notice and goes on with the " + std::to_string(kept) +
           " bytes that did expand; keys behind them read as missing (\"<Key>\")";
}

/* Expand the script segment as setup loading does (limit 32,000 bytes)
 * and check that the text leaves room. */
static void ReadScriptSegment(StdioSeam *s, PackageReport *r)
{
    std::vector<uint8_t> head;
    std::string text;
    long offset = r->imageLength + SEGMENT_MARKER_LENGTH;
    r->scriptStreamLength = (uint32_t)(r->secondMarker - offset);
    if (r->scriptStreamLength >= 2 && ReadAt(s, offset, 2, &head)) {
        r->scriptMode = head[0];
        r->scriptDictBits = head[1];
    }
    SegmentExpansion e;
    ExpandSegmentAt(s->file, offset, (long)r->scriptStreamLength, SCRIPT_BUFFER_SIZE, AppendToText, &text, &e);
    r->scriptResult = e.result;
    if (e.readFailed)
        r->problems.push_back("the script segment cannot be read");
    else if (e.result != 0)
        r->problems.push_back(DamagedScriptText(e, text.size()));
    size_t end = 0;
    while (end < text.size() && text[end] != 0)
        end++;
    r->script.assign(text.data(), end);
    if (end < text.size())
        r->warnings.push_back("the script holds a NUL byte at offset " + std::to_string(end) +
                              ": the installer ignores everything behind it");
    if (r->script.size() + 7 > SCRIPT_BUFFER_SIZE)
        r->problems.push_back("the script text (" + std::to_string(r->script.size()) +
                              " bytes) leaves no room for the log in the 32,000-byte buffer");
    int ms = FindLogMarkerLine(r->script);
    if (ms)
        r->warnings.push_back("script line " + std::to_string(ms) +
                              " is \"MS\": it hides the installation log from the uninstaller");
    int cr = FindLoneCarriageReturnLine(r->script);
    if (cr)
        r->warnings.push_back("script line " + std::to_string(cr) + " holds a CR without an LF: the lookup "
                              "never finds the text behind it up to the next LF");
}

/*
 * Offset of the first 13 bytes in the segment that differ from the marker
 * in one or two bytes, or -1: a marker damaged after the build, which
 * setup loading passes over, so that this segment runs on into the next
 * and every later item takes its follower's segment.  Read in blocks.
 */
static long DamagedMarkerIn(StdioSeam *s, uint32_t offset, uint32_t length)
{
    const size_t block = 65536;
    for (uint32_t at = 0; at + SEGMENT_MARKER_LENGTH <= length; at += block) {
        size_t want = length - at < block + SEGMENT_MARKER_LENGTH ? length - at : block + SEGMENT_MARKER_LENGTH;
        std::vector<uint8_t> bytes;
        if (!ReadAt(s, (long)(offset + at), want, &bytes))
            return -1;
        for (size_t i = 0; i + SEGMENT_MARKER_LENGTH <= bytes.size() && i < block; i++) {
            int differ = 0;
            for (size_t k = 0; k < SEGMENT_MARKER_LENGTH && differ < 3; k++)
                differ += bytes[i + k] != (uint8_t)SegmentMarker[k];
            if (differ <= 2)
                return (long)(offset + at + i);
        }
    }
    return -1;
}

/* Match the item table setup loading built to the script's item lines, and
 * expand each file item's segment to its end, counting it. */
static void ReadFileSegments(StdioSeam *s, FileSeam *segments, PackageReport *r)
{
    size_t next = 0;
    uint32_t lastEnd = 0;
    for (uint32_t i = 0; i < ItemCount; i++) {
        const InstallItem &entry = ItemTable[i];
        if (next >= r->items.size())
            break;
        const ScriptItem &item = r->items[next++];
        if (IsShortcutKind(entry.pathSpec[0]))
            continue;
        PackageSegment seg;
        seg.item = item;
        seg.offset = entry.segmentOffset;
        seg.length = entry.segmentLength;
        lastEnd = seg.offset + seg.length;
        std::vector<uint8_t> head;
        if (seg.length >= 2 && ReadAt(s, (long)seg.offset, 2, &head)) {
            seg.mode = head[0];
            seg.dictBits = head[1];
        }
        /* A file segment may expand to any size, counted in 64 bits so
         * that the 32-bit build counts past 4 GiB too. */
        SegmentExpansion e;
        ExpandSegmentAt(s->file, (long)seg.offset, (long)seg.length, UINT64_MAX, NULL, NULL, &e);
        seg.result = e.result;
        seg.expanded = e.expanded;
        seg.hash = e.hash;
        if (e.readFailed)
            r->problems.push_back(ItemName(item) + ": its segment cannot be read");
        else if (seg.result != 0)
            r->problems.push_back(ItemName(item) + ": its segment " + ExplodeResultText(seg.result) +
                                  "; the installation would stop at this file");
        r->files.push_back(seg);
    }
    /* Only a package whose sum is wrong is searched: a built one holds
     * no near-marker worth naming, and the search reads every byte. */
    for (size_t i = 0; !r->sumOk && i < r->files.size(); i++) {
        long at = DamagedMarkerIn(s, r->files[i].offset, r->files[i].length);
        if (at < 0)
            continue;
        for (size_t k = i + 1; k < r->files.size(); k++)
            r->files[k].shifted = 1;
        r->problems.push_back(ItemName(r->files[i].item) + ": its segment holds a damaged segment marker at offset " +
                              std::to_string(at) + ", so it runs on into the next file's segment, and every item "
                              "behind it would get the segment of the file after its own");
        break;
    }
    long from = lastEnd ? (long)lastEnd : r->secondMarker;
    for (long m = FindSegmentMarker(segments, from + SEGMENT_MARKER_LENGTH); m >= 0;
         m = FindSegmentMarker(segments, m + SEGMENT_MARKER_LENGTH))
        r->surplusSegments++;
    if (r->surplusSegments)
        r->warnings.push_back(std::to_string(r->surplusSegments) +
                              " segment(s) behind the last file item's are never used");
}

/* Item destinations Windows could never create: the same check as build
 * and lint make. */
static void CheckDestinations(PackageReport *r)
{
    for (const ItemPathFault &f : CheckItemPaths(r->script, r->items))
        r->problems.push_back(ItemName(r->items[f.index]) + ": " + f.text);
    for (const KeyNameFault &f : CheckScriptKeyNames(r->script))
        r->problems.push_back(f.key + (f.line ? " (line " + std::to_string(f.line) + ")" : "") + ": " + f.text);
}

/* A signer changes the image's CheckSum and security entry, and a signed
 * package is summed with both taken as zero: an unsigned package whose
 * image has them otherwise would not verify once signed. */
static void CheckSignerFields(StdioSeam *s, PackageReport *r)
{
    std::vector<uint8_t> head;
    long want = r->imageLength < PE_HEAD_SIZE ? r->imageLength : PE_HEAD_SIZE;
    long checkSumAt, entryAt;
    if (r->certificateTable >= 0 || want <= 0 || !ReadAt(s, 0, (size_t)want, &head) ||
        !FindSignatureFields(head.data(), head.size(), &checkSumAt, &entryAt))
        return;
    for (long i = 0; i < 4; i++)
        r->signerFieldsBuilt &= head[(size_t)(checkSumAt + i)] == 0;
    for (long i = 0; i < 8; i++)
        r->signerFieldsBuilt &= head[(size_t)(entryAt + i)] == 0;
    if (!r->signerFieldsBuilt)
        r->warnings.push_back("the program image's PE CheckSum or certificate entry is not zero: signed, the "
                              "package would be refused as damaged; build it with this supack, which clears both");
}

int ReadPackage(const char *path, PackageReport *r)
{
    StdioSeam s;
    *r = PackageReport();
    r->path = path;
    std::error_code error;
    uintmax_t size = std::filesystem::file_size(path, error);
    if (!error && size > PACKAGE_MOST_BYTES) {
        r->problems.push_back("the package is " + std::to_string(size) + " bytes: the installer positions "
                              "itself in its package with signed 32-bit offsets and cannot load one of "
                              "2 GiB (2,147,483,648 bytes) or more; split the product into smaller packages");
        return 0;
    }
    if (!OpenStdioSeam(&s, path)) {
        r->problems.push_back(std::string("cannot open ") + path + ": " + strerror(errno));
        return 0;
    }
    r->size = s.seam.Seek(s.seam.ctx, 0, SEAM_END);
    /* A signed package's segments end where its certificate table starts. */
    PackageSignature signature;
    if (ReadPackageSignature(&s.seam, r->size, &signature) < 0) {
        r->problems.push_back(std::string("cannot read ") + path + ": " + strerror(errno));
        CloseStdioSeam(&s);
        return 0;
    }
    r->certificateTable = signature.tableAt;
    r->certificateBytes = signature.tableBytes;
    LimitedSeam segments;
    LimitSeam(&segments, &s.seam, signature.tableAt >= 0 ? signature.tableAt : r->size);
    r->imageLength = FindSegmentMarker(&segments.seam, 0);
    if (r->imageLength >= 0)
        r->secondMarker = FindSegmentMarker(&segments.seam, r->imageLength + SEGMENT_MARKER_LENGTH);
    if (r->imageLength < 0 || r->secondMarker < 0) {
        r->problems.push_back(r->imageLength < 0
            ? "no segment marker: this is not a setup package (a bare program image has none)"
            : "no second segment marker: the script segment has no end");
        CloseStdioSeam(&s);
        return 0;
    }
    r->sumOk = CheckPackageSum(&s.seam, VerifySum);
    if (!r->sumOk)
        r->problems.push_back("the package sum does not match: the file was damaged or changed after it was built");
    std::vector<uint8_t> head;
    if (r->imageLength < 2 || !ReadAt(&s, 0, 2, &head) || head[0] != 'M' || head[1] != 'Z')
        r->warnings.push_back("the program image does not begin with \"MZ\": it is not a Windows program");
    CheckSignerFields(&s, r);
    std::vector<uint8_t> image;
    if (r->imageLength <= FACE_IMAGE_MOST_BYTES && ReadAt(&s, 0, (size_t)r->imageLength, &image)) {
        r->face = DescribeFace(image);
        if (!r->face.problem.empty() && HasPeHeader(image))
            r->warnings.push_back("the program image's resources: " + r->face.problem +
                                  " (Explorer shows no icon or version for it)");
    }

    ReadScriptSegment(&s, r);
    r->items = ReadScriptItems(r->script);
    memset(SetupScript, 0, sizeof SetupScript);
    memcpy(SetupScript, r->script.data(), r->script.size() < SCRIPT_BUFFER_SIZE - 1 ? r->script.size() : SCRIPT_BUFFER_SIZE - 1);
    Title[0] = 0;
    LookupScriptKey("Title", Title, sizeof Title);
    char wrong[ITEM_VALUE_SIZE];
    if (!BuildItemTable(&segments.seam, r->secondMarker, path, DestinationsUnchecked, wrong, sizeof wrong)) {
        std::string where;
        for (const ScriptItem &item : r->items)
            if (item.value == wrong) {
                where = item.key + " (line " + std::to_string(item.line) + ") ";
                break;
            }
        r->problems.push_back("setup loading rejects item line " + where + "\"" + wrong +
                              "\": a wrong line, a 65th item line, or a file item without a segment");
    }
    CheckDestinations(r);
    ReadFileSegments(&s, &segments.seam, r);
    if (WorstCaseBufferBytes(r->script, r->items) > SCRIPT_BUFFER_SIZE)
        r->warnings.push_back("the installation log may not fit the 32,000-byte buffer: the script and its "
                              "worst-case log need " + std::to_string(WorstCaseBufferBytes(r->script, r->items)) +
                              " bytes");
    CloseStdioSeam(&s);
    return r->problems.empty();
}
