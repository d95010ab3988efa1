// banner_paint_test.cpp -- the banner's channels, gradient rows and font height.
#include <gtest/gtest.h>

#include <vector>

#include "wizard/banner_paint.h"

TEST(BackColorChannels, FirstCharacterCountsCaseSensitively) {
    struct Case { const char *text; int channels; };
    const Case cases[] = {
        { "Red", BannerRed }, { "G", BannerGreen }, { "Blue", BannerBlue },
        { "Yellow", BannerRed | BannerGreen }, { "Cyan", BannerGreen | BannerBlue },
        { "M", BannerRed | BannerBlue },
        { "red", 0 }, { "", 0 }, { "<BackColor>", 0 }, { "N", 0 }, { "White", 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.channels, BackColorChannels(c.text));
    }
    EXPECT_EQ(1, BannerHasNoSize("None"));
    EXPECT_EQ(0, BannerHasNoSize("none"));
    EXPECT_EQ(0, BannerHasNoSize("<BackColor>"));
}

TEST(GradientRowLevel, FallsToTheMiddleAndRisesAgain) {
    // A screen 768 pixels high: rows 0..383 run 255 down to 1, 384..767 run 0 up to 254.
    EXPECT_EQ(255, GradientRowLevel(0, 768));
    EXPECT_EQ(1, GradientRowLevel(383, 768));
    EXPECT_EQ(0, GradientRowLevel(384, 768));
    EXPECT_EQ(254, GradientRowLevel(767, 768));
    EXPECT_EQ(255 - 255 * 100 / 384, GradientRowLevel(100, 768));
    EXPECT_EQ(255 * 500 / 384 - 255, GradientRowLevel(500, 768));
    // An odd height ends at full level again; an even one just below it.
    EXPECT_EQ(255, GradientRowLevel(6, 7));
    EXPECT_EQ(0, GradientRowLevel(3, 7));
    EXPECT_EQ(255 - (255 + 2) / 3, GradientRowLevel(5, 6));   // 255 - ceil(255 / half)
}

TEST(GradientRowLevel, EveryRowOfEveryHeightIsALevel) {
    for (int height = 1; height <= 1200; height++)
        for (int y = 0; y < height; y++) {
            int level = GradientRowLevel(y, height);
            ASSERT_GE(level, 0) << height << " " << y;
            ASSERT_LE(level, 255) << height << " " << y;
            if (y == height / 2 && height > 1) {
                ASSERT_EQ(0, level) << "middle row of " << height;
            }
        }
}

TEST(GradientRowLevel, OnePixelHighIsOneFullRowWithoutDividingByZero) {
    EXPECT_EQ(255, GradientRowLevel(0, 1));
    EXPECT_EQ(0, GradientRowLevel(0, 0));    // no rows at all
    EXPECT_EQ(0, GradientRowLevel(-1, 10));  // outside the area
    EXPECT_EQ(0, GradientRowLevel(10, 10));
}

// A caption that fits from a given height down, recording what was asked.
struct Fitter { int fitsFrom; std::vector<int> asked; };

static int FitsBelow(void *ctx, int height)
{
    Fitter *f = static_cast<Fitter *>(ctx);
    f->asked.push_back(height);
    return height <= f->fitsFrom;
}

TEST(FitBannerFontHeight, TakesTheLargestEvenHeightThatFits) {
    Fitter wide{ 50, {} };
    EXPECT_EQ(50, FitBannerFontHeight(FitsBelow, &wide));
    EXPECT_EQ((std::vector<int>{ 72, 70, 68, 66, 64, 62, 60, 58, 56, 54, 52, 50 }), wide.asked);
    Fitter small{ 100, {} };
    EXPECT_EQ(72, FitBannerFontHeight(FitsBelow, &small));
    EXPECT_EQ(1u, small.asked.size());
    Fitter odd{ 51, {} };
    EXPECT_EQ(50, FitBannerFontHeight(FitsBelow, &odd));
}

TEST(FitBannerFontHeight, TooWideEvenAt28KeepsHeight26) {
    Fitter never{ 0, {} };
    EXPECT_EQ(26, FitBannerFontHeight(FitsBelow, &never));
    ASSERT_FALSE(never.asked.empty());
    EXPECT_EQ(28, never.asked.back());   // 24 is never tried
}
