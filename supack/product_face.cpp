/*
 * product_face.cpp -- the product's icon and version resource in the
 * program image: the .ico reader, the VS_VERSIONINFO writer and reader, and
 * the exchange of resources through pe_resources.cpp.
 *
 * The .ico file and the image are outside input: each count, offset and
 * length is checked against the bytes at hand before it is used.
 * Everything written depends only on the inputs, so a build is repeatable.
 */
#include "supack/product_face.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <set>

#include <filesystem>

#include "package/core_types.h"
#include "supack/pe_resources.h"
#include "supack/script_checks.h"
#include "supack/segments.h"

// Gives a program image the product's icon and version details, and reads them back for reports.
// GatherProductFace merges options and script values and checks them, ApplyProductFace then reads
// the image's resources into a list, exchanges the icon group and version entries and has the list
// written back. DescribeFace and IconFileOf go the other way, from the image to a report or an
// .ico file. The checks on the version text belong to the gathering step, because
// BuildVersionResource does not look at the outcome of its own parse. The functions share no state
// beyond their arguments.
const char *const ProductFaceKeys[] = { "ProductIcon", "ProductVersion", "CompanyName", NULL };

#define ICON_DIRECTORY_SIZE  6
#define ICON_FILE_ENTRY_SIZE 16
// Two bytes shorter than an entry in an .ico file: the first 12 bytes have the same layout, but
// the last field is a 16-bit icon number instead of a 32-bit file offset.
#define ICON_GROUP_ENTRY_SIZE 14
#define ICON_MOST_IMAGES     64
// Thirteen 32-bit fields, the number that BuildVersionResource adds.
#define FIXED_INFO_SIZE      52
#define FIXED_INFO_SIGNATURE 0xFEEF04BDu
#define VERSION_LANGUAGE     0x0409   /* US English, in the string table's name */
#define VERSION_CODE_PAGE    1252     /* the installer's texts */
// The tree written here has its root at depth 0 and its strings at depth 3, so one more level is
// tolerated when reading.
#define VERSION_MOST_DEPTH   4

