/*
 * codes.h -- the fixed code tables of the imploded stream, and the lookup
 * tables that the encoders and the decoder derive from them (at compile
 * time; setup.exe builds its own at run time, code_tables.h).
 *
 * Format notes.  Bits are taken from each byte starting with its least
 * significant bit.  A code below is written as its bits in the order they are
 * read, so its value as a field of the bit stream has the first character as
 * bit 0.  Plain fields (a binary literal, extra length bits, low distance
 * bits) are numbers whose first bit read is their least significant bit.
 *
 * Token: one flag bit.  0: a literal (binary mode: 8 plain bits; ASCII mode: a
 * literal code).  1: a copy: a length code and its extra bits (length = the
 * code's base + the extra bits), then a distance code d (0..63) and the low
 * distance bits (2 for length 2, the dictionary bits otherwise); the distance
 * is (d << low bits) + low + 1.  Length 519 is the end code.
 *
 * All three tables are complete prefix codes, so every bit sequence decodes
 * to something; only distances, lengths and running out of input can be bad.
 * The values come from the published description of the PKWARE Data
 * Compression Library's format; the tests check them against independent
 * implementations.
 *
 * The code values follow from the code lengths: each table is the canonical
 * code of its lengths (codes taken shortest first, symbols in order within a
 * width, each the previous one plus one, first bit read most significant)
 * with every bit complemented.  setup.exe builds its tables from the lengths
 * alone at run time (code_tables.h); the tests check the rule against the
 * texts below.
 *
 * Everything here is read-only data or a constexpr builder; it holds no
 * state.
 */
#ifndef CODES_H
#define CODES_H

#include <stddef.h>
#include <stdint.h>

#define PK_MIN_LENGTH   2
#define PK_MAX_LENGTH   518      /* longest copy */
#define PK_END_LENGTH   519      /* the length that ends the stream */
#define PK_MAX_DICT     4096     /* largest dictionary */
#define PK_SHORT_REACH  256      /* a copy of length 2 reaches back at most this far */

/* Table 1: length codes 0..15, the first copy length of each and the number
 * of extra bits (inline: a program holds one copy of each, however many of
 * its files use them). */
static constexpr const char *kLengthCodeText[16] = {
    "101", "11", "100", "011", "0101", "0100", "0011", "00101",
    "00100", "00011", "00010", "000011", "000010", "000001", "0000001", "0000000",
};
inline constexpr uint16_t kLengthBase[16] = { 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 16, 24, 40, 72, 136, 264 };
inline constexpr uint8_t kLengthExtra[16] = { 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8 };

/* Table 2: distance codes for the high part d = 0..63 of a distance. */
static constexpr const char *kDistanceCodeText[64] = {
    "11", "1011", "1010", "10011", "10010", "10001", "10000", "011111",
    "011110", "011101", "011100", "011011", "011010", "011001", "011000", "010111",
    "010110", "010101", "010100", "010011", "010010", "010001", "0100001", "0100000",
    "0011111", "0011110", "0011101", "0011100", "0011011", "0011010", "0011001", "0011000",
    "0010111", "0010110", "0010101", "0010100", "0010011", "0010010", "0010001", "0010000",
    "0001111", "0001110", "0001101", "0001100", "0001011", "0001010", "0001001", "0001000",
    "00001111", "00001110", "00001101", "00001100", "00001011", "00001010", "00001001", "00001000",
    "00000111", "00000110", "00000101", "00000100", "00000011", "00000010", "00000001", "00000000",
};

