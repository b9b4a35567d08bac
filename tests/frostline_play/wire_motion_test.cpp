// Chain motion and wire drawing.
#include <cmath>
#include <sstream>
#include <string>

#include "play_fixture.h"

namespace playtest {
namespace {

// Snapshot of every per-segment field the motion tests compare; the defaulted == compares each
// member exactly, so even the smallest float drift counts as a change.
struct SegState {
    float X1, Y1, X2, Y2, Angle, Dist, GlibAngle;
    Byte Dir;
    bool operator==(const SegState&) const = default;
};

// Copies the values at call time, so later Update calls on the segment leave a snapshot taken
// before them untouched.
SegState StateOf(const WirePtr& w) {
    return {w->X1, w->Y1, w->X2, w->Y2, w->Angle, w->Dist, w->GlibAngle, w->Dir};
}

// A chain with bends, so that re-aiming has something to do.
std::vector<WirePtr> BentChain(int n) {
    std::vector<Point> pts;
    // The y offset (i % 3) * 4 - (i % 5) * 3 gives 300, 301, 302, 291, 292 for i = 0..4, so
    // neighbouring segments point in different directions.
    for (int i = 0; i <= n; ++i) pts.push_back({10.0f * i, 300.0f + (i % 3) * 4.0f - (i % 5) * 3.0f});
    return MakeChain(pts);
}

using WireMotion = PlayTest;

// Neither CircleMode nor SwayMode is set here, so 50 updates must leave every segment and the car
// bit-for-bit as they were.
TEST_F(WireMotion, StaticLevelChangesNothing) {
    auto chain = BentChain(8);
    auto car = PlayerOn(chain[3]);
    std::vector<SegState> before;
    for (auto& w : chain) before.push_back(StateOf(w));
    const float cx = car->X, cy = car->Y;
    // Update is called only on the head; the checks below expect it to reach every segment of the
    // chain.
    for (int f = 0; f < 50; ++f) chain[0]->Update();
    for (size_t i = 0; i < chain.size(); ++i) EXPECT_EQ(before[i], StateOf(chain[i])) << "segment " << i;
    EXPECT_EQ(cx, car->X);
    EXPECT_EQ(cy, car->Y);
}

// In sway mode only x may change: every endpoint's y and the car's y are compared exactly each
// frame, while some X1 and the car's x must have moved by the end.
TEST_F(WireMotion, SwayingLevelChangesNoY) {
    TWire::SwayMode = 1;
    auto chain = BentChain(12);
    auto car = PlayerOn(chain[4]);
    std::vector<SegState> before;
    for (auto& w : chain) before.push_back(StateOf(w));
    const float cy = car->Y, cx = car->X;
    bool xMoved = false;
    for (int f = 0; f < 200; ++f) {
        chain[0]->Update();
        for (size_t i = 0; i < chain.size(); ++i) {
            ASSERT_EQ(before[i].Y1, chain[i]->Y1);
            ASSERT_EQ(before[i].Y2, chain[i]->Y2);
            xMoved = xMoved || chain[i]->X1 != before[i].X1;
        }
        ASSERT_EQ(cy, car->Y);
    }
    EXPECT_TRUE(xMoved);
    EXPECT_NE(cx, car->X);
}

TEST_F(WireMotion, SwayTurnsEveryFortyFramesAndSwingsTwentyPixels) {
    TWire::SwayMode = 1;
    // Seeds the phase handed to the next segment created, so the first frame's step and turn are
    // predictable.
    TWire::NextGlibAngle = 0.75f;  // the next segment gets phase 1.0
    auto chain = StraightChain(1, 100, 100, 10, 0);
    const float x0 = chain[0]->X1;
    chain[0]->Update();
    // Expected: the first update moves X1 by exactly 1.05, and the turn only shows on the
    // following frame.
    EXPECT_FLOAT_EQ(x0 + 1.05f, chain[0]->X1);  // moves 1.05 first, turns next frame
    float lo = chain[0]->X1, hi = chain[0]->X1;
    for (int f = 0; f < 400; ++f) {
        chain[0]->Update();
        lo = std::min(lo, chain[0]->X1);
        hi = std::max(hi, chain[0]->X1);
    }
    // 400 frames span ten forty-frame turns; the 1.1 tolerance allows about one 1.05 step of
    // overshoot on the swing of roughly 20.
    EXPECT_NEAR(20.0f, hi - lo, 1.1f);
}

// In circle mode each segment's start point runs round a circle, which is expected to close after
// 90 frames.
TEST_F(WireMotion, CirclingSegmentReturnsAfterNinetyFrames) {
    TWire::CircleMode = 1;
    auto chain = BentChain(6);
    std::vector<SegState> before;
    for (auto& w : chain) before.push_back(StateOf(w));
    // After 45 frames each start point should be half way round, so its distance from where it
    // began is the circle's diameter.
    for (int f = 0; f < 45; ++f) chain[0]->Update();
    // Half way round it stands a circle's width (2 / sin 2 deg) away.
    for (size_t i = 0; i < chain.size(); ++i)
        EXPECT_NEAR(57.3, std::hypot(chain[i]->X1 - before[i].X1, chain[i]->Y1 - before[i].Y1), 0.1);
    for (int f = 45; f < 90; ++f) chain[0]->Update();
    for (size_t i = 0; i < chain.size(); ++i) {
        EXPECT_NEAR(before[i].X1, chain[i]->X1, 1e-3) << i;
        EXPECT_NEAR(before[i].Y1, chain[i]->Y1, 1e-3) << i;
        EXPECT_NEAR(before[i].X2, chain[i]->X2, 1e-3) << i;
        EXPECT_NEAR(before[i].Y2, chain[i]->Y2, 1e-3) << i;
        // Compared exactly: a full turn must add exactly 360 to GlibAngle, with no wrap back into
        // range.
        EXPECT_EQ(before[i].GlibAngle + 360.0f, chain[i]->GlibAngle);
    }
}

TEST_F(WireMotion, ReaimsAllButTheLastAtTheSuccessorsStart) {
    // Both modes run in one test body, so each pass sets both flags explicitly instead of relying
    // on TearDown.
    for (int mode : {1, 2}) {
        SCOPED_TRACE(mode == 1 ? "circling" : "swaying");
        TWire::CircleMode = mode == 1;
        TWire::SwayMode = mode == 2;
        auto chain = BentChain(10);
        const WirePtr last = chain.back();
        const float angle = last->Angle, dist = last->Dist;
        for (int f = 0; f < 150; ++f) {
            chain[0]->Update();
            // The last segment has no successor, so its Angle and Dist must never be recomputed.
            ASSERT_EQ(angle, last->Angle);
            ASSERT_EQ(dist, last->Dist);
            for (size_t i = 0; i + 1 < chain.size(); ++i) {
                const WirePtr& p = chain[i];
                const WirePtr& s = chain[i + 1];
                // Exact equality: Update must derive Angle and Dist with these same helpers, from
                // this start point to the successor's start point.
                ASSERT_EQ(GetAngle(p->X1, p->Y1, s->X1, s->Y1), p->Angle);
                ASSERT_EQ(getdistance(p->X1, p->Y1, s->X1, s->Y1), p->Dist);
            }
        }
    }
}

// A lone segment still moves in circle mode, but having no successor it keeps its Angle and Dist.
TEST_F(WireMotion, OneSegmentChainMovesButReaimsNothing) {
    TWire::CircleMode = 1;
    auto chain = StraightChain(1, 50, 50, 10, 5);
    const SegState before = StateOf(chain[0]);
    chain[0]->Update();
    EXPECT_NE(before.X1, chain[0]->X1);
    EXPECT_EQ(before.Angle, chain[0]->Angle);
    EXPECT_EQ(before.Dist, chain[0]->Dist);
}

TEST_F(WireMotion, CarsRideOnlyTheirOwnSegment) {
    for (int mode : {1, 2}) {
        SCOPED_TRACE(mode == 1 ? "circling" : "swaying");
        // Clearing both lists each pass keeps objects from the previous pass out of this one.
        TCar::List.Clear();
        TSweet::List.Clear();
        TWire::CircleMode = mode == 1;
        TWire::SwayMode = mode == 2;
        auto chain = BentChain(8);
        auto a = PlayerOn(chain[2]);
        auto b = PlayerOn(chain[5]);
        auto idle = PlayerOn(chain[6]);
        // With CurrentWire null the player must stay at (1, 2) even though it was placed on a
        // segment first.
        idle->CurrentWire = nullptr;  // stands on no segment: never carried
        idle->X = 1;
        idle->Y = 2;
        auto sweet = TSweet::New();
        sweet->Create(chain[2]);
        // A sweet created on a segment is expected to keep its own position while the segment
        // moves.
        const float sx = sweet->X, sy = sweet->Y;
        for (int f = 0; f < 30; ++f) {
            chain[0]->Update();
            // Each car was at its segment's end point and moves exactly with it.
            ASSERT_EQ(chain[2]->X2, a->X);
            ASSERT_EQ(chain[2]->Y2, a->Y);
            ASSERT_EQ(chain[5]->X2, b->X);
            ASSERT_EQ(chain[5]->Y2, b->Y);
        }
        EXPECT_EQ(1.0f, idle->X);
        EXPECT_EQ(2.0f, idle->Y);
        EXPECT_EQ(sx, sweet->X);
        EXPECT_EQ(sy, sweet->Y);
    }
}

TEST_F(WireMotion, LongChainsAreWalkedWithoutRecursion) {
    TWire::CircleMode = 1;
    // 300000 segments: the test expects Update on the head to complete and re-aim the first
    // segment at the second.
    auto chain = StraightChain(300000, 0, 300, 2, 0);
    chain[0]->Update();
    EXPECT_EQ(GetAngle(chain[0]->X1, chain[0]->Y1, chain[1]->X1, chain[1]->Y1), chain[0]->Angle);
    // Dropping the vector's later references and the last kept segment's Child leaves a
    // 30000-segment chain for Render.
    chain.resize(30000);
    chain.back()->Child.reset();
    chain[0]->Render();
    // Every piece but the first, plus the two extensions, each with its shadow.
    EXPECT_EQ(2u * (30000 - 1 + 2), DrawsOf(TWire::WireImage).size());
}

// ---- Drawing ---------------------------------------------------------------

// "R", "L" or "P" (rightward extension, leftward extension, own piece) plus the
// index of the segment whose start point it is drawn at.
std::string DrawnPieces(const std::vector<plat::DrawCall>& draws, const std::vector<WirePtr>& chain) {
    std::ostringstream out;
    // Steps by two because each piece is immediately followed by its shadow, which has the same
    // transform.
    for (size_t i = 0; i < draws.size(); i += 2) {
        const plat::DrawCall& c = draws[i];
        char kind = 'P';
        // Extensions are told apart from pieces only by their transform: an 800-wide scale with
        // rotation 0 and y-scale 1 counts as rightward, rotation 180 and y-scale -1 as leftward.
        if (c.state.rotation == 0 && c.state.scale_x == 800 && c.state.scale_y == 1) kind = 'R';
        if (c.state.rotation == 180 && c.state.scale_x == 800 && c.state.scale_y == -1) kind = 'L';
        int seg = -1;
        for (size_t s = 0; s < chain.size(); ++s)
            if (chain[s]->X1 == c.x && chain[s]->Y1 == c.y) seg = static_cast<int>(s);
        out << (i ? " " : "") << kind << seg;
    }
    return out.str();
}

// A one-segment chain draws nothing; otherwise segments 1 onward each draw a piece, the leftward
// extension sits at segment 1, and the rightward one at the second-to-last segment, placed before
// that segment's piece.
TEST_F(WireMotion, WhatIsDrawnByChainLength) {
    const struct {
        int segments;
        const char* drawn;
    } cases[] = {
        {1, ""},
        {2, "R0 L1 P1"},
        {3, "R1 L1 P1 P2"},
        {4, "L1 P1 R2 P2 P3"},
        {5, "L1 P1 P2 R3 P3 P4"},
        {7, "L1 P1 P2 P3 P4 R5 P5 P6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.segments);
        // Cleared so each case sees only the draws of its own chain.
        rec->frame.clear();
        auto chain = StraightChain(c.segments, 0, 300, 20, 0);
        chain[0]->Render();
        EXPECT_EQ(c.drawn, DrawnPieces(DrawsOf(TWire::WireImage), chain));
    }
}

// Five points make four segments; the head draws no piece, so three pieces are expected. Each is
// rotated by Angle + 180 and stretched to Dist over the image's 16-pixel width; for example, the
// 40-long segment from (30, 40) to (30, 80) gives scale_x 2.5.
TEST_F(WireMotion, PieceIsStretchedAlongItsSegment) {
    auto chain = MakeChain({{0, 0}, {30, 40}, {30, 80}, {0, 120}, {-10, 120}});
    chain[0]->Render();
    auto draws = DrawsOf(TWire::WireImage);
    int pieces = 0;
    for (size_t i = 0; i < draws.size(); i += 2) {
        const plat::DrawCall& c = draws[i];
        if (c.state.scale_x == 800) continue;
        WirePtr seg;
        for (auto& w : chain)
            if (w->X1 == c.x && w->Y1 == c.y) seg = w;
        ASSERT_TRUE(seg);
        EXPECT_EQ(seg->Angle + 180, c.state.rotation);
        EXPECT_EQ(seg->Dist / 16.0f, c.state.scale_x);
        EXPECT_EQ(1.0f, c.state.scale_y);
        ++pieces;
    }
    EXPECT_EQ(3, pieces);
}

TEST_F(WireMotion, EveryPieceIsFollowedByItsShadow) {
    ScrollX = 10;
    ScrollY = 20;
    auto chain = MakeChain({{0, 0}, {30, 40}, {30, 80}, {0, 120}, {-10, 120}, {-10, 200}});
    chain[0]->Render();
    auto draws = DrawsOf(TWire::WireImage);
    // Five segments give four pieces plus two extensions, each with its shadow: 12 draws.
    ASSERT_EQ(12u, draws.size());
    for (size_t i = 0; i < draws.size(); i += 2) {
        const plat::DrawCall& piece = draws[i];
        const plat::DrawCall& shadow = draws[i + 1];
        EXPECT_EQ(255, piece.state.r);
        EXPECT_EQ(255, piece.state.g);
        EXPECT_EQ(255, piece.state.b);
        EXPECT_EQ(0, shadow.state.r);
        EXPECT_EQ(0, shadow.state.g);
        EXPECT_EQ(0, shadow.state.b);
        EXPECT_EQ(0.255f, shadow.state.alpha);
        EXPECT_EQ(piece.x + 4, shadow.x);
        EXPECT_EQ(piece.y + 8, shadow.y);
        EXPECT_EQ(piece.state.rotation, shadow.state.rotation);
        EXPECT_EQ(piece.state.scale_x, shadow.state.scale_x);
        EXPECT_EQ(piece.state.scale_y, shadow.state.scale_y);
    }
    // Drawn minus the camera.
    EXPECT_EQ(chain[1]->X1 - 10, draws[0].x);
    EXPECT_EQ(chain[1]->Y1 - 20, draws[0].y);
    // The chain leaves plain white at alpha 1.
    int r = 0, g = 0, b = 0;
    // The wire drawing is expected to restore the global color to white and alpha to 1 afterwards.
    plat::GetColor(r, g, b);
    EXPECT_EQ(255, r);
    EXPECT_EQ(255, g);
    EXPECT_EQ(255, b);
    EXPECT_EQ(1.0f, plat::GetAlpha());
}

// The shadow lies at the start point moved 4 right and 8 down, a world
// position from which the camera is then subtracted. With fractional points
// and camera that differs from adding 4 and 8 to the drawn position.
TEST_F(WireMotion, ShadowIsPlacedInTheWorldThenScrolled) {
    // Fractional points and scrolls chosen so that float rounding makes "world offset, then
    // scroll" differ from "scroll, then offset".
    const struct {
        float x1, y1, scrollX, scrollY;
    } cases[] = {
        {1.1f, 2.7f, 0.3f, 0.1f},
        {0.1f, 1.1f, 0.05f, 3.3f},
        {2.7f, 0.1f, 3.3f, 10.0f},
    };
    for (const auto& c : cases) {
        ScrollX = c.scrollX;
        ScrollY = c.scrollY;
        auto chain = MakeChain({{c.x1 - 20, c.y1}, {c.x1, c.y1}, {c.x1 + 20, c.y1 + 5}, {c.x1 + 40, c.y1}});
        rec->frame.clear();
        chain[0]->Render();
        auto draws = DrawsOf(TWire::WireImage);
        // The second segment: rightward extension, leftward extension, its piece;
        // then the third segment's piece.
        ASSERT_EQ(8u, draws.size());
        // With three segments the order is R1 L1 P1 P2, so three draws belong to chain[1] and the
        // fourth to chain[2]; shadows sit at the odd indexes.
        const WirePtr owner[] = {chain[1], chain[1], chain[1], chain[2]};
        for (size_t k = 0; k < 4; ++k) {
            const float worldX = owner[k]->X1 + 4, worldY = owner[k]->Y1 + 8;
            EXPECT_EQ(worldX - c.scrollX, draws[2 * k + 1].x) << c.x1 << " draw " << k;
            EXPECT_EQ(worldY - c.scrollY, draws[2 * k + 1].y) << c.y1 << " draw " << k;
        }
        // The case really tells the two orders apart.
        const float drawnX = chain[1]->X1 - c.scrollX, drawnY = chain[1]->Y1 - c.scrollY;
        // Guards the test itself: at least one axis must round differently between the two orders,
        // or the case would prove nothing.
        EXPECT_TRUE(drawnX + 4 != (chain[1]->X1 + 4) - c.scrollX || drawnY + 8 != (chain[1]->Y1 + 8) - c.scrollY)
            << c.x1;
    }
}

TEST_F(WireMotion, FirstWireImageTakesTheCloudsAlpha) {
    auto cloud = TCloud::New();
    auto chain = StraightChain(5, 0, 300, 20, 0);
    // The cloud is rendered first; only the first wire draw after it is expected to carry its
    // alpha of 0.8, and later pieces use alpha 1.
    cloud->Render();
    chain[0]->Render();
    auto draws = DrawsOf(TWire::WireImage);
    ASSERT_EQ(12u, draws.size());
    EXPECT_EQ(0.8f, draws[0].state.alpha);
    for (size_t i = 2; i < draws.size(); i += 2) EXPECT_EQ(1.0f, draws[i].state.alpha) << i;
}

TEST_F(WireMotion, ZapfenHangFromEverySegmentButTheFirst) {
    auto chain = StraightChain(4, 0, 300, 20, 0);
    // The head's flag is set too, but only segment 2's icicle should be drawn, because the head
    // draws nothing.
    chain[0]->hasZapfen = 1;
    chain[2]->hasZapfen = 1;
    // A non-default alpha is set beforehand to show that the icicle is drawn at alpha 1
    // regardless.
    plat::SetAlpha(0.3f);
    chain[0]->Render();
    auto z = DrawsOf(TWire::ZapfenImage);
    ASSERT_EQ(1u, z.size());
    EXPECT_EQ(chain[2]->X1, z[0].x);
    EXPECT_EQ(chain[2]->Y1, z[0].y);
    EXPECT_EQ(0.25f, z[0].state.scale_x);
    EXPECT_EQ(1.0f, z[0].state.scale_y);
    EXPECT_EQ(0.0f, z[0].state.rotation);
    EXPECT_EQ(1.0f, z[0].state.alpha);
    EXPECT_EQ(255, z[0].state.r);
    // Right after the segment's own piece and its shadow.
    size_t at = 0;
    while (rec->frame[at].image != TWire::ZapfenImage) ++at;
    // At least two earlier draws must exist, so that at - 1 is a valid index and a piece comes
    // before the shadow checked next.
    ASSERT_GE(at, 2u);
    EXPECT_EQ(TWire::WireImage, rec->frame[at - 1].image);
    EXPECT_EQ(0, rec->frame[at - 1].state.r);
    // The draw right before the icicle is segment 2's shadow: black, at its start point plus 4 in
    // x.
    EXPECT_EQ(chain[2]->X1 + 4, rec->frame[at - 1].x);
}

}  // namespace
}  // namespace playtest