namespace {

// Neither reader checks bounds; callers compare the offset with the size of their buffer first.
uint32_t Get16(const uint8_t *p) { return (uint32_t)p[0] | (uint32_t)p[1] << 8; }
uint32_t Get32(const uint8_t *p) { return Get16(p) | Get16(p + 2) << 16; }

void Add16(std::vector<uint8_t> *b, uint32_t v)
{
    b->push_back((uint8_t)v);
    b->push_back((uint8_t)(v >> 8));
}

void Add32(std::vector<uint8_t> *b, uint32_t v)
{
    Add16(b, v & 0xFFFF);
    Add16(b, v >> 16);
}

// Overwrites bytes that are already there, which is how a node's length is filled in after its
// content.
void Set16(std::vector<uint8_t> *b, size_t at, uint32_t v)
{
    (*b)[at] = (uint8_t)v;
    (*b)[at + 1] = (uint8_t)(v >> 8);
}

/* Windows-1252 bytes 0x80 to 0x9F; the five it leaves undefined map to themselves. */
const char16_t Cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152,
    0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122,
    0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// One byte gives one UTF-16 unit, so lengths carry over. Byte 0x80 becomes 0x20AC; bytes outside
// 0x80 to 0x9F keep their value.
std::u16string FromCp1252(const std::string &text)
{
    std::u16string out;
    for (unsigned char c : text)
        out += c >= 0x80 && c < 0xA0 ? Cp1252High[c - 0x80] : (char16_t)c;
    return out;
}

// The reverse direction can lose text: a unit without a Windows-1252 byte becomes a question mark,
// and a surrogate pair becomes two.
std::string ToCp1252(const std::u16string &text)
{
    std::string out;
    for (char16_t c : text) {
        if (c < 0x80 || (c >= 0xA0 && c < 0x100)) {
            out += (char)c;
            continue;
        }
        const char16_t *hit = std::find(Cp1252High, Cp1252High + 32, c);
        out += hit != Cp1252High + 32 ? (char)(0x80 + (hit - Cp1252High)) : '?';
    }
    return out;
}

// Pads relative to the start of the buffer, not of a node. The nodes of a resource must therefore
// be built in one buffer that begins with the root.
void Align4(std::vector<uint8_t> *b)
{
    while (b->size() % 4)
        b->push_back(0);
}

/* One node of a version resource: its header and key, its value, then what
 * children adds; the length is set when it is complete. */
template <typename Children>
void VersionNode(std::vector<uint8_t> *b, const char *key, const std::vector<uint8_t> &value,
                 uint32_t valueLength, uint32_t type, Children children)
{
    // Done before start is taken, so the padding between siblings counts towards the parent's
    // length but not towards this node's.
    Align4(b);
    size_t start = b->size();
    Add16(b, 0);
    // Passed in apart from value because its unit depends on the type: 16-bit units for text,
    // bytes for binary data.
    Add16(b, valueLength);
    Add16(b, type);
    for (const char *k = key; *k; k++)
        Add16(b, (unsigned char)*k);
    Add16(b, 0);
    Align4(b);
    b->insert(b->end(), value.begin(), value.end());
    children(b);
    // The length includes the children, so it can be set only after they have been added. Padding
    // behind the node is not part of it.
    Set16(b, start, (uint32_t)(b->size() - start));
}

void NoChildren(std::vector<uint8_t> *) {}

// A text node of type 1, whose value length counts the terminating zero. Key "ProductVersion" with
// text "1.0" takes 6 + 30 bytes for header and key and 8 for the value: length 44, value length 4.
void StringNode(std::vector<uint8_t> *b, const char *key, const std::string &text)
{
    std::vector<uint8_t> value;
    std::u16string wide = FromCp1252(text);
    for (char16_t c : wide)
        Add16(&value, c);
    Add16(&value, 0);
    VersionNode(b, key, value, (uint32_t)wide.size() + 1, 1, NoChildren);
}

/* The first icon group: its index in r, or -1. */
long FirstIconGroup(const std::vector<Resource> &r)
{
    long first = -1;
    for (size_t i = 0; i < r.size(); i++) {
        if (r[i].type.named || r[i].type.number != RES_TYPE_GROUP_ICON)
            continue;
        // Takes the lowest name and, among equal names, the lowest language, so the choice does
        // not depend on the order of the list. ApplyProductFace relies on getting the same group
        // that DescribeFace reports.
        if (first < 0 || ResourceIdLess(r[i].name, r[(size_t)first].name) ||
            (!ResourceIdLess(r[(size_t)first].name, r[i].name) && r[i].language < r[(size_t)first].language))
            first = (long)i;
    }
    return first;
}

/* The icon numbers a group's data names; empty when it is not a group. */
std::vector<uint32_t> GroupIconNumbers(const std::vector<uint8_t> &g)
{
    std::vector<uint32_t> numbers;
    if (g.size() < ICON_DIRECTORY_SIZE)
        return numbers;
    uint32_t count = Get16(g.data() + 4);
    // Stops at the entries that are really there: a group of 34 bytes that claims 3 icons gives 2
    // numbers, as 6 + 2 * 14 = 34. Callers may therefore index the group's entries by the position
    // in this result.
    for (uint32_t i = 0; i < count && ICON_DIRECTORY_SIZE + (size_t)ICON_GROUP_ENTRY_SIZE * (i + 1) <= g.size(); i++)
        numbers.push_back(Get16(g.data() + ICON_DIRECTORY_SIZE + ICON_GROUP_ENTRY_SIZE * i + 12));
    return numbers;
}

// The first match in any language, or NULL. The pointer leads into r and is good until the list is
// changed.
const Resource *FindIcon(const std::vector<Resource> &r, uint32_t number)
{
    for (const Resource &x : r)
        if (!x.type.named && x.type.number == RES_TYPE_ICON && !x.name.named && x.name.number == number)
            return &x;
    return NULL;
}

/* Walk one version node at [at, limit) of v, filling report. */
std::string ReadVersionNode(const std::vector<uint8_t> &v, size_t at, size_t limit, int depth,
                            const std::string &parent, FaceReport *report)
{
    // The recursion goes one level deeper per child. parent is not the key of the node above but a
    // label, "strings" or "table", handed down to tell where in the tree this node sits.
    if (depth > VERSION_MOST_DEPTH)
        return "the version resource nests too deep";
    if (at + 6 > limit)
        return "the version resource is cut short";
    size_t length = Get16(v.data() + at), valueLength = Get16(v.data() + at + 2), type = Get16(v.data() + at + 4);
    // The minimum of 6 also guarantees that the loop over children moves forward, since that loop
    // steps by a length tested here.
    if (length < 6 || at + length > limit)
        return "a version resource node of a wrong length";
    size_t end = at + length, k = at + 6;
    std::u16string key;
    // Ends at the zero or at the end of the node, so a key without a terminator cannot run into
    // the next node; the test below reports it.
    while (k + 2 <= end && Get16(v.data() + k))
        key += (char16_t)Get16(v.data() + k), k += 2;
    if (k + 2 > end)
        return "a version resource key without its end";
    // Skips the terminator and rounds up to 4, counted from the start of the resource. For the
    // root key "VS_VERSION_INFO" k stops at 36, and 38 rounds up to 40.
    size_t value = (k + 2 + 3) / 4 * 4;
    // Text nodes give their value length in 16-bit units, others in bytes.
    size_t valueBytes = type == 1 ? 2 * valueLength : valueLength;
    // The order of the two tests matters: end - value would wrap round if value lay behind end.
    if (value > end || valueBytes > end - value) {
        value = end;   /* an empty node's value may be cut by its own padding */
        valueBytes = 0;
    }
    std::string name = ToCp1252(key);
    // The size is tested first, so the signature and the version fields are known to lie inside
    // the value.
    if (depth == 0 && valueBytes >= FIXED_INFO_SIZE && Get32(v.data() + value) == FIXED_INFO_SIGNATURE) {
        uint32_t ms = Get32(v.data() + value + 8), ls = Get32(v.data() + value + 12);
        char text[64];
        snprintf(text, sizeof text, "%u.%u.%u.%u", ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF);
        report->fixedVersion = text;
    }
    if (depth == 3 && parent == "table") {
        std::u16string text;
        // Stops at the first zero, so a value is read alike whether or not its length counts the
        // terminator.
        for (size_t i = 0; i + 2 <= valueBytes && Get16(v.data() + value + i); i += 2)
            text += (char16_t)Get16(v.data() + value + i);
        report->strings.push_back({ name, ToCp1252(text) });
        return "";
    }
    // The label passed to the children. String tables are accepted under any key, as it names
    // their language and code page. Other branches get an empty label and are walked for their
    // structure without adding strings.
    std::string kind = depth == 1 && name == "StringFileInfo" ? "strings" : depth == 2 && parent == "strings" ? "table" : "";
    // Fewer than 6 bytes at the end cannot hold a node header and are passed over as padding.
    for (size_t child = (value + valueBytes + 3) / 4 * 4; child + 6 <= end;) {
        size_t childLength = Get16(v.data() + child);
        std::string why = ReadVersionNode(v, child, end, depth + 1, kind, report);
        if (!why.empty())
            return why;
        // childLength may be used now because the recursive call has refused lengths that are too
        // small or reach past end.
        child = (child + childLength + 3) / 4 * 4;
    }
    return "";
}

}  // namespace

