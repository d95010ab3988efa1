/*
 * pe_resources.cpp -- the resource section of a PE program image: its tree
 * read into a list, and a list written back as a new section.
 *
 * The image is outside input (--image names any file): every offset is
 * checked against the image before it is read, in 64-bit arithmetic, and
 * the walk of the tree has a budget of entries, so that a tree whose
 * directories point at each other ends.
 */
#include "supack/pe_resources.h"

#include <algorithm>
#include <map>

// Turns the resource tree of a PE image into a flat list of Resource records and builds a new
// section from such a list. Both directions start with ReadLayout, which checks the headers and
// notes in PeLayout the offsets that later steps rely on. Reading then follows the tree with
// TreeReader, which finds bytes in the file through FileOffset. Writing sorts the list, lets
// LayOut produce the section bytes, splices them into a copy of the image and patches the headers
// in that copy. The caller's image is exchanged for the copy as the last step, so a refusal leaves
// it as it was.
#define DIRECTORY_RESOURCE 2
#define DIRECTORY_SECURITY 4
#define DIRECTORY_RELOCATION 5
#define SECTION_HEADER_SIZE 40
#define RESOURCE_ENTRY_BUDGET 20000   /* entries walked at most, loops and repeats included */
#define HIGH_BIT 0x80000000u

