// product_face_test.cpp -- the package's icon and version resource: the
// .ico reader, the version text, the resource section rewritten in a small
// PE image (and the .reloc behind it moved), and hostile images and icons.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "supack/pe_resources.h"
#include "supack/product_face.h"

namespace {

// Writes the low bytes of v, lowest first: 0x14C in two bytes becomes 4C 01. There is no range
// check, so at + bytes must lie within the vector.
void Put(std::vector<uint8_t> *b, size_t at, uint32_t v, int bytes)
{
    for (int k = 0; k < bytes; k++)
        (*b)[at + k] = (uint8_t)(v >> (8 * k));
}

// Reads a little-endian 32-bit value; four bytes must exist from at on.
uint32_t Get(const std::vector<uint8_t> &b, size_t at)
{
    return (uint32_t)b[at] | (uint32_t)b[at + 1] << 8 | (uint32_t)b[at + 2] << 16 | (uint32_t)b[at + 3] << 24;
}

// The PE signature at 0x40 takes 4 bytes and the file header 20, so the optional header starts at
// 0x58. Its 224 bytes are 96 of fields and 16 directories of 8, and the section table follows.
const size_t kOptional = 0x58, kSections = 0x58 + 224;

// A PE32 image: .text, .rsrc (an empty resource tree), .reloc (16 bytes of
// relocations), file alignment 0x200, section alignment 0x1000.
std::vector<uint8_t> SmallImage()
{
    // 0x800 bytes: the headers in the first 0x200, then 0x200 for each of the three sections.
    std::vector<uint8_t> b(0x800, 0);
    b[0] = 'M';
    b[1] = 'Z';
    Put(&b, 0x3C, 0x40, 4);
    memcpy(b.data() + 0x40, "PE\0\0", 4);
    Put(&b, 0x44, 0x14C, 2);
    Put(&b, 0x46, 3, 2);
    Put(&b, 0x54, 224, 2);
    Put(&b, kOptional, 0x10B, 2);
    Put(&b, kOptional + 8, 0x400, 4);      // SizeOfInitializedData: .rsrc and .reloc
    Put(&b, kOptional + 32, 0x1000, 4);
    Put(&b, kOptional + 36, 0x200, 4);
    Put(&b, kOptional + 56, 0x4000, 4);    // SizeOfImage
    Put(&b, kOptional + 60, 0x200, 4);
    Put(&b, kOptional + 92, 16, 4);
    // Directory n sits at kOptional + 96 + 8 * n, address first and then size. Number 2 is the
    // resources and number 5 the relocations; both must agree with the section headers written
    // below.
    Put(&b, kOptional + 96 + 2 * 8, 0x2000, 4);
    Put(&b, kOptional + 96 + 2 * 8 + 4, 16, 4);
    Put(&b, kOptional + 96 + 5 * 8, 0x3000, 4);
    Put(&b, kOptional + 96 + 5 * 8 + 4, 16, 4);
    const char *names[] = { ".text", ".rsrc", ".reloc" };
    for (int i = 0; i < 3; i++) {
        // Each section header is 40 bytes: the name, then at +8 the virtual size, +12 the virtual
        // address, +16 the raw size and +20 the file offset. For .rsrc, i = 1 gives address 0x2000
        // and offset 0x400.
        size_t h = kSections + 40 * (size_t)i;
        memcpy(b.data() + h, names[i], strlen(names[i]));
        Put(&b, h + 8, i == 1 ? 16 : 0x10, 4);
        Put(&b, h + 12, 0x1000 * (uint32_t)(i + 1), 4);
        Put(&b, h + 16, 0x200, 4);
        Put(&b, h + 20, 0x200 * (uint32_t)(i + 1), 4);
    }
    // Sixteen different values, so a move that shifts or cuts them shows up in a byte comparison.
    for (size_t i = 0; i < 16; i++)
        b[0x600 + i] = (uint8_t)(0xA0 + i);   // the relocations
    return b;
}

// An .ico file of n bitmap images of w x w pixels.
std::vector<uint8_t> IconFile(int n, int firstWidth = 16)
{
    // The directory is sized in full first, 6 bytes of header and 16 per entry, and the images are
    // appended behind it.
    std::vector<uint8_t> b(6 + 16 * (size_t)n, 0);
    Put(&b, 2, 1, 2);
    Put(&b, 4, (uint32_t)n, 2);
    for (int i = 0; i < n; i++) {
        int w = firstWidth * (i + 1);
        std::vector<uint8_t> image(40 + (size_t)(w * w), (uint8_t)(0x30 + i));
        // The first field of a bitmap header is its own size, 40. The refusal test changes this
        // value to make the image unrecognizable.
        Put(&image, 0, 40, 4);
        size_t e = 6 + 16 * (size_t)i;
        b[e] = b[e + 1] = (uint8_t)w;
        Put(&b, e + 4, 1, 2);
        Put(&b, e + 6, 32, 2);
        Put(&b, e + 8, (uint32_t)image.size(), 4);
        // The offset is the file's size before the image is appended, so this line must stay ahead
        // of the insert. With two icons the first image starts at 38 and, being 40 + 256 bytes
        // long, puts the second at 334.
        Put(&b, e + 12, (uint32_t)b.size(), 4);
        b.insert(b.end(), image.begin(), image.end());
    }
    return b;
}

// A face with every field filled. IconFile and Face take the same count, so a test can compare the
// icons read back with IconFile of that number.
ProductFace Face(int icons = 2)
{
    ProductFace f;
    f.title = "Acme \xA9 Tool";   // a Windows-1252 character
    f.version = "2.1.7";
    f.company = "Acme Software";
    EXPECT_EQ("", ReadIconFile(IconFile(icons), &f.icon));
    return f;
}

}  // namespace