// Returns "" or the reason for refusing. Images found before a faulty one stay in the list, so the
// caller should use it only after "".
std::string ReadIconFile(const std::vector<uint8_t> &b, std::vector<IconImage> *images)
{
    images->clear();
    // The second word is the kind of file: 1 means icons, while cursor files carry a 2.
    if (b.size() < ICON_DIRECTORY_SIZE || Get16(b.data()) != 0 || Get16(b.data() + 2) != 1)
        return "not an icon file (.ico): it does not start with an icon directory";
    uint32_t count = Get16(b.data() + 4);
    if (count == 0 || count > ICON_MOST_IMAGES)
        return "an icon file holds 1 to 64 images, this one says " + std::to_string(count);
    if (ICON_DIRECTORY_SIZE + (uint64_t)ICON_FILE_ENTRY_SIZE * count > b.size())
        return "the icon file's directory is cut short";
    for (uint32_t i = 0; i < count; i++) {
        const uint8_t *e = b.data() + ICON_DIRECTORY_SIZE + ICON_FILE_ENTRY_SIZE * i;
        // Held in 64 bits, so that offset + size cannot wrap round in the test below.
        uint64_t size = Get32(e + 8), offset = Get32(e + 12);
        std::string which = "image " + std::to_string(i + 1) + " of the icon file";
        // A minimum of 8 bytes lets the PNG mark and the header size be read without further
        // tests.
        if (size < 8 || offset + size > b.size())
            return which + " lies outside the file";
        const uint8_t *p = b.data() + offset;
        bool png = p[0] == 0x89 && p[1] == 'P' && p[2] == 'N' && p[3] == 'G';
        // An image that is not PNG must start with a 40-byte bitmap header, whose first field is
        // its own size.
        if (!png && (size < 40 || Get32(p) != 40))
            return which + " is neither a bitmap nor a PNG image";
        IconImage image;
        // Copied as stored, with 0 standing for 256; the group entry in the program uses the same
        // convention.
        image.width = e[0];
        image.height = e[1];
        image.colors = e[2];
        image.reserved = e[3];
        image.planes = (uint16_t)Get16(e + 4);
        image.bitCount = (uint16_t)Get16(e + 6);
        image.bytes.assign(p, p + size);
        images->push_back(image);
    }
    return "";
}

