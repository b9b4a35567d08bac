// What the SDL backend puts on screen for each kind of draw.
#include <cmath>
#include <ostream>
#include <string>
#include <vector>
#include "sdl_fixture.h"

namespace sdltest {
namespace {

// Screen pixel coordinates, used to name where an image pixel is expected to land.
struct At {
    int x, y;
};

// 3 x 2 image with a different colour in every pixel, so any turn or mirror shows.
plat::TImage SixColours(int flags) {
    return MakeImage(3, 2, {kRed, kGreen, kBlue, kYellow, kCyan, kMagenta}, flags);
}

// One transform scenario: the image is drawn at (20,20) with this rotation in degrees, scale and
// handle. For example, at_own_handle sets the handle to (1,1), so image pixel (0,0) lands at
// (20-1, 20-1) = (19,19).
struct TransformCase {
    const char* name;
    float rotation, sx, sy;
    float handle_x, handle_y;
    At red, blue, yellow;  // a screen pixel covered by image pixel (0,0), (2,0), (0,1)
    int area;              // pixels covered
    int flags = 0;         // image flags: filtering must not smear an unscaled draw
};
// Makes gtest print only the case name when a parameter is shown, rather than the struct's raw
// bytes.
void PrintTo(const TransformCase& c, std::ostream* os) { *os << c.name; }

class SdlTransform : public SdlTest, public ::testing::WithParamInterface<TransformCase> {};

TEST_P(SdlTransform, ImagePixelsLandWhereTheTransformPutsThem) {
    const TransformCase& c = GetParam();
    plat::TImage img = SixColours(c.flags);
    // The handle is set on the image, so the draw subtracts it before rotating and scaling.
    plat::SetImageHandle(img, c.handle_x, c.handle_y);
    plat::SetRotation(c.rotation);
    plat::SetScale(c.sx, c.sy);
    plat::DrawImage(img, 20, 20);
    Grab();
    EXPECT_EQ(Px(c.red.x, c.red.y), kRed);
    EXPECT_EQ(Px(c.blue.x, c.blue.y), kBlue);
    EXPECT_EQ(Px(c.yellow.x, c.yellow.y), kYellow);
    // Every drawn pixel differs from the black clear colour, so this counts the covered area. The
    // 3 x 2 image gives 6 unscaled, or 6 * 2 * 2 = 24 at scale 2.
    EXPECT_EQ(CountNot(kBlack), c.area);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SdlTransform,
    ::testing::Values(
        TransformCase{"at_handle_origin", 0, 1, 1, 0, 0, {20, 20}, {22, 20}, {20, 21}, 6},
        TransformCase{"at_own_handle", 0, 1, 1, 1, 1, {19, 19}, {21, 19}, {19, 20}, 6},
        // Clockwise on screen: the image's x axis points down.
        TransformCase{"turned_90", 90, 1, 1, 0, 0, {19, 20}, {19, 22}, {18, 20}, 6},
        TransformCase{"turned_180", 180, 1, 1, 0, 0, {19, 19}, {17, 19}, {19, 18}, 6},
        TransformCase{"turned_minus_90", -90, 1, 1, 0, 0, {20, 19}, {20, 17}, {21, 19}, 6},
        TransformCase{"mirrored_x", 0, -1, 1, 0, 0, {19, 20}, {17, 20}, {19, 21}, 6},
        TransformCase{"mirrored_y", 0, 1, -1, 0, 0, {20, 19}, {22, 19}, {20, 18}, 6},
        // Scale first, then the turn.
        TransformCase{"mirrored_then_turned", 90, -1, 1, 0, 0, {19, 19}, {19, 17}, {18, 19}, 6},
        TransformCase{"scaled_2", 0, 2, 2, 0, 0, {21, 21}, {24, 20}, {20, 22}, 24},
        TransformCase{"scaled_about_handle", 0, 2, 2, 1, 1, {18, 18}, {22, 18}, {18, 20}, 24},
        TransformCase{"filtered_turned_90", 90, 1, 1, 0, 0, {19, 20}, {19, 22}, {18, 20}, 6,
                      plat::DEFAULT_IMAGE_FLAGS},
        TransformCase{"filtered_mirrored_x", 0, -1, 1, 0, 0, {19, 20}, {17, 20}, {19, 21}, 6,
                      plat::DEFAULT_IMAGE_FLAGS}),
    [](const auto& info) { return std::string(info.param.name); });

// One blend scenario: fill the screen with background, then draw with colour (r,g,b) and the
// alpha. The pixel at (10,20) must match expected on each channel within tolerance.
struct BlendCase {
    std::string name;
    int blend;
    std::uint32_t background;
    int r, g, b;
    float alpha;
    std::uint32_t expected;
    int tolerance;
    bool image = false;     // a white image tinted instead of a rectangle
    float rotation = 0.0f;  // 45: drawn as triangles even on the software renderer
};
void PrintTo(const BlendCase& c, std::ostream* os) { *os << c.name; }

// Expands the five base cases into 5 x 2 x 2 = 20 cases. Each is drawn as a rectangle or a tinted
// image, and upright or turned 45. A name gets suffixes such as "light_adds_image_turned", so
// every instance has a distinct test name.
std::vector<BlendCase> BlendCases() {
    const BlendCase base[] = {
        // alpha 0.255 -> 65 of 255: white * (1 - 65/255) = 190.
        {"alpha_black_over_white", plat::ALPHABLEND, kWhite, 0, 0, 0, 0.255f, 0xBEBEBE, 1},
        {"alpha_one_is_opaque", plat::ALPHABLEND, kWhite, 10, 20, 30, 1.0f, 0x0A141E, 0},
        {"solid_ignores_alpha", plat::SOLIDBLEND, kWhite, 10, 20, 30, 0.5f, 0x0A141E, 0},
        {"light_adds", plat::LIGHTBLEND, 0x646464, 50, 60, 70, 1.0f, 0x96A0AA, 1},
        {"shade_multiplies", plat::SHADEBLEND, 0xC86432, 128, 255, 0, 1.0f, 0x646400, 1},
    };
    std::vector<BlendCase> all;
    for (const BlendCase& c : base) {
        for (bool image : {false, true}) {
            for (float rotation : {0.0f, 45.0f}) {
                BlendCase v = c;
                v.image = image;
                v.rotation = rotation;
                v.name += image ? "_image" : "_rect";
                v.name += rotation == 0.0f ? "" : "_turned";
                all.push_back(v);
            }
        }
    }
    return all;
}

class SdlBlend : public SdlTest, public ::testing::WithParamInterface<BlendCase> {};

TEST_P(SdlBlend, DrawMixesWithTheBackground) {
    const BlendCase& c = GetParam();
    // Splits 0xRRGGBB into its channels. For example, 0xC86432 becomes 200, 100, 50.
    plat::SetClsColor((c.background >> 16) & 0xFF, (c.background >> 8) & 0xFF, c.background & 0xFF);
    plat::Cls();
    plat::SetBlend(c.blend);
    plat::SetColor(c.r, c.g, c.b);
    plat::SetAlpha(c.alpha);
    plat::SetRotation(c.rotation);
    if (c.image) {
        // A 20 x 20 image with every pixel opaque white. Tinting it with SetColor should then give
        // the same result as the plain rectangle.
        plat::TImage white = plat::CreateImage(20, 20, 1, 0);
        plat::ClearPixels(plat::LockImage(white), 0xFFFFFFFFu);
        plat::UnlockImage(white);
        plat::DrawImage(white, 10, 10);
    } else {
        plat::DrawRect(10, 10, 20, 20);
    }
    Grab();
    // (10, 20) lies well inside both the upright and the turned square.
    for (int shift : {16, 8, 0}) {
        // Compares red, green and blue separately, so a failure names the channel at fault.
        EXPECT_NEAR(Channel(10, 20, shift), static_cast<int>((c.expected >> shift) & 0xFF), c.tolerance)
            << "channel at bit " << shift;
    }
    // (40,40) lies outside the square in both poses, so the background must be untouched there.
    EXPECT_EQ(Px(40, 40), c.background);
}

INSTANTIATE_TEST_SUITE_P(Cases, SdlBlend, ::testing::ValuesIn(BlendCases()),
                         [](const auto& info) { return info.param.name; });

TEST_F(SdlTest, TintedImageAtLowAlphaDarkensWhiteToAbout190) {
    plat::SetClsColor(255, 255, 255);
    plat::Cls();
    // The same low-alpha darkening as in the blend cases, but on an image built through MakeImage,
    // which writes pixels row by row.
    plat::TImage img = MakeImage(2, 2, {kWhite, kWhite, kWhite, kWhite});
    plat::SetBlend(plat::ALPHABLEND);
    plat::SetColor(0, 0, 0);
    plat::SetAlpha(0.255f);
    plat::DrawImage(img, 5, 5);
    Grab();
    EXPECT_NEAR(Channel(5, 5, 16), 190, 1);
    EXPECT_NEAR(Channel(6, 6, 0), 190, 1);
    // The 2 x 2 image covers x 5..6, so x 7 is the first column past it and must stay white.
    EXPECT_EQ(Px(7, 5), kWhite);
}

TEST_F(SdlTest, MaskedPixelsStayTransparentEvenInSolidMode) {
    plat::SetClsColor(0, 0, 255);
    plat::Cls();
    // A masked image whose second pixel has alpha 0. That pixel must not cover the blue
    // background, whatever the blend.
    plat::TImage img = plat::CreateImage(2, 1, 1, plat::MASKEDIMAGE);
    plat::TPixmap pm = plat::LockImage(img);
    plat::WritePixel(pm, 0, 0, 0xFFFF0000u);
    plat::WritePixel(pm, 1, 0, 0x00000000u);
    plat::UnlockImage(img);
    // Each pass draws over the previous one without a Cls. That works only because the red pixel
    // and the transparent pixel land in the same places every time.
    for (int blend : {plat::SOLIDBLEND, plat::MASKBLEND, plat::ALPHABLEND}) {
        plat::SetBlend(blend);
        plat::DrawImage(img, 4, 4);
        Grab();
        EXPECT_EQ(Px(4, 4), kRed) << "blend " << blend;
        EXPECT_EQ(Px(5, 4), kBlue) << "blend " << blend;
    }
}

TEST_F(SdlTest, RectPutsTheSetHandleAtItsPosition) {
    plat::SetHandle(5, 3);
    plat::SetColor(0, 255, 0);
    plat::DrawRect(20, 20, 10, 4);  // covers x 15..24, y 17..20
    Grab();
    EXPECT_EQ(Px(15, 17), kGreen);
    EXPECT_EQ(Px(24, 20), kGreen);
    EXPECT_EQ(Px(14, 17), kBlack);
    EXPECT_EQ(Px(25, 20), kBlack);
    EXPECT_EQ(Px(15, 16), kBlack);
    EXPECT_EQ(Px(24, 21), kBlack);
    // A 10 x 4 rectangle covers 40 pixels; any extra pixel would mean the edges spread.
    EXPECT_EQ(CountNot(kBlack), 40);
}

TEST_F(SdlTest, ImageRectStretchesToTheWholeWindow) {
    plat::TImage img = MakeImage(2, 2, {kRed, kGreen, kBlue, kYellow});
    // Stretches the 2 x 2 image to 64 x 48, so each source pixel should fill one 32 x 24 quadrant.
    plat::DrawImageRect(img, 0, 0, kW, kH);
    Grab();
    const int mx = kW / 2, my = kH / 2;
    const struct {
        At at;
        std::uint32_t rgb;
    } expect[] = {
        {{0, 0}, kRed},           {{mx - 1, my - 1}, kRed},     {{mx, 0}, kGreen},
        {{kW - 1, my - 1}, kGreen}, {{0, my}, kBlue},           {{mx - 1, kH - 1}, kBlue},
        {{mx, my}, kYellow},      {{kW - 1, kH - 1}, kYellow},
    };
    for (const auto& e : expect) EXPECT_EQ(Px(e.at.x, e.at.y), e.rgb) << e.at.x << "," << e.at.y;
    EXPECT_EQ(CountNot(kBlack), kW * kH);
}

TEST_F(SdlTest, PartlyVisibleDrawShowsItsVisiblePart) {
    plat::TImage img = MakeImage(3, 2, {kRed, kRed, kGreen, kRed, kRed, kGreen});
    // Columns -2 and -1 fall off the left edge, and the second row is at y = kH, below the window.
    // Only the green third column of the first row remains, which is one pixel at (0, kH-1).
    plat::DrawImage(img, -2, kH - 1);
    Grab();
    EXPECT_EQ(Px(0, kH - 1), kGreen);
    EXPECT_EQ(CountNot(kBlack), 1);
}

TEST_F(SdlTest, DrawsFarOutsideOrDegenerateLeaveTheScreenAlone) {
    plat::TImage img = MakeImage(2, 2, {kRed, kRed, kRed, kRed});
    const float far = 1e9f;
    // Besides points far off screen, this includes spots just past an edge: (kW,0) and (0,kH)
    // start one pixel outside, and a 2 x 2 draw at (-2,-2) ends at -1.
    const float spots[][2] = {{-far, 10}, {far, 10}, {10, -far}, {10, far}, {kW, 0}, {0, kH}, {-2, -2}};
    for (const auto& s : spots) {
        plat::DrawImage(img, s[0], s[1]);
        plat::DrawRect(s[0], s[1], 2, 2);
    }
    const float tw = static_cast<float>(plat::TextWidth("X")), th = static_cast<float>(plat::TextHeight("X"));
    // Text placed at -tw or -th ends exactly at the left or top edge, so it must leave no pixel
    // behind.
    const float text_spots[][2] = {{-far, 10}, {far, 10}, {10, -far}, {10, far}, {kW, 0}, {0, kH}, {-tw, 0}, {0, -th}};
    for (const auto& s : text_spots) plat::DrawText("X", s[0], s[1]);
    // A NaN scale and a zero scale both leave nothing to draw, and the screen must stay black.
    plat::SetScale(std::nanf(""), 1);
    plat::DrawImage(img, 10, 10);
    plat::SetScale(0, 0);
    plat::DrawImage(img, 10, 10);
    Grab();
    EXPECT_EQ(CountNot(kBlack), 0);
}

// Text is drawn at (x,y) with the handle subtracted. For example, with_handle puts the box's
// top-left corner at (10-6, 20-9) = (4,11).
struct TextCase {
    const char* name;
    float x, y;
    float handle_x, handle_y;
};

class SdlText : public SdlTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(SdlText, GlyphsLandInsideTheBoxTextWidthAndTextHeightGive) {
    const TextCase& c = GetParam();
    const std::string text = "Hallo 42!";
    plat::SetHandle(c.handle_x, c.handle_y);
    plat::DrawText(text, c.x, c.y);
    Grab();
    const int left = static_cast<int>(c.x - c.handle_x), top = static_cast<int>(c.y - c.handle_y);
    const int w = plat::TextWidth(text), h = plat::TextHeight(text);
    ASSERT_GT(w, 0);
    ASSERT_GT(h, 0);
    int inside = 0, outside = 0;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            if (Px(x, y) == kBlack) continue;
            // The box is half-open: x runs from left up to left+w, exclusive, and the same holds
            // for y.
            const bool in = x >= left && x < left + w && y >= top && y < top + h;
            (in ? inside : outside)++;
        }
    }
    EXPECT_GT(inside, 0);
    // Any lit pixel outside the measured box means TextWidth or TextHeight is too small for the
    // drawn glyphs.
    EXPECT_EQ(outside, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, SdlText,
                         ::testing::Values(TextCase{"top_left", 2, 3, 0, 0},
                                           TextCase{"with_handle", 10, 20, 6, 9}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SdlTest, TextTakesTheColourAndAlpha) {
    plat::SetBlend(plat::ALPHABLEND);
    plat::SetColor(255, 255, 0);
    plat::DrawText("MMMM", 0, 0);
    Grab();
    int yellow = 0, other = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const std::uint32_t p = Px(x, y);
            if (p == kBlack) continue;
            // Edges of glyphs may be partly covered: no blue, red equals green.
            ((p & 0xFF) == 0 && (p >> 16) == ((p >> 8) & 0xFF) ? yellow : other)++;
        }
    EXPECT_GT(yellow, 0);
    EXPECT_EQ(other, 0);
}

TEST_F(SdlTest, ClsFillsTheWindowWithTheClearColour) {
    plat::TImage img = MakeImage(1, 1, {kRed});
    plat::DrawImage(img, 3, 3);
    plat::SetClsColor(12, 34, 56);
    plat::Cls();
    Grab();
    // The red pixel drawn first must also be gone, so every pixel must equal 0x0C2238 (12, 34,
    // 56).
    EXPECT_EQ(CountNot(0x0C2238), 0);
}

// Pixels written under a lock show at the next draw after the unlock, also
// when the image was drawn while locked, before the writes.
TEST_F(SdlTest, WrittenPixmapShowsAtTheNextDrawAfterUnlock) {
    // false: the image is first shown and checked red, then locked and rewritten. true: it is
    // drawn while locked, before the writes.
    for (bool drawWhileLocked : {false, true}) {
        SCOPED_TRACE(drawWhileLocked ? "drawn while locked" : "drawn before the lock");
        plat::Cls();
        plat::TImage img = MakeImage(2, 2, {kRed, kRed, kRed, kRed});
        if (!drawWhileLocked) {
            plat::DrawImage(img, 1, 1);
            Grab();
            ASSERT_EQ(Px(2, 2), kRed);
        }
        plat::TPixmap pm = plat::LockImage(img);
        if (drawWhileLocked) plat::DrawImage(img, 1, 1);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x) plat::WritePixel(pm, x, y, 0xFF00FF00u);
        plat::UnlockImage(img);
        // Clears before the redraw, so no red left from the earlier draw can pass for the new
        // result.
        plat::Cls();
        plat::DrawImage(img, 1, 1);
        Grab();
        EXPECT_EQ(Px(1, 1), kGreen);
        EXPECT_EQ(Px(2, 2), kGreen);
    }
}

TEST_F(SdlTest, EachFrameOfAnImageHasItsOwnPixels) {
    // One image with 3 frames of 1 x 1. Each frame is locked, written and unlocked by its own
    // index.
    plat::TImage img = plat::CreateImage(1, 1, 3, 0);
    const std::uint32_t colours[3] = {kRed, kGreen, kBlue};
    for (int f = 0; f < 3; ++f) {
        plat::TPixmap pm = plat::LockImage(img, f);
        plat::WritePixel(pm, 0, 0, 0xFF000000u | colours[f]);
        plat::UnlockImage(img, f);
    }
    for (int f = 0; f < 3; ++f) plat::DrawImage(img, 2 + f, 2, f);
    // A 3-frame image has frames 0..2 only, so this draw must add no pixel and the count stays at
    // 3.
    plat::DrawImage(img, 10, 10, 3);  // no such frame: nothing
    Grab();
    for (int f = 0; f < 3; ++f) EXPECT_EQ(Px(2 + f, 2), colours[f]) << "frame " << f;
    EXPECT_EQ(CountNot(kBlack), 3);
}

}  // namespace
}  // namespace sdltest
