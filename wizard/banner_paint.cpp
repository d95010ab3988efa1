/*
 * banner_paint.cpp -- the banner's colour channels, gradient rows and font
 * height (banner_paint.h).
 */
#include "wizard/banner_paint.h"

int BackColorChannels(const char *backColor)
{
    switch (backColor[0]) {
    case 'R': return BannerRed;
    case 'G': return BannerGreen;
    case 'B': return BannerBlue;
    case 'Y': return BannerRed | BannerGreen;
    case 'C': return BannerGreen | BannerBlue;
    case 'M': return BannerRed | BannerBlue;
    default:  return 0;
    }
}

int BannerHasNoSize(const char *backColor)
{
    return backColor[0] == 'N';
}

int GradientRowLevel(int y, int height)
{
    if (y < 0 || y >= height)
        return 0;
    long half = height / 2;
    if (half == 0)
        return 255;   /* one row: no upper half to fall from */
    long step = 255L * y / half;   /* y < 2 * half + 1, so step <= 510 */
    return y < half ? (int)(255 - step) : (int)(step - 255);
}

int FitBannerFontHeight(BannerFontFits fits, void *ctx)
{
    for (int height = BANNER_FONT_LARGEST; height > BANNER_FONT_SMALLEST; height -= BANNER_FONT_STEP)
        if (fits(ctx, height))
            return height;
    return BANNER_FONT_SMALLEST;   /* kept whatever the caption measures in it */
}