// Missing parts count as zero, so "2.1" gives 2, 1, 0, 0. After a failure parts may hold the
// numbers read so far.
std::string ParseProductVersion(const std::string &text, uint16_t parts[4])
{
    std::string wrong = "the product version \"" + text + "\" is not 1 to 4 numbers from 0 to 65535 with dots "
                        "between them; write it like 2.1.0";
    for (int i = 0; i < 4; i++)
        parts[i] = 0;
    size_t at = 0;
    for (int i = 0; i < 4; i++) {
        size_t start = at;
        unsigned long n = 0;
        // At most six digits are taken, which keeps n below a million and free of overflow. A
        // seventh digit is left standing and fails the test for a dot.
        while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - start < 6)
            n = n * 10 + (unsigned long)(text[at++] - '0');
        // No digits at all is an error too, which catches an empty text, "1..2" and the end of
        // "1.".
        if (at == start || n > 65535)
            return wrong;
        parts[i] = (uint16_t)n;
        if (at == text.size())
            return "";
        // Whatever follows the fourth number is refused, even a dot.
        if (text[at++] != '.' || i == 3)
            return wrong;
    }
    return wrong;
}

// Expects a version that ParseProductVersion accepts, or an empty one, which counts as 0. The
// string entries keep the text as written, so "2.1" appears there while the fixed fields hold
// 2.1.0.0.
std::vector<uint8_t> BuildVersionResource(const ProductFace &face)
{
    uint16_t v[4];
    ParseProductVersion(face.version.empty() ? "0" : face.version, v);
    std::vector<uint8_t> fixed;
    Add32(&fixed, FIXED_INFO_SIGNATURE);
    Add32(&fixed, 0x00010000);                          /* structure version 1.0 */
    for (int twice = 0; twice < 2; twice++) {           /* file version, product version */
        // The first number goes into the high half: 2.1.0 is stored as 0x00020001 followed by 0.
        Add32(&fixed, (uint32_t)v[0] << 16 | v[1]);
        Add32(&fixed, (uint32_t)v[2] << 16 | v[3]);
    }
    Add32(&fixed, 0x3F);                                /* flags mask */
    Add32(&fixed, 0);                                   /* flags */
    Add32(&fixed, 0x4);                                 /* VOS__WINDOWS32 */
    Add32(&fixed, 0x1);                                 /* VFT_APP */
    Add32(&fixed, 0);                                   /* subtype */
    Add32(&fixed, 0);                                   /* date, high */
    Add32(&fixed, 0);                                   /* date, low: none, for repeatable builds */
    std::vector<uint8_t> out;
    // The nested calls append to the same buffer, the inner b being the outer one handed on. Each
    // level sets its length when its own children are done, so lengths are settled from the inside
    // out.
    VersionNode(&out, "VS_VERSION_INFO", fixed, FIXED_INFO_SIZE, 0, [&](std::vector<uint8_t> *b) {
        VersionNode(b, "StringFileInfo", {}, 0, 1, [&](std::vector<uint8_t> *b) {
            char table[16];
            // Gives "040904E4", language and code page in hexadecimal. The Translation value below
            // has to name the same pair, as readers use it to find this table.
            snprintf(table, sizeof table, "%04X%04X", VERSION_LANGUAGE, VERSION_CODE_PAGE);
            VersionNode(b, table, {}, 0, 1, [&](std::vector<uint8_t> *b) {
                // An entry without a value is left out rather than written empty.
                if (!face.company.empty())
                    StringNode(b, "CompanyName", face.company);
                StringNode(b, "FileDescription", face.title + " Setup");
                if (!face.version.empty())
                    StringNode(b, "FileVersion", face.version);
                StringNode(b, "ProductName", face.title);
                if (!face.version.empty())
                    StringNode(b, "ProductVersion", face.version);
            });
        });
        VersionNode(b, "VarFileInfo", {}, 0, 1, [&](std::vector<uint8_t> *b) {
            std::vector<uint8_t> translation;
            Add16(&translation, VERSION_LANGUAGE);
            Add16(&translation, VERSION_CODE_PAGE);
            // A binary node, so the 4 is bytes: two 16-bit words.
            VersionNode(b, "Translation", translation, 4, 0, NoChildren);
        });
    });
    return out;
}

