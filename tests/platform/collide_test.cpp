#include <gtest/gtest.h>
#include "platform/graphics.h"
#include "platform/headless.h"
#include "platform/image.h"
#include "test_util.h"

using namespace plat;

namespace {

struct CollideTest : ::testing::Test {
    void SetUp() override { headless::Install(); }

    static TImage Solid(int w, int h, std::uint32_t argb = 0xFFFFFFFFu) {
        return testutil::ImageOf(w, h, std::vector<std::uint32_t>(std::size_t(w) * h, argb));
    }
    static bool Hit(const TImage& a, int x1, int y1, const TImage& b, int x2, int y2, float rot1 = 0, float sx1 = 1,
                    float sy1 = 1, float rot2 = 0, float sx2 = 1, float sy2 = 1) {
        const bool ab = ImagesCollide2(a, x1, y1, 0, rot1, sx1, sy1, b, x2, y2, 0, rot2, sx2, sy2);
        const bool ba = ImagesCollide2(b, x2, y2, 0, rot2, sx2, sy2, a, x1, y1, 0, rot1, sx1, sy1);
        EXPECT_EQ(ab, ba) << "not symmetric";
        return ab;
    }
};

TEST_F(CollideTest, SharedColumnCollidesAdjacentDoesNot) {
    TImage a = Solid(10, 10), b = Solid(10, 10);
    EXPECT_TRUE(Hit(a, 0, 0, b, 9, 0));    // one column in common
    EXPECT_FALSE(Hit(a, 0, 0, b, 10, 0));  // side by side, touching edges
    EXPECT_FALSE(Hit(a, 0, 0, b, 11, 0));  // one pixel gap
    EXPECT_TRUE(Hit(a, 0, 0, b, 9, 9));    // corner pixel
    EXPECT_FALSE(Hit(a, 0, 0, b, 10, 9));
}

TEST_F(CollideTest, HandlesPlaceTheImages) {
    TImage a = Solid(11, 11), b = Solid(11, 11);
    MidHandleImage(a);  // 5.5: covers x-5.5 .. x+5.5
    MidHandleImage(b);
    EXPECT_TRUE(Hit(a, 100, 100, b, 110, 100));
    EXPECT_FALSE(Hit(a, 100, 100, b, 111, 100));
    SetImageHandle(b, 11, 0);  // b now extends left of its position
    EXPECT_TRUE(Hit(a, 100, 100, b, 115, 100));
    EXPECT_FALSE(Hit(a, 100, 100, b, 116, 100));  // half a pixel overlap: no pixel centre in common
}

TEST_F(CollideTest, OnlyPixelsWithAlphaFrom128Count) {
    std::vector<std::uint32_t> px(9, 0x00FFFFFFu);
    px[4] = 0x7FFFFFFFu;  // centre alpha 127
    TImage ring = testutil::ImageOf(3, 3, px);
    TImage dot = Solid(1, 1);
    EXPECT_FALSE(Hit(ring, 0, 0, dot, 1, 1));
    ring->pixmaps[0]->pixels[4] = 0x80000000u;  // alpha 128, colour irrelevant
    EXPECT_TRUE(Hit(ring, 0, 0, dot, 1, 1));
    EXPECT_FALSE(Hit(ring, 0, 0, dot, 0, 1));
}

TEST_F(CollideTest, RotationAndMirrorTurnThePixelsAboutTheHandle) {
    // A bar 1 high, 10 long, handle at its left end.
    TImage bar = Solid(10, 1);
    TImage dot = Solid(1, 1);
    EXPECT_TRUE(Hit(bar, 50, 50, dot, 55, 50));
    EXPECT_FALSE(Hit(bar, 50, 50, dot, 50, 55));
    // +90: the bar points down the screen.
    EXPECT_TRUE(Hit(bar, 50, 50, dot, 49, 55, 90));
    EXPECT_FALSE(Hit(bar, 50, 50, dot, 55, 50, 90));
    EXPECT_FALSE(Hit(bar, 50, 50, dot, 49, 45, 90));
    // -90: up.
    EXPECT_TRUE(Hit(bar, 50, 50, dot, 50, 45, -90));
    // Mirrored: the bar points left.
    EXPECT_TRUE(Hit(bar, 50, 50, dot, 45, 50, 0, -1, 1));
    EXPECT_FALSE(Hit(bar, 50, 50, dot, 55, 50, 0, -1, 1));
    // Scaled by 2: reaches 20 pixels.
    EXPECT_TRUE(Hit(bar, 50, 50, dot, 69, 50, 0, 2, 1));
    EXPECT_FALSE(Hit(bar, 50, 50, dot, 70, 50, 0, 2, 1));
    // 45 degrees: along the diagonal, not on the axis.
    EXPECT_TRUE(Hit(bar, 50, 50, dot, 55, 55, 45));
    EXPECT_FALSE(Hit(bar, 50, 50, dot, 58, 50, 45));
}

TEST_F(CollideTest, LeavesDrawingStateAndHandlesBadInput) {
    SetRotation(12);
    SetScale(3, 4);
    TImage a = Solid(4, 4);
    EXPECT_TRUE(Hit(a, 0, 0, a, 2, 2, 30, 2, 2, 45, 1, 1));
    float sx, sy;
    GetScale(sx, sy);
    EXPECT_EQ(GetRotation(), 12.0f);
    EXPECT_EQ(sx, 3.0f);
    EXPECT_EQ(sy, 4.0f);
    EXPECT_FALSE(ImagesCollide2(nullptr, 0, 0, 0, 0, 1, 1, a, 0, 0, 0, 0, 1, 1));
    EXPECT_FALSE(ImagesCollide2(a, 0, 0, 3, 0, 1, 1, a, 0, 0, 0, 0, 1, 1));
    EXPECT_FALSE(Hit(a, 0, 0, a, 0, 0, 0, 0, 1));  // zero scale: nothing to hit
}

}  // namespace