namespace {

// Little-endian, with no bounds check of its own: the caller must already have shown that at + 1
// lies inside b. The same holds for the three helpers below.
uint32_t Get16(const std::vector<uint8_t> &b, uint64_t at)
{
    return (uint32_t)b[at] | (uint32_t)b[at + 1] << 8;
}

uint32_t Get32(const std::vector<uint8_t> &b, uint64_t at)
{
    return Get16(b, at) | Get16(b, at + 2) << 16;
}

void Put16(std::vector<uint8_t> *b, uint64_t at, uint32_t v)
{
    (*b)[at] = (uint8_t)v;
    (*b)[at + 1] = (uint8_t)(v >> 8);
}

void Put32(std::vector<uint8_t> *b, uint64_t at, uint32_t v)
{
    Put16(b, at, v & 0xFFFF);
    Put16(b, at + 2, v >> 16);
}

// Works for any multiple, not just powers of two, and returns v unchanged when to is 0. With v =
// 0x1234 and to = 0x200 the result is 0x1400.
uint64_t AlignUp(uint64_t v, uint64_t to) { return to ? (v + to - 1) / to * to : v; }

struct Section {
    // Kept so that WriteResources can patch the header in place; the other fields are copies and
    // do not follow such a patch.
    uint64_t header;        /* offset of its 40-byte header */
    std::string name;
    uint32_t virtualSize, virtualAddress, rawSize, rawPointer;
};

/* What of the headers the rewrite needs. */
struct PeLayout {
    uint64_t optional = 0;          /* offset of the optional header */
    uint64_t directories = 0;       /* offset of the data directories */
    uint32_t directoryCount = 0;
    uint32_t sectionAlignment = 0, fileAlignment = 0;
    std::vector<Section> sections;
};

// Returns "" or the reason for refusing. The checks stand in the order of the reads: each one
// proves that the bytes read next exist, so none can be moved below the read it covers.
std::string ReadLayout(const std::vector<uint8_t> &b, PeLayout *pe)
{
    if (b.size() < 0x40 || b[0] != 'M' || b[1] != 'Z')
        return "not a Windows program (no \"MZ\" at its start)";
    uint64_t at = Get32(b, 0x3C);
    // 24 is the 4-byte signature plus the 20-byte file header behind it. The sum is taken in 64
    // bits, so an offset near 0xFFFFFFFF cannot wrap round and pass.
    if (at + 24 > b.size() || b[at] != 'P' || b[at + 1] != 'E' || b[at + 2] || b[at + 3])
        return "not a Windows program (no PE header)";
    uint32_t count = Get16(b, at + 6);
    uint32_t optionalSize = Get16(b, at + 20);
    pe->optional = at + 24;
    // At least 2 bytes are needed for the magic number read next.
    if (pe->optional + optionalSize > b.size() || optionalSize < 2)
        return "its PE optional header is cut short";
    // 0x10B is the 32-bit format and 0x20B the 64-bit one. Some fields are 8 bytes wide in the
    // latter, which moves the directory count from 92 to 108 and the directories from 96 to 112.
    uint32_t magic = Get16(b, pe->optional);
    uint64_t countAt;
    if (magic == 0x10B) {
        countAt = 92;
        pe->directories = pe->optional + 96;
    } else if (magic == 0x20B) {
        countAt = 108;
        pe->directories = pe->optional + 112;
    } else {
        return "its PE optional header is of an unknown kind";
    }
    // Passing this also covers the fixed fields at 8, 32, 36 and 56 that are read or patched
    // later, since they lie below the directory count in both formats.
    if (countAt + 4 > optionalSize)
        return "its PE optional header is cut short";
    pe->directoryCount = Get32(b, pe->optional + countAt);
    if (pe->directoryCount > 16 || pe->directories + 8ull * pe->directoryCount > pe->optional + optionalSize)
        return "its PE data directories do not fit its optional header";
    // Both alignments have the same offset in the two formats: the 64-bit image base takes the
    // room of a 32-bit field that is dropped before it.
    pe->sectionAlignment = Get32(b, pe->optional + 32);
    pe->fileAlignment = Get32(b, pe->optional + 36);
    // The section table begins where the declared optional header size ends, which need not be
    // right behind the last data directory.
    uint64_t table = pe->optional + optionalSize;
    if (table + (uint64_t)SECTION_HEADER_SIZE * count > b.size())
        return "its section table is cut short";
    for (uint32_t i = 0; i < count; i++) {
        Section s;
        s.header = table + (uint64_t)SECTION_HEADER_SIZE * i;
        // A name of eight characters fills the field and has no zero at its end, hence the limit
        // on k.
        for (int k = 0; k < 8 && b[s.header + k]; k++)
            s.name += (char)b[s.header + k];
        s.virtualSize = Get32(b, s.header + 8);
        s.virtualAddress = Get32(b, s.header + 12);
        s.rawSize = Get32(b, s.header + 16);
        s.rawPointer = Get32(b, s.header + 20);
        pe->sections.push_back(s);
    }
    return "";
}

// An index past the image's directory count gives 0 and 0, the same as an empty entry, so callers
// need to test just for an rva of 0.
void Directory(const std::vector<uint8_t> &b, const PeLayout &pe, uint32_t index, uint32_t *rva, uint32_t *size)
{
    *rva = *size = 0;
    if (index < pe.directoryCount) {
        *rva = Get32(b, pe.directories + 8ull * index);
        *size = Get32(b, pe.directories + 8ull * index + 4);
    }
}

/* The file offset of rva, with length bytes behind it in the same
 * section's raw data; -1 when there is none. */
int64_t FileOffset(const std::vector<uint8_t> &b, const PeLayout &pe, uint64_t rva, uint64_t length)
{
    // Compared with the raw size, not the virtual size: bytes that exist only once the image is
    // loaded have no place in the file. For a section at RVA 0x3000 with raw data at 0x1200, RVA
    // 0x3010 gives 0x1210.
    for (const Section &s : pe.sections) {
        if (rva < s.virtualAddress || rva + length > (uint64_t)s.virtualAddress + s.rawSize)
            continue;
        uint64_t at = s.rawPointer + (rva - s.virtualAddress);
        if (at + length <= b.size())
            return (int64_t)at;
    }
    return -1;
}

// One walk over the tree. It refers to the caller's image and layout, which must outlive it, and
// appends to out as it goes, so out holds a partial list when the walk fails.
struct TreeReader {
    const std::vector<uint8_t> &b;
    const PeLayout &pe;
    uint32_t base;          /* RVA of the resource section's root */
    // Shared by the whole recursion: a directory reached from several places is charged again at
    // each visit.
    int budget = RESOURCE_ENTRY_BUDGET;
    std::vector<Resource> *out;

