/*
 * code_tables.cpp -- build the code tables at run time from the codes'
 * widths, for setup.exe (code_tables.h says when and why).
 *
 * The widths are the only data: a code's value follows from the widths of
 * its table (the complemented canonical code, codes.h), and explode's
 * lookup tables follow from the codes by the same FillDecodeTables that
 * the compiler runs for the native build.
 */
#include "codec/code_tables.h"

/* Every code's width in CodeSet order, two to a byte, the even symbol in
 * the low nibble; written from the code texts of codes.h, and checked
 * against them by the tests. */
static const uint8_t kCodeWidths[CODE_COUNT / 2] = {
    0x23, 0x33, 0x44, 0x54, 0x55, 0x65, 0x66, 0x77,   /* length codes 0..15 */
    0x42, 0x54, 0x55, 0x65, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x77, 0x77, 0x77, 0x77, 0x77,   /* distance codes 0..31 */
    0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88,   /* 32..63 */
    0xCB, 0xCC, 0xCC, 0xCC, 0x8C, 0xC7, 0x7C, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCD, 0xCC, 0xCC,   /* literals 0x00..0x1F */
    0xA4, 0xC8, 0xCA, 0x8A, 0x77, 0x98, 0x67, 0x87, 0x67, 0x77, 0x77, 0x78, 0x87, 0xC8, 0x7B, 0xB9,   /* 0x20..0x3F */
    0x6C, 0x67, 0x56, 0x87, 0x68, 0x9B, 0x76, 0x66, 0xB7, 0x66, 0x76, 0x89, 0x99, 0x8B, 0x9B, 0x8C,   /* 0x40..0x5F */
    0x5C, 0x66, 0x56, 0x66, 0x56, 0x7B, 0x65, 0x55, 0xA6, 0x55, 0x55, 0x78, 0x88, 0xBA, 0xCB, 0xCC,   /* 0x60..0x7F */
    0xDD, 0xDD, 0xDD, 0xDD, 0xDD, 0xDD, 0xDD, 0xDD, 0xDD, 0xDD, 0xDD, 0xDD, 0xDD, 0xDD, 0xDD, 0xDD,   /* 0x80..0x9F */
    0xDD, 0xDD, 0xDD, 0xDD, 0xDD, 0xDD, 0xDD, 0xDD, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC,   /* 0xA0..0xBF */
    0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC,   /* 0xC0..0xDF */
    0xCD, 0xDD, 0xCD, 0xDD, 0xCD, 0xDD, 0xDD, 0xDC, 0xDD, 0xCC, 0xDC, 0xDD, 0xDD, 0xDD, 0xDD, 0xDD,   /* 0xE0..0xFF */
};

#define MAX_CODE_WIDTH 13   /* the longest code (a literal); a nibble holds up to 15 */

/* Where each table ends in CodeSet order. */
static const uint16_t kTableEnd[3] = { DISTANCE_CODES, LITERAL_CODES, CODE_COUNT };

/*
 * The values of one table's codes from their widths: the canonical code
 * counts up from 0, shortest codes first and symbols in order within a
 * width, doubling at each step to the next width; it is read most
 * significant bit first and sent complemented.  The value is a field of
 * the stream (first bit read in bit 0), so the canonical code goes in bit
 * reversed, and complemented.
 */
static void AssignCodeValues(CodeSet *codes, unsigned first, unsigned end)
{
    unsigned canonical = 0;
    for (unsigned width = 1; width <= MAX_CODE_WIDTH; width++, canonical <<= 1) {
        for (unsigned s = first; s < end; s++) {
            if (codes->width[s] != width)
                continue;
            unsigned value = 0;
            for (unsigned bit = 0; bit < width; bit++)
                value |= (~canonical >> (width - 1 - bit) & 1u) << bit;
            codes->value[s] = (uint16_t)value;
            canonical++;
        }
    }
}

void BuildCodeTables(DecodeTables *decode, CodeSet *codes)
{
    for (unsigned s = 0; s < CODE_COUNT; s++)
        codes->width[s] = (uint8_t)(kCodeWidths[s / 2] >> (s % 2 * 4) & 0x0F);
    unsigned first = 0;
    for (unsigned t = 0; t < 3; t++) {
        AssignCodeValues(codes, first, kTableEnd[t]);
        first = kTableEnd[t];
    }
    FillDecodeTables(*decode, *codes);
}

#ifdef CODEC_TABLES_AT_RUN_TIME
DecodeTables BuiltDecodeTables;
CodeSet BuiltCodes;
static int CodeTablesBuilt;   /* set once both tables are complete */

void PrepareCodeTables(void)
{
    if (CodeTablesBuilt)
        return;
    BuildCodeTables(&BuiltDecodeTables, &BuiltCodes);
    CodeTablesBuilt = 1;
}
#endif