// Returns "" or what went wrong. The edits are made on a separate list, and the image changes only
// if WriteResources accepts it.
std::string ApplyProductFace(const ProductFace &face, std::vector<uint8_t> *image)
{
    std::vector<Resource> r;
    std::string why = ReadResources(*image, &r);
    // The title is not counted as a request, so a script that merely has a title does not demand a
    // real program image.
    bool asked = !face.icon.empty() || !face.version.empty() || !face.company.empty();
    if (!asked && !HasPeHeader(*image))
        return "";   /* a stand-in for a program (the tests'): no version resource unless one is asked for */
    // Reached for a real program even when nothing was asked for, since its version resource may
    // still have to be written for the title.
    if (!why.empty())
        return "the program image's resources cannot be read: " + why;
    // The language for the new version resource: that of the icon group, unless an old version
    // resource supplies its own further down.
    uint32_t language = 0;
    if (!face.icon.empty()) {
        long group = FirstIconGroup(r);
        Resource newGroup;
        newGroup.type.number = RES_TYPE_GROUP_ICON;
        newGroup.name.number = 1;
        if (group >= 0) {
            // The new group takes over the old one's name and language, so it is found wherever
            // the old one was looked up.
            newGroup.name = r[(size_t)group].name;
            newGroup.language = language = r[(size_t)group].language;
            // Must be read before the group is erased, as these numbers tell which icon images
            // belonged to it.
            std::vector<uint32_t> old = GroupIconNumbers(r[(size_t)group].data);
            std::set<uint32_t> replaced(old.begin(), old.end());
            r.erase(r.begin() + group);
            r.erase(std::remove_if(r.begin(), r.end(), [&](const Resource &x) {
                        return !x.type.named && x.type.number == RES_TYPE_ICON && !x.name.named &&
                               replaced.count(x.name.number);
                    }), r.end());
        }
        // Collected after the removal, so the numbers of the replaced icons are free again.
        std::set<uint32_t> taken;
        for (const Resource &x : r)
            if (!x.type.named && x.type.number == RES_TYPE_ICON && !x.name.named)
                taken.insert(x.name.number);
        Add16(&newGroup.data, 0);
        Add16(&newGroup.data, 1);
        Add16(&newGroup.data, (uint32_t)face.icon.size());
        uint32_t number = 1;
        for (const IconImage &i : face.icon) {
            // Skips numbers still in use: with 2 taken, three images get 1, 3 and 4.
            while (taken.count(number))
                number++;
            // The group entry stores the number in 16 bits.
            if (number > 0xFFFF)
                return "the program image has no free icon numbers left";
            Resource icon;
            icon.type.number = RES_TYPE_ICON;
            icon.name.number = number;
            icon.language = newGroup.language;
            icon.data = i.bytes;
            r.push_back(icon);
            // Together with the fields added below this makes 14 bytes: 4 + 2 + 2 + 4 + 2.
            newGroup.data.insert(newGroup.data.end(), { i.width, i.height, i.colors, i.reserved });
            Add16(&newGroup.data, i.planes);
            Add16(&newGroup.data, i.bitCount);
            Add32(&newGroup.data, (uint32_t)i.bytes.size());
            Add16(&newGroup.data, number++);
        }
        r.push_back(newGroup);
    } else {
        long group = FirstIconGroup(r);
        if (group >= 0)
            language = r[(size_t)group].language;
    }
    // Without a title the existing version resource is left alone.
    if (!face.title.empty()) {
        for (const Resource &x : r)
            if (!x.type.named && x.type.number == RES_TYPE_VERSION) {
                language = x.language;
                break;
            }
        // Removes the version resources of every language, so that no old details remain beside
        // the new ones.
        r.erase(std::remove_if(r.begin(), r.end(), [](const Resource &x) {
                    return !x.type.named && x.type.number == RES_TYPE_VERSION;
                }), r.end());
        Resource version;
        version.type.number = RES_TYPE_VERSION;
        version.name.number = 1;
        version.language = language;
        version.data = BuildVersionResource(face);
        r.push_back(version);
    }
    why = WriteResources(image, r);
    return why.empty() ? "" : "the program image's resources cannot be replaced: " + why;
}

