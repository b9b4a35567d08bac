/*
 * Checks the drawing functions against the headless recorder backend. Each fixture test installs a
 * fresh recorder, opens an 800 x 600 window, draws, and then inspects the recorded DrawCall: its
 * kind, its four transformed corners, the captured state and any glyph vertices. Colour, alpha,
 * rotation, scale and handle are global and carry over from one draw to the next, so tests set
 * what they need before each draw. Further tests cover Flip pacing on the virtual clock, culling
 * by a backend that refuses offscreen draws, and how calls behave when no backend is set.
 */
#include <gtest/gtest.h>
#include <cmath>
#include "platform/backend.h"
#include "platform/graphics.h"
#include "platform/headless.h"
#include "platform/image.h"
#include "platform/input.h"
#include "platform/timer.h"

using namespace plat;

namespace {

// rec is the recorder that headless::Install returns. Graphics must succeed before any draw lands
// in rec->frame.
struct DrawTest : ::testing::Test {
    headless::Recorder* rec = nullptr;
    void SetUp() override {
        rec = &headless::Install();
        ASSERT_TRUE(Graphics(800, 600, 0, 60, 0));
    }
    // Only called right after a draw that is expected to be recorded, so frame is not empty.
    const DrawCall& Last() { return rec->frame.back(); }
};

// Corners are compared in the order given, each within 1e-4. The index i labels any failure.
void ExpectCorners(const DrawCall& c, std::initializer_list<std::pair<float, float>> want) {
    int i = 0;
    for (auto [x, y] : want) {
        EXPECT_NEAR(c.corners[i].x, x, 1e-4) << "corner " << i;
        EXPECT_NEAR(c.corners[i].y, y, 1e-4) << "corner " << i;
        ++i;
    }
}

// Graphics resets every drawing setting: the colour becomes white, because 765 equals 3 x 255,
// alpha becomes 1, rotation 0, scale 1 and the handle 0.
TEST_F(DrawTest, GraphicsResetsDrawingStateAndOpensWindow) {
    SetColor(1, 2, 3);
    SetAlpha(0.5f);
    SetRotation(30);
    SetScale(2, 3);
    SetHandle(4, 5);
    ASSERT_TRUE(Graphics(1000, 650, 0, 60, 0));
    EXPECT_TRUE(rec->window_open);
    EXPECT_EQ(rec->width, 1000);
    EXPECT_EQ(rec->hertz, 60);
    EXPECT_EQ(GraphicsWidth(), 1000);
    EXPECT_EQ(GraphicsHeight(), 650);
    int r, g, b;
    GetColor(r, g, b);
    float sx, sy, hx, hy;
    GetScale(sx, sy);
    GetHandle(hx, hy);
    EXPECT_EQ(r + g + b, 765);
    EXPECT_EQ(GetAlpha(), 1.0f);
    EXPECT_EQ(GetRotation(), 0.0f);
    EXPECT_EQ(sx, 1.0f);
    EXPECT_EQ(sy, 1.0f);
    EXPECT_EQ(hx, 0.0f);
    EXPECT_EQ(hy, 0.0f);
    SetBlend(ALPHABLEND);
    EXPECT_EQ(GetBlend(), 3);
}

// Worked example: with the handle at (2,1) and the image drawn at (100,200), corner 0 lies at
// (98,199). Scaling by (2,3) also scales the handle, which gives (96,197). A scale of -1 mirrors x
// about the handle, which gives 102 to 92. A turn of +90 maps the offset (-2,-1) to (1,-2), which
// gives (101,198).
TEST_F(DrawTest, ImageCornersFollowHandleScaleRotationAndMirror) {
    TImage img = CreateImage(10, 4);
    SetImageHandle(img, 2, 1);
    struct Case {
        const char* name;
        float rot, sx, sy;
        std::initializer_list<std::pair<float, float>> corners;
    };
    const Case cases[] = {
        {"plain", 0, 1, 1, {{98, 199}, {108, 199}, {108, 203}, {98, 203}}},
        {"scaled", 0, 2, 3, {{96, 197}, {116, 197}, {116, 209}, {96, 209}}},
        {"mirrored", 0, -1, 1, {{102, 199}, {92, 199}, {92, 203}, {102, 203}}},
        // +90 turns clockwise on screen: the image's right side points down.
        {"turned 90", 90, 1, 1, {{101, 198}, {101, 208}, {97, 208}, {97, 198}}},
        {"turned -90", -90, 1, 1, {{99, 202}, {99, 192}, {103, 192}, {103, 202}}},
        {"scale then turn", 90, 2, 1, {{101, 196}, {101, 216}, {97, 216}, {97, 196}}},
    };
    // Rotation and scale are set for every case, so no case inherits the previous one's transform.
    // The u and v checks show that mirroring moves only the positions; the texture coordinates
    // stay the same.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetRotation(c.rot);
        SetScale(c.sx, c.sy);
        DrawImage(img, 100, 200);
        ExpectCorners(Last(), c.corners);
        EXPECT_EQ(Last().kind, DrawKind::Image);
        EXPECT_EQ(Last().image, img);
        EXPECT_EQ(Last().corners[0].u, 0.0f);
        EXPECT_EQ(Last().corners[2].v, 1.0f);
    }
}