/* Table 3: literal codes of ASCII mode, for the bytes 0x00..0xFF. */
static constexpr const char *kLiteralCodeText[256] = {
    "00001001001",    "000001111111",    "000001111110",    "000001111101",
    "000001111100",    "000001111011",    "000001111010",    "000001111001",
    "000001111000",    "00011101",    "0100011",    "000001110111",
    "000001110110",    "0100010",    "000001110101",    "000001110100",
    "000001110011",    "000001110010",    "000001110001",    "000001110000",
    "000001101111",    "000001101110",    "000001101101",    "000001101100",
    "000001101011",    "000001101010",    "0000001001001",    "000001101001",
    "000001101000",    "000001100111",    "000001100110",    "000001100101",
    "1111",    "0000101001",    "00011100",    "000001100100",
    "0000101000",    "000001100011",    "0000100111",    "00011011",
    "0100001",    "0100000",    "00011010",    "000011011",
    "0011111",    "100101",    "0011110",    "00011001",
    "0011101",    "100100",    "0011100",    "0011011",
    "0011010",    "0011001",    "00011000",    "0011000",
    "0010111",    "00010111",    "00010110",    "000001100010",
    "00001001000",    "0010110",    "000011010",    "00001000111",
    "000001100001",    "100011",    "0010101",    "100010",
    "100001",    "11101",    "0010100",    "00010101",
    "00010100",    "100000",    "00001000110",    "000011001",
    "011111",    "0010011",    "011110",    "011101",
    "0010010",    "00001000101",    "011100",    "011011",
    "011010",    "0010001",    "000011000",    "00010011",
    "000010111",    "000010110",    "00001000100",    "00010010",
    "00001000011",    "000010101",    "000001100000",    "00010001",
    "000001011111",    "11100",    "011001",    "011000",
    "010111",    "11011",    "010110",    "010101",
    "010100",    "11010",    "00001000010",    "0010000",
    "11001",    "010011",    "11000",    "10111",
    "010010",    "0000100110",    "10110",    "10101",
    "10100",    "10011",    "00010000",    "0001111",
    "00001111",    "00001110",    "0000100101",    "00001000001",
    "00001000000",    "000001011110",    "000001011101",    "000001011100",
    "0000001001000",    "0000001000111",    "0000001000110",    "0000001000101",
    "0000001000100",    "0000001000011",    "0000001000010",    "0000001000001",
    "0000001000000",    "0000000111111",    "0000000111110",    "0000000111101",
    "0000000111100",    "0000000111011",    "0000000111010",    "0000000111001",
    "0000000111000",    "0000000110111",    "0000000110110",    "0000000110101",
    "0000000110100",    "0000000110011",    "0000000110010",    "0000000110001",
    "0000000110000",    "0000000101111",    "0000000101110",    "0000000101101",
    "0000000101100",    "0000000101011",    "0000000101010",    "0000000101001",
    "0000000101000",    "0000000100111",    "0000000100110",    "0000000100101",
    "0000000100100",    "0000000100011",    "0000000100010",    "0000000100001",
    "0000000100000",    "0000000011111",    "0000000011110",    "0000000011101",
    "0000000011100",    "0000000011011",    "0000000011010",    "0000000011001",
    "000001011011",    "000001011010",    "000001011001",    "000001011000",
    "000001010111",    "000001010110",    "000001010101",    "000001010100",
    "000001010011",    "000001010010",    "000001010001",    "000001010000",
    "000001001111",    "000001001110",    "000001001101",    "000001001100",
    "000001001011",    "000001001010",    "000001001001",    "000001001000",
    "000001000111",    "000001000110",    "000001000101",    "000001000100",
    "000001000011",    "000001000010",    "000001000001",    "000001000000",
    "000000111111",    "000000111110",    "000000111101",    "000000111100",
    "000000111011",    "000000111010",    "000000111001",    "000000111000",
    "000000110111",    "000000110110",    "000000110101",    "000000110100",
    "000000110011",    "000000110010",    "000000110001",    "000000110000",
    "000000101111",    "000000101110",    "000000101101",    "000000101100",
    "0000000011000",    "000000101011",    "0000000010111",    "0000000010110",
    "0000000010101",    "000000101010",    "0000000010100",    "0000000010011",
    "0000000010010",    "000000101001",    "0000000010001",    "0000000010000",
    "0000000001111",    "0000000001110",    "000000101000",    "0000000001101",
    "0000000001100",    "0000000001011",    "000000100111",    "000000100110",
    "000000100101",    "0000000001010",    "0000000001001",    "0000000001000",
    "0000000000111",    "0000000000110",    "0000000000101",    "0000000000100",
    "0000000000011",    "0000000000010",    "0000000000001",    "0000000000000",
};