// Problems are returned inside the report, next to whatever was read before they occurred. An
// image without an icon group simply has an empty icon list.
FaceReport DescribeFace(const std::vector<uint8_t> &image)
{
    FaceReport report;
    std::vector<Resource> r;
    report.problem = ReadResources(image, &r);
    if (!report.problem.empty())
        return report;
    long group = FirstIconGroup(r);
    if (group >= 0) {
        const std::vector<uint8_t> &g = r[(size_t)group].data;
        std::vector<uint32_t> numbers = GroupIconNumbers(g);
        for (size_t i = 0; i < numbers.size(); i++) {
            const uint8_t *e = g.data() + ICON_DIRECTORY_SIZE + ICON_GROUP_ENTRY_SIZE * i;
            char text[64];
            // A stored width or height of 0 stands for 256. An icon the group names but the image
            // lacks is listed as missing and does not end the report.
            snprintf(text, sizeof text, "%ux%u %u-bit%s", e[0] ? e[0] : 256, e[1] ? e[1] : 256,
                     Get16(e + 6), FindIcon(r, numbers[i]) ? "" : " (missing)");
            report.icons.push_back(text);
        }
    }
    for (const Resource &x : r)
        if (!x.type.named && x.type.number == RES_TYPE_VERSION) {
            report.problem = ReadVersionNode(x.data, 0, x.data.size(), 0, "", &report);
            // Tested only when the walk itself found nothing wrong, so that its more exact message
            // is not overwritten.
            if (report.fixedVersion.empty() && report.problem.empty())
                report.problem = "the version resource has no fixed file information";
            break;
        }
    return report;
}

