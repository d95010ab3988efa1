/*
 * banner_paint.h -- what the BannerWindow paints: which colour channels the
 * "BackColor" text selects, the level of each gradient row, and the fitting
 * of the BannerFont's height to the caption.
 *
 * Portable: the Win32 side (wizard/banner_w32.cpp) creates the brushes and
 * fonts and does the measuring.
 */
#ifndef BANNER_PAINT_H
#define BANNER_PAINT_H

/* Channels of the gradient, as a mask. */
#define BannerRed   1
#define BannerGreen 2
#define BannerBlue  4

#define BANNER_FONT_LARGEST  72   /* the first cell height tried */
#define BANNER_FONT_SMALLEST 26   /* the last one, kept even when the caption is too wide */
#define BANNER_FONT_STEP     2

/*
 * The channels "BackColor" selects by its first character, compared
 * case-sensitively: "R", "G", "B", "Y" (red and green), "C" (green and
 * blue), "M" (red and blue).  Anything else, lower case and a missing key's
 * "<" included, selects none: the banner is black.
 */
int BackColorChannels(const char *backColor);

/* 1 when "BackColor" begins with "N": the banner is created with no size
 * and the wizard is centred on the screen. */
int BannerHasNoSize(const char *backColor);

/*
 * The level (0 to 255) of row y of a client area height pixels high.
 * With half = height / 2: rows above half fall from 255 (255 - 255y/half),
 * rows from half on rise from 0 (255y/half - 255), each division truncated.
 * A client area one pixel high has no upper half, and the formula would
 * divide by zero: its one row is painted at the full level 255, as the top
 * row of every taller area.  Returns 0 for a row outside 0..height-1.
 */
int GradientRowLevel(int y, int height);

/*
 * The BannerFont's cell height: the first of 72, 70, ..., 28 for which
 * fits(ctx, height) returns 1, else 26, which is kept whatever the caption
 * measures in it (so it is not asked about).  fits measures the caption in
 * a font of that height.
 */
typedef int (*BannerFontFits)(void *ctx, int height);
int FitBannerFontHeight(BannerFontFits fits, void *ctx);

#endif
