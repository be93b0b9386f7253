// fonts_test.cpp: the rendered character pictures: one per character, grey,
// dark ink inside a white margin; and the text line.
#include "morvane.h"
#include "support/images.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

const std::string kShare = MORVANE_SHARE_DIR;

// Loads the picture of each of the 36 characters and checks its ink and margin, then the
// proportions of the text line.
TEST(Fonts, OnePicturePerCharacterCroppedToItsInk) {
    // Only the Fonts folder is looked for. Once it exists, a missing picture or text line is a
    // failure, not a skip.
    if (!std::filesystem::exists(kShare + "/Fonts")) GTEST_SKIP() << "font not rendered (no FreeType or font file)";
    for (char c : std::string("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ")) {
        SCOPED_TRACE(std::string(1, c));
        mvtest::Image image;
        ASSERT_EQ(MV_LoadImage((kShare + "/Fonts/" + c + ".bmp").c_str(), image.out()), MV_OK);
        ASSERT_EQ(MV_ImageDepth(image.get()), 1);
        const int32_t w = MV_ImageWidth(image.get()), h = MV_ImageHeight(image.get());
        // A margin of 3 pixels on both sides takes up 6, so anything smaller has no room for ink.
        ASSERT_GT(w, 6);
        ASSERT_GT(h, 6);
        const std::vector<uint8_t> grey = mvtest::plane(image.get(), 0);
        // Both start at white and only go down, so darkestBorder ends at 255 only if the whole
        // margin is white.
        int darkest = 255, darkestBorder = 255;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                const int v = grey[static_cast<size_t>(y) * w + x];
                darkest = std::min(darkest, v);
                if (x < 3 || y < 3 || x >= w - 3 || y >= h - 3) darkestBorder = std::min(darkestBorder, v);
            }
        EXPECT_LT(darkest, 64);            // solid ink: strong contrast
        EXPECT_EQ(darkestBorder, 255);     // the margin stays white
    }
    mvtest::Image line;
    ASSERT_EQ(MV_LoadImage((kShare + "/TextLine.bmp").c_str(), line.out()), MV_OK);
    // At a height of 30 the line must be wider than 100 pixels.
    EXPECT_GT(MV_ImageWidth(line.get()), 10 * MV_ImageHeight(line.get()) / 3);
}

}  // namespace