    // Decodes the first field of a directory entry. With the high bit set, the rest is the offset
    // of a counted text, measured from the tree's root; otherwise the field is the number itself.
    std::string Name(uint32_t field, ResourceId *id)
    {
        if (!(field & HIGH_BIT)) {
            id->number = field & 0xFFFF;
            return field > 0xFFFF ? "a resource number above 65535" : "";
        }
        // Two lookups, because the length of the text is known only after its first two bytes are
        // read. A count of 5 then needs 10 more bytes in the same section.
        int64_t at = FileOffset(b, pe, (uint64_t)base + (field & ~HIGH_BIT), 2);
        if (at < 0)
            return "a resource name outside the image";
        uint32_t length = Get16(b, (uint64_t)at);
        int64_t text = FileOffset(b, pe, (uint64_t)base + (field & ~HIGH_BIT) + 2, 2ull * length);
        if (text < 0)
            return "a resource name outside the image";
        id->named = true;
        for (uint32_t i = 0; i < length; i++)
            id->text += (char16_t)Get16(b, (uint64_t)text + 2ull * i);
        return "";
    }

    /* One directory at offset within the tree, level 0 (types) to 2 (languages). */
    std::string Walk(uint32_t offset, int level, Resource path)
    {
        // Offsets inside the tree count from its root, not from the directory that holds them, so
        // base is added at every level.
        int64_t at = FileOffset(b, pe, (uint64_t)base + offset, 16);
        if (at < 0)
            return "a resource directory outside the image";
        // The directory header counts named and numbered entries separately, but they form one
        // list behind it. Two 16-bit counts cannot overflow the sum.
        uint32_t entries = Get16(b, (uint64_t)at + 12) + Get16(b, (uint64_t)at + 14);
        int64_t list = FileOffset(b, pe, (uint64_t)base + offset + 16, 8ull * entries);
        if (list < 0)
            return "a resource directory cut short";
        for (uint32_t i = 0; i < entries; i++) {
            if (--budget < 0)
                return "a resource tree of more than 20,000 entries (or one that loops)";
            uint32_t nameField = Get32(b, (uint64_t)list + 8ull * i);
            uint32_t dataField = Get32(b, (uint64_t)list + 8ull * i + 4);
            // A copy per entry, so that a type or name read for one entry does not leak into its
            // siblings.
            Resource here = path;
            std::string why;
            if (level == 0)
                why = Name(nameField, &here.type);
            else if (level == 1)
                why = Name(nameField, &here.name);
            else
                here.language = nameField & 0xFFFF;
            if (!why.empty())
                return why;
            // The high bit of the second field marks a subdirectory; without it the field leads to
            // a data entry.
            if (dataField & HIGH_BIT) {
                if (level == 2)
                    return "a resource tree deeper than type, name and language";
                why = Walk(dataField & ~HIGH_BIT, level + 1, here);
                if (!why.empty())
                    return why;
                continue;
            }
            // A data entry directly below a type or a name would leave part of the resource's
            // identity unset, so the whole tree is refused.
            if (level != 2)
                return "a resource without a type, a name and a language";
            // The data entry is found by an offset from the root, but the address stored in it is
            // an RVA of the image. That is why base is added here and not in the lookup of the
            // data.
            int64_t entry = FileOffset(b, pe, (uint64_t)base + dataField, 16);
            if (entry < 0)
                return "a resource data entry outside the image";
            uint32_t rva = Get32(b, (uint64_t)entry), size = Get32(b, (uint64_t)entry + 4);
            int64_t data = FileOffset(b, pe, rva, size);
            if (data < 0)
                return "a resource's data outside the image";
            here.codePage = Get32(b, (uint64_t)entry + 8);
            here.data.assign(b.begin() + data, b.begin() + data + size);
            out->push_back(here);
        }
        return "";
    }
};

// Equality is derived from ResourceIdLess, so grouping and sorting cannot disagree about which ids
// are the same.
bool SameId(const ResourceId &a, const ResourceId &b)
{
    return !ResourceIdLess(a, b) && !ResourceIdLess(b, a);
}

// Type first, then name, then language. LayOut depends on this order: it groups neighbours, and
// directories must list their entries sorted.
bool ResourceLess(const Resource &a, const Resource &b)
{
    if (!SameId(a.type, b.type))
        return ResourceIdLess(a.type, b.type);
    if (!SameId(a.name, b.name))
        return ResourceIdLess(a.name, b.name);
    return a.language < b.language;
}

/* The section bytes for resources (sorted), its root at rva. */
std::vector<uint8_t> LayOut(const std::vector<Resource> &r, uint32_t rva)
{
    /* Group: types, then names within a type, then languages. */
    struct NameGroup { size_t first, count; };
    // first is an index into r; the languages of a name are the count resources from its own first
    // onwards.
    struct TypeGroup { size_t first; std::vector<NameGroup> names; };
    std::vector<TypeGroup> types;
    for (size_t i = 0; i < r.size(); i++) {
        // Comparing with the latest group is enough because r is sorted. Types 3, 3, 14 with names
        // 1, 2, 1 give two type groups, the first holding two names.
        if (types.empty() || !SameId(r[types.back().first].type, r[i].type))
            types.push_back({ i, {} });
        std::vector<NameGroup> &names = types.back().names;
        if (names.empty() || !SameId(r[names.back().first].name, r[i].name))
            names.push_back({ i, 0 });
        names.back().count++;
    }
    // Offsets are assigned before anything is written, as directories point forward. The order is
    // root, type directories, language directories, data entries, texts, data. A single numbered
    // resource puts them at 0, 24, 48 and 72, and its data at 88.
    auto directorySize = [](size_t entries) { return (uint64_t)16 + 8 * entries; };
    uint64_t size = directorySize(types.size());
    std::vector<uint64_t> typeDirs, languageDirs;
    for (const TypeGroup &t : types) {
        typeDirs.push_back(size);
        size += directorySize(t.names.size());
    }
    for (const TypeGroup &t : types)
        for (const NameGroup &n : t.names) {
            languageDirs.push_back(size);
            size += directorySize(n.count);
        }
    uint64_t entries = size;
    size += 16ull * r.size();
    // A text used by several resources is stored once, and its users share the offset.
    std::map<std::u16string, uint64_t> strings;
    for (const Resource &x : r)
        for (const ResourceId *id : { &x.type, &x.name })
            if (id->named && !strings.count(id->text)) {
                strings[id->text] = size;
                // A 16-bit count and the units, without a terminating zero, as Name reads it.
                size += 2 + 2 * id->text.size();
            }
    std::vector<uint64_t> blobs;
    for (const Resource &x : r) {
        size = AlignUp(size, 8);
        blobs.push_back(size);
        size += x.data.size();
    }
    // Zero-filled, so padding and the header fields not written below, such as a directory's time
    // stamp, stay zero and the result is repeatable.
    std::vector<uint8_t> out(AlignUp(size, 8), 0);

    for (const auto &s : strings) {
        Put16(&out, s.second, (uint32_t)s.first.size());
        for (size_t i = 0; i < s.first.size(); i++)
            Put16(&out, s.second + 2 + 2 * i, s.first[i]);
    }
    // The lookup finds an entry for every named id, since the loop above entered each named type
    // and name.
    auto idField = [&](const ResourceId &id) { return id.named ? HIGH_BIT | (uint32_t)strings[id.text] : id.number; };
    // Fills in the two counts; the entries are written by the loops below. Readers expect the
    // named entries first, which the sort order provides.
    auto writeDirectory = [&](uint64_t at, const std::vector<ResourceId> &ids) {
        uint32_t named = 0;
        for (const ResourceId &id : ids)
            named += id.named;
        Put16(&out, at + 12, named);
        Put16(&out, at + 14, (uint32_t)ids.size() - named);
    };
    std::vector<ResourceId> typeIds;
    // Runs on across types, because languageDirs was filled as one list in the same nested order.
    // Restarting it per type would link names to the wrong directories.
    size_t languageIndex = 0;
    for (size_t t = 0; t < types.size(); t++) {
        typeIds.push_back(r[types[t].first].type);
        Put32(&out, 16 + 8 * t, idField(r[types[t].first].type));
        Put32(&out, 16 + 8 * t + 4, HIGH_BIT | (uint32_t)typeDirs[t]);
        std::vector<ResourceId> nameIds;
        for (size_t n = 0; n < types[t].names.size(); n++, languageIndex++) {
            const NameGroup &g = types[t].names[n];
            nameIds.push_back(r[g.first].name);
            Put32(&out, typeDirs[t] + 16 + 8 * n, idField(r[g.first].name));
            Put32(&out, typeDirs[t] + 16 + 8 * n + 4, HIGH_BIT | (uint32_t)languageDirs[languageIndex]);
            std::vector<ResourceId> languages(g.count);
            for (size_t k = 0; k < g.count; k++) {
                size_t i = g.first + k;
                languages[k].number = r[i].language;
                Put32(&out, languageDirs[languageIndex] + 16 + 8 * k, r[i].language);
                Put32(&out, languageDirs[languageIndex] + 16 + 8 * k + 4, (uint32_t)(entries + 16 * i));
                // An RVA of the image, unlike the offsets above, so the section must end up at the
                // address passed in as rva.
                Put32(&out, entries + 16 * i, rva + (uint32_t)blobs[i]);
                Put32(&out, entries + 16 * i + 4, (uint32_t)r[i].data.size());
                Put32(&out, entries + 16 * i + 8, r[i].codePage);
                std::copy(r[i].data.begin(), r[i].data.end(), out.begin() + (long)blobs[i]);
            }
            writeDirectory(languageDirs[languageIndex], languages);
        }
        writeDirectory(typeDirs[t], nameIds);
    }
    writeDirectory(0, typeIds);
    return out;
}

}  // namespace