// Rebuilds an .ico file from the first icon group. An empty result means that the resources could
// not be read, there is no usable group, or one of its icons is missing.
std::vector<uint8_t> IconFileOf(const std::vector<uint8_t> &image)
{
    std::vector<Resource> r;
    std::vector<uint8_t> out;
    if (!ReadResources(image, &r).empty())
        return out;
    long group = FirstIconGroup(r);
    if (group < 0)
        return out;
    const std::vector<uint8_t> &g = r[(size_t)group].data;
    std::vector<uint32_t> numbers = GroupIconNumbers(g);
    if (numbers.empty())
        return out;
    Add16(&out, 0);
    Add16(&out, 1);
    Add16(&out, (uint32_t)numbers.size());
    std::vector<uint8_t> images;
    // The images start behind the complete directory: with two images at 6 + 2 * 16 = 38.
    size_t offset = ICON_DIRECTORY_SIZE + ICON_FILE_ENTRY_SIZE * numbers.size();
    for (size_t i = 0; i < numbers.size(); i++) {
        const Resource *icon = FindIcon(r, numbers[i]);
        // One missing icon gives up the whole file, as its entry would have nothing to point to.
        if (!icon)
            return {};
        const uint8_t *e = g.data() + ICON_DIRECTORY_SIZE + ICON_GROUP_ENTRY_SIZE * i;
        // The first 8 bytes are the same in both kinds of entry. The size is taken from the icon's
        // actual data, and the offset replaces the icon number.
        out.insert(out.end(), e, e + 8);
        Add32(&out, (uint32_t)icon->data.size());
        // Uses the bytes gathered so far, so it must come before the insert below. A first image
        // of 100 bytes at 38 puts the second at 138.
        Add32(&out, (uint32_t)(offset + images.size()));
        images.insert(images.end(), icon->data.begin(), icon->data.end());
    }
    out.insert(out.end(), images.begin(), images.end());
    return out;
}

std::string GatherProductFace(const FaceOptions &options, const std::string &text, const std::string &scriptPath,
                              ProductFace *face, int *line)
{
    *face = ProductFace();
    *line = 0;
    // A value given as an option wins over the script. keyLine stays 0 unless the script has the
    // key, and the code below uses it to choose the message prefix and the folder an icon path
    // starts from.
    auto fromScript = [&](const char *key, const std::string &given, int *keyLine) {
        *keyLine = 0;
        // An empty option counts as not given, so it cannot be used to blank out a script's value.
        if (!given.empty())
            return given;
        long at = FindKeyLine(text, key);
        if (at < 0)
            return std::string();
        *keyLine = LineNumberAt(text, (size_t)at);
        return InstallerValue(text, key, VALUE_WORK_SIZE);
    };
    int titleFound = 0;
    // Called for its found flag alone: a script without a title leaves face->title empty, and
    // ApplyProductFace then writes no version resource.
    RawValue(text, "Title", &titleFound);
    if (titleFound)
        face->title = InstallerValue(text, "Title", TITLE_TEXT_SIZE);
    int versionLine, companyLine, iconLine;
    face->version = fromScript("ProductVersion", options.version, &versionLine);
    face->company = fromScript("CompanyName", options.company, &companyLine);
    std::string icon = fromScript("ProductIcon", options.icon, &iconLine);
    uint16_t parts[4];
    if (!face->version.empty()) {
        // Checked here, ahead of the icon file, since later steps take the version as valid.
        std::string why = ParseProductVersion(face->version, parts);
        if (!why.empty()) {
            *line = versionLine;
            return (versionLine ? "ProductVersion: " : "--product-version: ") + why;
        }
    }
    if (icon.empty())
        return "";
    std::filesystem::path path(icon);
    // Joining with an absolute icon path yields that path itself, so such a path works in a script
    // too. An icon named by an option is used as given.
    if (iconLine)   /* a script's icon lies beside the script */
        path = std::filesystem::path(scriptPath).parent_path() / path;
    std::string what = iconLine ? "ProductIcon: " : "--icon: ";
    *line = iconLine;
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path.string(), &bytes))
        return what + "cannot read the icon " + path.string() + ": " + strerror(errno) +
               ": name an .ico file" + (iconLine ? " (relative to the script's folder)" : "");
    // On failure face->icon may be partly filled; the caller must go by the returned text.
    std::string why = ReadIconFile(bytes, &face->icon);
    if (!why.empty())
        return what + path.string() + ": " + why + "; give an .ico file (an icon editor or ImageMagick's "
               "\"convert in.png -define icon:auto-resize=48,32,16 out.ico\" writes one)";
    *line = 0;
    return "";
}