/* The value of a code as a bit field (first character read = bit 0). */
constexpr unsigned CodeValue(const char *text)
{
    unsigned v = 0;
    for (unsigned i = 0; text[i]; i++)
        if (text[i] == '1')
            v |= 1u << i;
    return v;
}

constexpr unsigned CodeLength(const char *text)
{
    unsigned n = 0;
    while (text[n])
        n++;
    return n;
}

/* ---- every code by symbol ----
 *
 * The three tables one after another, each code as its value (a field of the
 * bit stream: first bit read in bit 0) and its width.  implode codes from
 * one of these; explode's DecodeTables are built from one (FillDecodeTables).
 */
#define LENGTH_CODES    0       /* the index of length code 0 */
#define DISTANCE_CODES  16      /* of distance code 0 */
#define LITERAL_CODES   80      /* of the literal code of byte 0 */
#define CODE_COUNT      336

struct CodeSet {
    uint16_t value[CODE_COUNT];
    uint8_t width[CODE_COUNT];
};

constexpr CodeSet CodeSetFromTexts()
{
    CodeSet c{};
    for (unsigned code = 0; code < 16; code++) {
        c.value[LENGTH_CODES + code] = (uint16_t)CodeValue(kLengthCodeText[code]);
        c.width[LENGTH_CODES + code] = (uint8_t)CodeLength(kLengthCodeText[code]);
    }
    for (unsigned d = 0; d < 64; d++) {
        c.value[DISTANCE_CODES + d] = (uint16_t)CodeValue(kDistanceCodeText[d]);
        c.width[DISTANCE_CODES + d] = (uint8_t)CodeLength(kDistanceCodeText[d]);
    }
    for (unsigned b = 0; b < 256; b++) {
        c.value[LITERAL_CODES + b] = (uint16_t)CodeValue(kLiteralCodeText[b]);
        c.width[LITERAL_CODES + b] = (uint8_t)CodeLength(kLiteralCodeText[b]);
    }
    return c;
}

/* ---- encoder side: a field and width for each of the 518 lengths ----
 * (the packaging tool's optimal parse and the tests' stream builder) */

struct EncodeTables {
    uint32_t lengthValue[PK_END_LENGTH + 1];  /* length code and its extra bits, as one field */
    uint8_t lengthBits[PK_END_LENGTH + 1];    /* its width */
    uint16_t distanceValue[64];
    uint8_t distanceBits[64];
    uint16_t literalValue[256];               /* ASCII mode literal codes */
    uint8_t literalBits[256];
};

constexpr EncodeTables BuildEncodeTables()
{
    EncodeTables t{};
    for (unsigned code = 0; code < 16; code++) {
        unsigned last = code == 15 ? PK_END_LENGTH : kLengthBase[code + 1] - 1u;
        for (unsigned len = kLengthBase[code]; len <= last; len++) {
            unsigned width = CodeLength(kLengthCodeText[code]);
            t.lengthValue[len] = CodeValue(kLengthCodeText[code]) | ((len - kLengthBase[code]) << width);
            t.lengthBits[len] = (uint8_t)(width + kLengthExtra[code]);
        }
    }
    for (unsigned d = 0; d < 64; d++) {
        t.distanceValue[d] = (uint16_t)CodeValue(kDistanceCodeText[d]);
        t.distanceBits[d] = (uint8_t)CodeLength(kDistanceCodeText[d]);
    }
    for (unsigned b = 0; b < 256; b++) {
        t.literalValue[b] = (uint16_t)CodeValue(kLiteralCodeText[b]);
        t.literalBits[b] = (uint8_t)CodeLength(kLiteralCodeText[b]);
    }
    return t;
}