// Looks at the signatures alone. An image whose further headers are damaged still counts as a
// program here, while ReadLayout refuses it.
bool HasPeHeader(const std::vector<uint8_t> &b)
{
    if (b.size() < 0x40 || b[0] != 'M' || b[1] != 'Z')
        return false;
    uint64_t at = Get32(b, 0x3C);
    return at + 4 <= b.size() && b[at] == 'P' && b[at + 1] == 'E' && !b[at + 2] && !b[at + 3];
}

bool ResourceIdLess(const ResourceId &a, const ResourceId &b)
{
    if (a.named != b.named)
        return a.named;
    return a.named ? a.text < b.text : a.number < b.number;
}

// All or nothing: the list is emptied again when the walk fails halfway.
std::string ReadResources(const std::vector<uint8_t> &image, std::vector<Resource> *resources)
{
    resources->clear();
    PeLayout pe;
    std::string why = ReadLayout(image, &pe);
    if (!why.empty())
        return why;
    uint32_t rva, size;
    Directory(image, pe, DIRECTORY_RESOURCE, &rva, &size);
    // Covers both an empty directory entry and an image with too few directories; neither is an
    // error.
    if (rva == 0)
        return "";
    // Initialized in the order of the members, so reordering the fields of TreeReader means
    // changing this line too.
    TreeReader reader{ image, pe, rva, RESOURCE_ENTRY_BUDGET, resources };
    why = reader.Walk(0, 0, Resource());
    if (!why.empty())
        resources->clear();
    return why;
}