// The 2 x 2 image with a mid handle has its corners at (±1,±1). Turning by 45 degrees puts them on
// the axes at distance √2.
TEST_F(DrawTest, RotationBy45KeepsTheHandleFixed) {
    TImage img = CreateImage(2, 2);
    MidHandleImage(img);
    SetRotation(45);
    DrawImage(img, 10, 10);
    const float d = std::sqrt(2.0f);
    ExpectCorners(Last(), {{10, 10 - d}, {10 + d, 10}, {10, 10 + d}, {10 - d, 10}});
}

// SetHandle(50,50) does not shift DrawImage, which uses the image's own handle (0,0). A null image
// and a frame index beyond the image's single frame both record nothing.
TEST_F(DrawTest, DrawStateIsCapturedAndSetHandleDoesNotMoveImages) {
    TImage img = CreateImage(4, 4);
    SetColor(10, 20, 30);
    SetAlpha(0.25f);
    SetBlend(ALPHABLEND);
    SetHandle(50, 50);
    DrawImage(img, 0, 0);
    const DrawCall& c = Last();
    EXPECT_EQ(c.state.r, 10);
    EXPECT_EQ(c.state.b, 30);
    EXPECT_EQ(c.state.alpha, 0.25f);
    EXPECT_EQ(c.state.blend, ALPHABLEND);
    ExpectCorners(c, {{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    DrawImage(nullptr, 0, 0);  // no image: nothing drawn, no crash
    DrawImage(img, 0, 0, 1);   // no such frame
    EXPECT_EQ(rec->frame.size(), 1u);
}

// The rect's top-left is the position minus the handle: (95,98). At 90 degrees the offset (-5,-2)
// turns to (2,-5), which gives (102,95).
TEST_F(DrawTest, DrawRectPutsTheSetHandleAtThePosition) {
    SetHandle(5, 2);
    DrawRect(100, 100, 20, 10);
    EXPECT_EQ(Last().kind, DrawKind::Rect);
    ExpectCorners(Last(), {{95, 98}, {115, 98}, {115, 108}, {95, 108}});
    SetRotation(90);
    DrawRect(100, 100, 20, 10);
    ExpectCorners(Last(), {{102, 95}, {102, 115}, {92, 115}, {92, 95}});
}

// Stretching 10 x 5 to 1000 x 650 scales by 100 and 130, so the handle (5,5) becomes (500,650) and
// the rect starts at (-500,-650).
TEST_F(DrawTest, DrawImageRectStretchesWithTheHandle) {
    TImage img = CreateImage(10, 5);
    SetImageHandle(img, 5, 5);
    DrawImageRect(img, 0, 0, 1000, 650);
    ExpectCorners(Last(), {{-500, -650}, {500, -650}, {500, 0}, {-500, 0}});
    SetImageHandle(img, 0, 0);
    DrawImageRect(img, 0, 0, 1000, 650);
    ExpectCorners(Last(), {{0, 0}, {1000, 0}, {1000, 650}, {0, 650}});
    EXPECT_EQ(Last().kind, DrawKind::ImageRect);
}

// The text height is fixed whatever the content, and widths add up character by character. A
// single Latin-1 byte still has a width.
TEST_F(DrawTest, TextMetricsAndGlyphs) {
    const int h = TextHeight("A");
    EXPECT_GE(h, 12);
    EXPECT_LE(h, 20);
    EXPECT_EQ(TextHeight(""), h);
    EXPECT_EQ(TextHeight("gjpqy ÄÖÜ"), h);
    EXPECT_EQ(TextWidth(""), 0);
    EXPECT_GT(TextWidth("W"), TextWidth("i"));
    EXPECT_EQ(TextWidth("AB"), TextWidth("A") + TextWidth("B"));
    EXPECT_GT(TextWidth("\xC4"), 0);  // Latin-1 A umlaut

    SetHandle(10, 4);
    SetColor(255, 0, 0);
    DrawText("Hi!", 100, 50);
    const DrawCall& c = Last();
    EXPECT_EQ(c.kind, DrawKind::Text);
    EXPECT_EQ(c.text, "Hi!");
    // The handle (10,4) moves the text box from (100,50) to (90,46).
    ExpectCorners(c, {{90, 46}, {90.0f + TextWidth("Hi!"), 46}, {90.0f + TextWidth("Hi!"), 46.0f + h}, {90, 46.0f + h}});
    ASSERT_TRUE(c.image);  // the atlas
    // "Hi!" has 3 characters with 4 vertices each, so indices 0, 4 and 8 are the first vertex of
    // each character.
    ASSERT_EQ(c.glyphs.size(), 12u);
    // The atlas holds white glyphs with coverage in alpha.
    bool any_covered = false;
    for (std::uint32_t p : c.image->pixmaps[0]->pixels) {
        if (p >> 24) {
            any_covered = true;
            EXPECT_EQ(p & 0xFFFFFFu, 0xFFFFFFu);
        }
    }
    EXPECT_TRUE(any_covered);
    // Glyphs stand left to right inside the box.
    EXPECT_LT(c.glyphs[0].x, c.glyphs[4].x);
    EXPECT_LT(c.glyphs[4].x, c.glyphs[8].x);
    for (const Vertex& v : c.glyphs) {
        EXPECT_GE(v.u, 0.0f);
        EXPECT_LE(v.u, 1.0f);
    }

    // Scale and rotation apply to the text box and its glyphs like to a rect.
    SetHandle(0, 0);
    // With handle 0, a scale of 2 and a turn of 90, the box runs down from (100,50) by twice the
    // width and to the left by twice the height.
    SetScale(2, 2);
    SetRotation(90);
    DrawText("Hi!", 100, 50);
    const DrawCall& t = Last();
    const float w2 = 2.0f * TextWidth("Hi!"), h2 = 2.0f * h;
    ExpectCorners(t, {{100, 50}, {100, 50 + w2}, {100 - h2, 50 + w2}, {100 - h2, 50}});
    for (const Vertex& v : t.glyphs) {
        EXPECT_LE(v.x, 100.0f);
        EXPECT_GE(v.x, 100.0f - h2);
        EXPECT_GE(v.y, 50.0f - 4);
    }
}

// Flip moves the current frame into presented and empties frame, so after 50 rounds presented
// holds only the last 10 draws. The counters cover every round. Once the text frame is flipped,
// the image draws are no longer in presented.
TEST_F(DrawTest, ClsAndFlipKeepRecordsBounded) {
    TImage img = CreateImage(2, 2);
    for (int f = 0; f < 50; ++f) {
        Cls();
        for (int i = 0; i < 10; ++i) DrawImage(img, i, 0);
        Flip(0);
    }
    EXPECT_EQ(rec->presented.size(), 10u);
    EXPECT_TRUE(rec->frame.empty());
    EXPECT_EQ(rec->presents, 50);
    EXPECT_EQ(rec->clears, 50);
    EXPECT_EQ(rec->DrawsOf(img).size(), 10u);
    EXPECT_EQ(rec->FindImage(img)->x, 0.0f);
    // FindText matches a substring of the drawn text.
    DrawText("Punkte: 12", 5, 6);
    Flip(0);
    ASSERT_TRUE(rec->FindText("te: 1"));
    EXPECT_EQ(rec->FindText("te: 1")->y, 6.0f);
    EXPECT_FALSE(rec->FindText("Zeit"));
    EXPECT_FALSE(rec->FindImage(img));
}

// 1000/60 is about 16.67 ms, so the gaps alternate between 16 and 17 ms, three presents take
// exactly 50 ms and 60 take 1000 ms.
TEST_F(DrawTest, FlipPacesToTheRefreshRateOnTheVirtualClock) {
    // Back-to-back presents at 60 Hz: 16 or 17 ms apart, 1000 ms per 60 presents.
    const std::int64_t t0 = MilliSecs();
    std::vector<std::int64_t> times;
    for (int i = 0; i < 61; ++i) {
        Flip(-1);
        times.push_back(MilliSecs());
    }
    EXPECT_EQ(times[0], t0);
    EXPECT_EQ(times[60] - times[0], 1000);
    for (int i = 1; i <= 60; ++i) {
        const auto d = times[i] - times[i - 1];
        EXPECT_TRUE(d == 16 || d == 17) << d;
    }
    EXPECT_EQ(times[3] - times[0], 50);

    // Slower than the rate: no wait at all, the target follows the clock.
    for (int i = 0; i < 5; ++i) {
        // A 25 ms delay already exceeds the period, so Flip returns at once and the target
        // restarts from the current time.
        Delay(25);
        const std::int64_t before = MilliSecs();
        Flip(-1);
        EXPECT_EQ(MilliSecs(), before);
    }
    // A present 5 ms after the last one waits for the rest of the period.
    Delay(5);
    Flip(-1);
    // The last present was 125 ms after times.back(). Flip waits 11 ms more after the 5 ms delay,
    // so 16 ms pass between the two presents.
    EXPECT_EQ(MilliSecs() - times.back(), 5 * 25 + 5 + 11);

    // Flip(0) never waits.
    const std::int64_t before = MilliSecs();
    Flip(0);
    Flip(0);
    EXPECT_EQ(MilliSecs(), before);
}

// A recorder that, like a window backend, does not want draws off the window.
struct VisibleOnly : headless::Recorder {
    // Returning false makes the drawing layer drop any draw whose bounds miss the window.
    bool WantsOffscreenDraws() const override { return false; }
};

// Example: at x = -5 the image spans -10 to 0 and only touches the edge, so it is culled. At 45
// degrees the half diagonal of 7.07 reaches 1.07 into the window from -6, but only to -0.03 from
// -7.1.
TEST(OffscreenDraws, RecorderSeesAllAndAWindowBackendOnlyThoseTouchingTheWindow) {
    struct Spot {
        const char* what;
        float x, y, rotation;
        bool visible;  // some pixel of the 100 x 80 window lies under the quad's bounding box
    };
    // A 10 x 10 image with its handle at its centre, so it spans x-5 .. x+5.
    const Spot spots[] = {
        {"inside", 50, 40, 0, true},
        {"over the left edge", -4, 40, 0, true},
        {"touching the left edge from outside", -5, 40, 0, false},
        {"just beyond the right edge", 105, 40, 0, false},
        {"over the bottom edge", 50, 84.9f, 0, true},
        {"far above", 50, -1e6f, 0, false},
        {"turned corner reaching in", -6, 40, 45, true},  // half diagonal 7.07
        {"turned but beyond", -7.1f, 40, 45, false},
    };
    for (bool all : {true, false}) {
        headless::Install();
        // VisibleOnly derives from Recorder, so the dynamic_cast on the next line works in both
        // passes.
        if (!all) SetBackend(std::make_unique<VisibleOnly>());
        auto& rec = dynamic_cast<headless::Recorder&>(CurrentBackend());
        ASSERT_TRUE(Graphics(100, 80, 0, 60, 0));
        TImage img = CreateImage(10, 10);
        MidHandleImage(img);
        for (const Spot& s : spots) {
            rec.frame.clear();
            SetRotation(s.rotation);
            DrawImage(img, s.x, s.y);
            DrawImageRect(img, s.x, s.y, 10, 10);
            SetHandle(5, 5);
            DrawRect(s.x, s.y, 10, 10);
            SetHandle(0, 0);
            const std::size_t want = all || s.visible ? 3 : 0;
            EXPECT_EQ(rec.frame.size(), want) << s.what << (all ? " (recorder)" : " (window backend)");
        }
        SetRotation(0);
        rec.frame.clear();
        // The first text ends 0.5 outside the left edge and the second reaches 0.5 inside. "Hallo"
        // yields 5 x 4 glyph vertices.
        DrawText("Hallo", -TextWidth("Hallo") - 0.5f, 10);
        DrawText("Hallo", -TextWidth("Hallo") + 0.5f, 10);
        ASSERT_EQ(rec.frame.size(), all ? 2u : 1u);
        EXPECT_EQ(rec.frame.back().glyphs.size(), 5u * 4u);
    }
    // Restores a plain recorder for the tests that follow.
    headless::Install();
}

// With no backend, Graphics fails and writes a message naming UseSdlBackend(). The width stays 0,
// later calls do nothing, and CurrentBackend still returns an object that is not a Recorder.
TEST(DefaultBackend, WithoutABackendTheWindowFailsWithAMessageAndNothingIsDrawn) {
    SetBackend(nullptr);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Graphics(100, 80, 0, 60, 0));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("UseSdlBackend()"), std::string::npos) << err;
    EXPECT_EQ(GraphicsWidth(), 0);
    // Whatever a careless program does next goes nowhere and ends nothing.
    DrawRect(0, 0, 5, 5);
    DrawText("Hallo", 0, 0);
    Cls();
    Flip(0);
    EXPECT_EQ(KeyHit(KEY_SPACE), 0);
    EXPECT_EQ(dynamic_cast<headless::Recorder*>(&CurrentBackend()), nullptr);
    // Reinstalls the recorder so later tests have a backend.
    headless::Install();
}

}  // namespace