/* ---- decoder side ----
 *
 * Length: indexed by the next 7 bits (the longest length code); an entry is
 * code width | extra bits << 8 | base << 16.
 * Distance: indexed by the next 8 bits; an entry is d | code width << 8.
 * Literal (ASCII mode): two levels.  The first 256 entries are indexed by the
 * next 8 bits.  An entry without LIT_LINK is byte | code width << 8.  An entry
 * with LIT_LINK is offset | sub-index width << 8: the code is longer than 8
 * bits and the entry at 256 + offset + (the following bits) holds
 * byte | full code width << 8.
 */
#define LIT_LINK      0x8000u
#define LIT_SUB_SIZE  202       /* entries of the second level, counted from the codes */

struct DecodeTables {
    uint32_t length[128];
    uint16_t distance[256];
    uint16_t literal[256 + LIT_SUB_SIZE];
};

/* Set every entry of a table of 1 << bits entries that is indexed by the
 * code value (width bits) followed by any other bits.  Out of line: in
 * setup.exe, which runs the builder once, one copy is the smaller code. */
template <typename Entry>
constexpr __attribute__((noinline)) void SpreadEntry(Entry *table, unsigned bits, unsigned value, unsigned width, unsigned entry)
{
    for (unsigned rest = 0; rest < (1u << bits >> width); rest++)
        table[value | rest << width] = (Entry)entry;
}

/* Fill t from the codes c.  Every entry of t is written, and only once
 * with its final value (the codes are complete), so t need not be cleared
 * first.  Also called at run time by setup.exe's builder (code_tables.cpp). */
constexpr void FillDecodeTables(DecodeTables &t, const CodeSet &c)
{
    for (unsigned code = 0; code < 16; code++)
        SpreadEntry(t.length, 7, c.value[LENGTH_CODES + code], c.width[LENGTH_CODES + code],
                    c.width[LENGTH_CODES + code] | (unsigned)kLengthExtra[code] << 8 | (unsigned)kLengthBase[code] << 16);
    for (unsigned d = 0; d < 64; d++)
        SpreadEntry(t.distance, 8, c.value[DISTANCE_CODES + d], c.width[DISTANCE_CODES + d],
                    d | (unsigned)c.width[DISTANCE_CODES + d] << 8);
    /* First level: short codes, and the widest tail behind each 8-bit prefix. */
    uint8_t tail[256] = {};
    for (unsigned b = 0; b < 256; b++) {
        unsigned width = c.width[LITERAL_CODES + b];
        unsigned value = c.value[LITERAL_CODES + b];
        if (width <= 8)
            SpreadEntry(t.literal, 8, value, width, b | width << 8);
        else if (width - 8 > tail[value & 0xFF])
            tail[value & 0xFF] = (uint8_t)(width - 8);
    }
    unsigned next = 0;
    for (unsigned prefix = 0; prefix < 256; prefix++) {
        if (tail[prefix]) {
            t.literal[prefix] = (uint16_t)(LIT_LINK | next | tail[prefix] << 8);
            next += 1u << tail[prefix];
        }
    }
    /* Second level: the code's bits after the first 8, then any others. */
    for (unsigned b = 0; b < 256; b++) {
        unsigned width = c.width[LITERAL_CODES + b];
        unsigned value = c.value[LITERAL_CODES + b];
        if (width > 8) {
            unsigned link = t.literal[value & 0xFF];
            SpreadEntry(t.literal + 256 + (link & 0xFF), (link >> 8) & 0x0F, value >> 8, width - 8, b | width << 8);
        }
    }
}

constexpr DecodeTables BuildDecodeTables()
{
    DecodeTables t{};
    FillDecodeTables(t, CodeSetFromTexts());
    return t;
}

#endif