TEST(ReadIconFile, ReadsEveryImage) {
    std::vector<IconImage> images;
    ASSERT_EQ("", ReadIconFile(IconFile(3), &images));
    ASSERT_EQ(3u, images.size());
    // The second image is 32 pixels wide, twice the first width, with 32 * 32 filler bytes behind
    // its 40-byte header.
    EXPECT_EQ(32, images[1].width);
    EXPECT_EQ(32, images[1].bitCount);
    EXPECT_EQ(40u + 32 * 32, images[1].bytes.size());
}

TEST(ReadIconFile, RefusesWhatIsNoIcon) {
    struct Case { const char *name; size_t at; uint32_t value; int bytes; const char *says; };
    // Each case spoils one field of a valid two-image file, so the message can only come from that
    // field. Entry 0 starts at 6, with its size at +8 and its offset at +12; image 0 starts at 6 +
    // 16 * 2. The size 0x7FFFFFFF would overflow a signed 32-bit sum once the offset is added.
    const Case cases[] = {
        { "a cursor file",          2,  2,          2, "not an icon file" },
        { "no images",              4,  0,          2, "1 to 64 images" },
        { "65 images",              4,  65,         2, "1 to 64 images" },
        { "image past the end",     6 + 12, 0xFFF0, 4, "outside the file" },
        { "size past the end",      6 + 8, 0x7FFFFFFF, 4, "outside the file" },
        { "neither DIB nor PNG",    6 + 16 * 2, 41, 4, "neither a bitmap nor a PNG" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> ico = IconFile(2);
        Put(&ico, c.at, c.value, c.bytes);
        std::vector<IconImage> images;
        std::string why = ReadIconFile(ico, &images);
        EXPECT_NE(std::string::npos, why.find(c.says)) << why;
        // A refused file must hand over no images, not even those read before the fault was met.
        EXPECT_TRUE(images.empty());
    }
    std::vector<IconImage> images;
    // Three bytes do not even fill the 6-byte header.
    EXPECT_NE("", ReadIconFile({ 0, 0, 1 }, &images));
    std::vector<uint8_t> cut = IconFile(1);
    cut.resize(6 + 15);   // the directory names one image and ends inside its entry
    EXPECT_NE(std::string::npos, ReadIconFile(cut, &images).find("cut short"));
}

TEST(ParseProductVersion, NumbersWithDots) {
    struct Case { const char *text; bool ok; uint16_t parts[4]; };
    // One to four numbers of at most 65535 are accepted, and the ones left out read as 0.
    // "0000001" is refused although its value is 1, so the length of a number counts as well as
    // its value.
    const Case cases[] = {
        { "2", true, { 2, 0, 0, 0 } },
        { "2.1.0", true, { 2, 1, 0, 0 } },
        { "1.2.3.65535", true, { 1, 2, 3, 65535 } },
        { "1.2.3.4.5", false, {} },
        { "1.65536", false, {} },
        { "1..2", false, {} },
        { "1.2.", false, {} },
        { "v1.2", false, {} },
        { "1.2 beta", false, {} },
        { "", false, {} },
        { "0000001", false, {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        uint16_t parts[4];
        std::string why = ParseProductVersion(c.text, parts);
        EXPECT_EQ(c.ok, why.empty()) << why;
        // parts is uninitialized, so it is compared only after a successful parse.
        if (c.ok)
            for (int i = 0; i < 4; i++)
                EXPECT_EQ(c.parts[i], parts[i]);
    }
}

TEST(ApplyProductFace, IconAndVersionReadBack) {
    std::vector<uint8_t> image = SmallImage();
    ProductFace face = Face();
    ASSERT_EQ("", ApplyProductFace(face, &image));
    FaceReport r = DescribeFace(image);
    EXPECT_EQ("", r.problem);
    EXPECT_EQ((std::vector<std::string>{ "16x16 32-bit", "32x32 32-bit" }), r.icons);
    // The fixed version has four numbers, so 2.1.7 gains a 0, while the version strings below keep
    // the text as it was given.
    EXPECT_EQ("2.1.7.0", r.fixedVersion);
    std::vector<std::pair<std::string, std::string>> want = {
        { "CompanyName", "Acme Software" }, { "FileDescription", "Acme \xA9 Tool Setup" },
        { "FileVersion", "2.1.7" }, { "ProductName", "Acme \xA9 Tool" }, { "ProductVersion", "2.1.7" },
    };
    EXPECT_EQ(want, r.strings);
    EXPECT_EQ(IconFile(2), IconFileOf(image));   // the .ico comes back byte for byte

    // The section table and the header sizes follow the new section; the
    // relocations moved whole, with their directory.
    uint32_t rsrcSize = Get(image, kSections + 40 + 8);
    // The raw size is the virtual size rounded up to the file alignment of 0x200.
    uint32_t rsrcRaw = Get(image, kSections + 40 + 16);
    EXPECT_EQ(rsrcSize, Get(image, kOptional + 96 + 2 * 8 + 4));
    EXPECT_EQ(0u, rsrcRaw % 0x200);
    uint32_t relocVa = Get(image, kSections + 80 + 12), relocRaw = Get(image, kSections + 80 + 20);
    // .reloc starts on the first 0x1000 boundary behind .rsrc. A resource size of 0x1234 would end
    // at 0x3234 and put .reloc at 0x4000.
    EXPECT_EQ((0x2000 + rsrcSize + 0xFFF) / 0x1000 * 0x1000, relocVa);
    EXPECT_EQ(relocVa, Get(image, kOptional + 96 + 5 * 8));
    EXPECT_EQ(0x400 + rsrcRaw, relocRaw);
    // The 16 relocation bytes take one page of 0x1000, and the image ends behind it.
    EXPECT_EQ(relocVa + 0x1000, Get(image, kOptional + 56));
    // Initialized data is the raw size of both sections, and .reloc still has its 0x200.
    EXPECT_EQ(rsrcRaw + 0x200, Get(image, kOptional + 8));
    // Only .rsrc changes size in the file: its old 0x200 bytes go and rsrcRaw bytes come.
    EXPECT_EQ(SmallImage().size() - 0x200 + rsrcRaw, image.size());
    std::vector<uint8_t> relocs(image.begin() + relocRaw, image.begin() + relocRaw + 16);
    std::vector<uint8_t> old = SmallImage();
    EXPECT_EQ(std::vector<uint8_t>(old.begin() + 0x600, old.begin() + 0x610), relocs);
    EXPECT_TRUE(std::equal(old.begin(), old.begin() + 0x400, image.begin()) == false);   // headers changed
    EXPECT_TRUE(std::equal(old.begin() + 0x200, old.begin() + 0x400, image.begin() + 0x200));   // .text did not
}

TEST(ApplyProductFace, SecondTimeGivesTheSameBytes) {
    // A rebuild from an extracted image applies the same face again.
    std::vector<uint8_t> once = SmallImage();
    ASSERT_EQ("", ApplyProductFace(Face(3), &once));
    std::vector<uint8_t> twice = once;
    ASSERT_EQ("", ApplyProductFace(Face(3), &twice));
    // Equal bytes mean the second pass replaced the icons, group and version it found and did not
    // add to them.
    EXPECT_EQ(once, twice);
    // A smaller icon afterwards replaces the group and its icons, leaving none behind.
    ASSERT_EQ("", ApplyProductFace(Face(1), &twice));
    std::vector<Resource> r;
    ASSERT_EQ("", ReadResources(twice, &r));
    int icons = 0;
    // Named types are left out first, since a type is identified by its number only when it has no
    // name.
    for (const Resource &x : r)
        icons += !x.type.named && x.type.number == RES_TYPE_ICON;
    EXPECT_EQ(1, icons);
}

TEST(ApplyProductFace, KeepsOtherResourcesAndNames) {
    std::vector<uint8_t> image = SmallImage();
    std::vector<Resource> mine(3);
    mine[0].type.number = 5;    // a dialog
    mine[0].name.number = 102;
    mine[0].data = { 1, 2, 3 };
    mine[1].type.named = true;  // a named type and name
    mine[1].type.text = u"DATA";
    mine[1].name.named = true;
    mine[1].name.text = u"CONFIG";
    mine[1].language = 0x409;
    mine[1].data = std::vector<uint8_t>(100, 7);
    mine[2].type.number = RES_TYPE_ICON;   // another group's icon keeps its number
    mine[2].name.number = 1;
    mine[2].data = { 9 };
    ASSERT_EQ("", WriteResources(&image, mine));
    // With no version and no company, a version resource is still written, but with a zero fixed
    // version and without the strings for them.
    ProductFace face = Face();
    face.version = "";
    face.company = "";
    ASSERT_EQ("", ApplyProductFace(face, &image));
    std::vector<Resource> r;
    ASSERT_EQ("", ReadResources(image, &r));
    // The three resources from before, two new icons, their group and the version make seven.
    ASSERT_EQ(7u, r.size());   // named first, then by number: DATA, icons 1-3, dialog, group, version
    EXPECT_EQ(u"DATA", r[0].type.text);
    EXPECT_EQ(u"CONFIG", r[0].name.text);
    EXPECT_EQ(mine[1].data, r[0].data);
    EXPECT_EQ(std::vector<uint8_t>{ 9 }, r[1].data);
    // Number 1 is held by the icon that was there before, so the two new ones get 2 and 3.
    EXPECT_EQ(2u, r[2].name.number);   // the new icons take the free numbers
    EXPECT_EQ(3u, r[3].name.number);
    EXPECT_EQ(102u, r[4].name.number);
    FaceReport report = DescribeFace(image);
    EXPECT_EQ("0.0.0.0", report.fixedVersion);
    EXPECT_EQ(2u, report.strings.size());   // FileDescription and ProductName only
}

TEST(ApplyProductFace, RefusesImagesItCannotRewrite) {
    struct Case { const char *name; size_t at; uint32_t value; int bytes; const char *says; };
    // Each case changes one field of a good image. The first turns ".reloc" into "xreloc"; the
    // second points directory 1 at 0x3000, the address of the section behind .rsrc, which would go
    // stale when that section moves.
    const Case cases[] = {
        { "a section behind .rsrc that is not .reloc", kSections + 80, 'x', 1, "cannot be moved" },
        { "a data directory behind .rsrc",             kOptional + 96 + 1 * 8, 0x3000, 4, "data directory" },
        { "no resource section",                       kOptional + 96 + 2 * 8, 0, 4, "no resource section" },
        { "no PE header",                              0x40, 'X', 1, "not a Windows program" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> image = SmallImage();
        Put(&image, c.at, c.value, c.bytes);
        std::vector<uint8_t> before = image;
        std::string why = ApplyProductFace(Face(), &image);
        EXPECT_NE(std::string::npos, why.find(c.says)) << why;
        // A refusal must leave the caller's image exactly as it was, with no headers half
        // rewritten.
        EXPECT_EQ(before, image);
    }
    // A stand-in for a program is left alone when nothing was asked but the Title.
    std::vector<uint8_t> standIn = { 'M', 'Z', ' ', 'f', 'a', 'k', 'e' };
    ProductFace titleOnly;
    titleOnly.title = "Acme";
    EXPECT_EQ("", ApplyProductFace(titleOnly, &standIn));
    // The full face also asks for an icon and a version, which need a real PE image, so the same
    // bytes are now refused.
    EXPECT_NE("", ApplyProductFace(Face(), &standIn));
}

// Random changes to a faced image and to an icon file: every reader stays
// inside its bytes (ASan) and ends (the tree's budget).
TEST(ProductFaceMutated, ArbitraryImagesAndIconsStayInBounds) {
    // The fixed seed makes every run try the same 6,000 rounds, so a failure can be repeated.
    std::mt19937 random(6);
    std::vector<uint8_t> faced = SmallImage();
    ASSERT_EQ("", ApplyProductFace(Face(3), &faced));
    uint32_t rsrcRaw = 0x400, rsrcSize = Get(faced, kSections + 40 + 8);
    const std::vector<uint8_t> ico = IconFile(3);
    for (int round = 0; round < 6000; round++) {
        std::vector<uint8_t> image = faced;
        int changes = 1 + (int)(random() % 8);
        for (int k = 0; k < changes; k++) {
            // Two changes in three fall in the first 0x300 bytes of .rsrc, or in all of it if it
            // is shorter; the others fall anywhere in the image.
            size_t at = random() % 3 ? rsrcRaw + random() % (rsrcSize < 0x300 ? rsrcSize : 0x300)
                                     : random() % image.size();
            image[at] = (uint8_t)random();
        }
        // One image in eight is cut, perhaps to nothing. This comes after the changes, because
        // random() % image.size() would divide by zero on an empty image.
        if (random() % 8 == 0)
            image.resize(random() % image.size());
        // The results are not checked: the readers may report a problem or succeed, as long as
        // they return and stay within the vector.
        DescribeFace(image);
        IconFileOf(image);
        std::vector<uint8_t> copy = image;
        ApplyProductFace(Face(1), &copy);

        std::vector<uint8_t> icon = ico;
        // About half the changes hit the first 54 bytes, the header and its three 16-byte entries,
        // where counts, sizes and offsets stand. As with the image, cutting waits until the
        // indexing is done.
        for (int k = 0; k < changes; k++)
            icon[random() % (random() % 2 ? 6 + 48 : icon.size())] = (uint8_t)random();
        if (random() % 8 == 0)
            icon.resize(random() % icon.size());
        std::vector<IconImage> images;
        ReadIconFile(icon, &images);
    }
}