// The list is taken by value because it is sorted here. Every refusal comes before the swap at the
// end.
std::string WriteResources(std::vector<uint8_t> *image, std::vector<Resource> resources)
{
    std::vector<uint8_t> &b = *image;
    PeLayout pe;
    std::string why = ReadLayout(b, &pe);
    if (!why.empty())
        return why;
    uint32_t rva, size;
    Directory(b, pe, DIRECTORY_RESOURCE, &rva, &size);
    size_t rsrc = pe.sections.size();
    for (size_t i = 0; i < pe.sections.size(); i++)
        if (rva != 0 && pe.sections[i].virtualAddress == rva)
            rsrc = i;
    // The section must start exactly at the tree's root. A tree that lies inside a section with
    // other content is refused, because the whole section is replaced.
    if (rsrc == pe.sections.size())
        return "the program has no resource section of its own to replace";
    Section s = pe.sections[rsrc];
    /* Only a .reloc section may follow, in the file and in memory. */
    const Section *reloc = NULL;
    for (size_t i = 0; i < pe.sections.size(); i++) {
        const Section &o = pe.sections[i];
        // Skips sections that lie before this one in memory and, if they have file bytes, in the
        // file as well. What remains would have to move when the size changes.
        if (i == rsrc || (o.virtualAddress < s.virtualAddress && (o.rawSize == 0 || o.rawPointer < s.rawPointer)))
            continue;
        // A second follower, or a gap in the file between the two sections, is refused: the new
        // file is put together on the assumption that one directly follows the other.
        if (o.name != ".reloc" || reloc != NULL || o.rawPointer != s.rawPointer + s.rawSize)
            return "the resource section is followed by section \"" + o.name + "\", which cannot be moved";
        reloc = &pe.sections[i];
    }
    // Other directories must lie in front of the section, because their addresses are not
    // adjusted. The security entry is left out of the test since it holds a file offset, which
    // cannot be compared with an RVA.
    for (uint32_t d = 0; d < pe.directoryCount; d++) {
        uint32_t drva, dsize;
        Directory(b, pe, d, &drva, &dsize);
        if (d != DIRECTORY_RESOURCE && d != DIRECTORY_SECURITY && d != DIRECTORY_RELOCATION && drva != 0 &&
            drva >= s.virtualAddress)
            return "a data directory lies behind the resource section, which cannot be moved";
    }
    if (pe.fileAlignment == 0 || pe.sectionAlignment == 0)
        return "the program's PE header has no section or file alignment";

    std::sort(resources.begin(), resources.end(), ResourceLess);
    // The section keeps its address, so the directory entry needs a new size but no new RVA.
    std::vector<uint8_t> content = LayOut(resources, s.virtualAddress);
    uint64_t used = content.size();
    uint64_t rawSize = AlignUp(used, pe.fileAlignment);
    // End of the old bytes being replaced. Adding the two raw sizes is right because the .reloc
    // data was found to follow directly.
    uint64_t end = (uint64_t)s.rawPointer + s.rawSize + (reloc ? reloc->rawSize : 0);
    if (end > b.size())
        return "the program file ends inside its last section";
    // Checked in 64 bits before anything is built, so the casts of sizes to 32 bits further down
    // lose nothing.
    if (s.rawPointer + rawSize + (reloc ? reloc->rawSize : 0) + (b.size() - end) > 0x7FFFFFFF)
        return "the program would grow past 2 GiB";

    std::vector<uint8_t> out(b.begin(), b.begin() + s.rawPointer);
    content.resize(rawSize, 0);
    out.insert(out.end(), content.begin(), content.end());
    if (reloc)
        out.insert(out.end(), b.begin() + reloc->rawPointer, b.begin() + reloc->rawPointer + reloc->rawSize);
    out.insert(out.end(), b.begin() + (long)end, b.end());   /* anything behind the sections stays behind them */

    // Adjusted by the difference of the raw sizes; unsigned arithmetic also gets a shrinking
    // section right. 0x3000 with a section going from 0x800 to 0x400 becomes 0x2C00.
    uint32_t initialized = Get32(out, pe.optional + 8);
    Put32(&out, pe.optional + 8, initialized - s.rawSize + (uint32_t)rawSize);
    // The virtual size is the exact length, the raw size the one padded to the file alignment.
    Put32(&out, s.header + 8, (uint32_t)used);
    Put32(&out, s.header + 16, (uint32_t)rawSize);
    Put32(&out, pe.directories + 8ull * DIRECTORY_RESOURCE + 4, (uint32_t)used);
    // The next free address in memory. A section at 0x5000 using 0x1234 bytes ends at 0x6234,
    // which becomes 0x7000 with an alignment of 0x1000.
    uint64_t imageEnd = AlignUp((uint64_t)s.virtualAddress + used, pe.sectionAlignment);
    if (reloc) {
        uint32_t moved = (uint32_t)imageEnd;
        uint32_t relocRva, relocSize;
        Directory(out, pe, DIRECTORY_RELOCATION, &relocRva, &relocSize);
        // Keeps the directory's distance from the start of its section. An address below the
        // section, 0 included, does not move with it.
        if (relocRva >= reloc->virtualAddress)
            Put32(&out, pe.directories + 8ull * DIRECTORY_RELOCATION, relocRva - reloc->virtualAddress + moved);
        Put32(&out, reloc->header + 12, moved);
        Put32(&out, reloc->header + 20, s.rawPointer + (uint32_t)rawSize);
        // The larger of the two sizes is taken, so that the image size covers the section
        // whichever of them is bigger.
        imageEnd = AlignUp((uint64_t)moved + std::max(reloc->virtualSize, reloc->rawSize), pe.sectionAlignment);
    }
    Put32(&out, pe.optional + 56, (uint32_t)imageEnd);
    b.swap(out);
    return "";
}
