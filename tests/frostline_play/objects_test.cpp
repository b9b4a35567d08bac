// Obstacles, star particles and clouds, and the rules that keep their lists bounded.
#include <cmath>
#include <set>
#include <string>

#include "play_fixture.h"

namespace playtest {
namespace {

using Objects = PlayTest;

bool IsWhole(float v) { return v == std::floor(v); }

std::string Digits7(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.7g", v);
    return buf;
}

// Smallest and largest corner coordinates of a recorded draw.
struct Box {
    float left, top, right, bottom;
};
Box BoxOf(const plat::DrawCall& c) {
    Box b{c.corners[0].x, c.corners[0].y, c.corners[0].x, c.corners[0].y};
    for (const plat::Vertex& v : c.corners) {
        b.left = std::min(b.left, v.x);
        b.right = std::max(b.right, v.x);
        b.top = std::min(b.top, v.y);
        b.bottom = std::max(b.bottom, v.y);
    }
    return b;
}
bool OffWindow(const Box& b) { return b.left >= 800 || b.right <= 0 || b.top >= 600 || b.bottom <= 0; }

// ---- Clouds ----------------------------------------------------------------

TEST_F(Objects, NewCloudStartsLeftOfTheLevel) {
    for (int maxY : {0, 3}) {
        SCOPED_TRACE(maxY);
        TCloud::List.Clear();
        TGameMap::MaxY = maxY;
        std::set<float> ys;
        for (int i = 0; i < 200; ++i) {
            auto c = TCloud::New();
            EXPECT_EQ(-800.0f, c->X);
            EXPECT_TRUE(IsWhole(c->Y));
            ys.insert(c->Y);
        }
        EXPECT_EQ(static_cast<size_t>(maxY + 1), ys.size());
        EXPECT_EQ(0.0f, *ys.begin());
        EXPECT_EQ(static_cast<float>(maxY), *ys.rbegin());
        EXPECT_EQ(200u, TCloud::List.Count());
    }
}

TEST_F(Objects, CloudDriftsOnePixelAndIsFirstDrawnAtMinus799) {
    auto c = TCloud::New();
    const float y = c->Y;
    c->Update();
    c->Render();
    auto draws = DrawsOf(TCloud::CloudImage);
    ASSERT_EQ(2u, draws.size());
    EXPECT_EQ(-799.0f, draws[1].x);
    EXPECT_EQ(y, draws[1].y);
    for (int f = 0; f < 1000; ++f) c->Update();
    EXPECT_EQ(201.0f, c->X);
}

TEST_F(Objects, ParallaxAndDrawingState) {
    ScrollX = 100;
    ScrollY = 50;
    plat::SetColor(10, 20, 30);
    plat::SetAlpha(0.5f);

    auto cloud = TCloud::New();
    cloud->X = 0;
    cloud->Y = 0;
    cloud->Render();
    auto c = DrawsOf(TCloud::CloudImage);
    ASSERT_EQ(2u, c.size());
    // Shadow first: black at alpha 0.1, 4 right and 8 down of the cloud.
    EXPECT_EQ(-76.0f, c[0].x);
    EXPECT_EQ(-32.0f, c[0].y);
    EXPECT_EQ(0, c[0].state.r + c[0].state.g + c[0].state.b);
    EXPECT_EQ(0.1f, c[0].state.alpha);
    EXPECT_EQ(-80.0f, c[1].x);
    EXPECT_EQ(-40.0f, c[1].y);
    EXPECT_EQ(255, c[1].state.r);
    EXPECT_EQ(0.8f, c[1].state.alpha);
    int r = 0, g = 0, b = 0;
    plat::GetColor(r, g, b);
    EXPECT_EQ(255 * 3, r + g + b);
    EXPECT_EQ(0.8f, plat::GetAlpha());

    plat::SetAlpha(1);
    auto sweet = TSweet::New();
    sweet->Img = TSweet::CookieImage;
    sweet->Rot = 33;
    sweet->Render();
    auto s = DrawsOf(TSweet::CookieImage);
    ASSERT_EQ(1u, s.size());
    EXPECT_EQ(-100.0f, s[0].x);
    EXPECT_EQ(-50.0f, s[0].y);
    EXPECT_EQ(33.0f, s[0].state.rotation);
    EXPECT_EQ(0.0f, plat::GetRotation());

    auto star = TParticle::New();
    star->X = 0;
    star->Y = 0;
    star->S = 0.5f;
    star->Render();
    auto p = DrawsOf(TParticle::StarImage);
    ASSERT_EQ(1u, p.size());
    EXPECT_EQ(-100.0f, p[0].x);
    EXPECT_EQ(-50.0f, p[0].y);
    EXPECT_EQ(0.5f, p[0].state.scale_x);
    EXPECT_EQ(0.5f, p[0].state.scale_y);
    EXPECT_EQ(0.5f, p[0].state.alpha);
    float sx = 0, sy = 0;
    plat::GetScale(sx, sy);
    EXPECT_EQ(1.0f, sx);
    EXPECT_EQ(1.0f, sy);
    EXPECT_EQ(1.0f, plat::GetAlpha());
}

// ---- Obstacles -------------------------------------------------------------

TEST_F(Objects, AnchoredObstacleStartsBesideItsSegmentAndHeadsBack) {
    auto chain = MakeChain({{0, 0}, {100, 20}, {80, 150}, {-40, 120}, {-40, 0}, {50, -30}});
    std::set<float> speedsSeen;
    std::set<TImage> imagesSeen;
    std::set<int> sides, jitters;
    for (int i = 0; i < 400; ++i) {
        const WirePtr& w = chain[i % chain.size()];
        auto s = TSweet::New();
        const float maxDist = s->MaxDist;
        ASSERT_TRUE(IsWhole(maxDist));
        ASSERT_GE(maxDist, 80.0f);
        ASSERT_LE(maxDist, 270.0f);
        s->Create(w);
        EXPECT_EQ(w, s->W);
        EXPECT_NEAR(maxDist, getdistance(s->X, s->Y, w->X2, w->Y2), 1e-3);
        // Direction from the end point to the obstacle: the segment's angle,
        // truncated, plus or minus 90, plus a whole jitter of -5..5.
        const double dir = GetAngle(s->X, s->Y, w->X2, w->Y2);
        double off = std::remainder(dir - static_cast<Int>(w->Angle), 360.0);
        const int side = off > 0 ? 90 : -90;
        const double jitter = off - side;
        EXPECT_NEAR(std::round(jitter), jitter, 1e-3);
        EXPECT_LE(std::abs(jitter), 5.0 + 1e-3);
        sides.insert(side);
        jitters.insert(static_cast<int>(std::lround(jitter)));
        EXPECT_EQ(0, (((s->Rot - static_cast<Int>(w->Angle) - 90 - side - static_cast<int>(std::lround(jitter))) % 360) + 360) % 360);
        // Heads straight back for the end point at 0.5 .. 1.5 px per frame.
        const float speed = std::hypot(s->VX, s->VY);
        EXPECT_GE(speed, 0.5f - 1e-5f);
        EXPECT_LT(speed, 1.5f + 1e-5f);
        speedsSeen.insert(std::round(speed * 10));
        const float before = getdistance(s->X, s->Y, w->X2, w->Y2);
        s->Update();
        EXPECT_NEAR(before - speed, getdistance(s->X, s->Y, w->X2, w->Y2), 1e-3);
        EXPECT_TRUE(s->Img == TSweet::CookieImage || s->Img == TSweet::SugarImage);
        imagesSeen.insert(s->Img);
    }
    EXPECT_EQ(2u, sides.size());
    EXPECT_EQ(11u, jitters.size());
    EXPECT_EQ(2u, imagesSeen.size());
    EXPECT_GE(speedsSeen.size(), 8u);
}

TEST_F(Objects, AnchoredObstacleTurnsOnlyBeyondMaxDist) {
    auto chain = StraightChain(2, 0, 0, 10, 0);  // end point of chain[0]: (10, 0)
    auto s = TSweet::New();
    s->W = chain[0];
    s->MaxDist = 100;
    s->X = 109;
    s->Y = 0;
    s->VX = 1;
    s->VY = 0;
    s->Update();  // exactly 100 away: goes on
    EXPECT_EQ(110.0f, s->X);
    EXPECT_EQ(1.0f, s->VX);
    s->Update();  // 101 away: turns, without being pulled back
    EXPECT_EQ(111.0f, s->X);
    EXPECT_EQ(-1.0f, s->VX);
    EXPECT_EQ(-0.0f, s->VY);
    s->Update();
    EXPECT_EQ(110.0f, s->X);
    EXPECT_EQ(-1.0f, s->VX);
}

TEST_F(Objects, FallingObstacleDropsFromAbove) {
    TGameMap::MaxX = 7;
    std::set<float> xs;
    for (int i = 0; i < 200; ++i) {
        auto s = TSweet::New();
        s->Create(nullptr);
        EXPECT_FALSE(s->W);
        EXPECT_EQ(TSweet::Zapfen2Image, s->Img);
        EXPECT_EQ(0, s->Rot);
        EXPECT_EQ(-300.0f, s->Y);
        EXPECT_TRUE(IsWhole(s->X));
        xs.insert(s->X);
        s->Update();
        EXPECT_EQ(-296.0f, s->Y);
        s->Update();
        EXPECT_EQ(-292.0f, s->Y);
    }
    EXPECT_EQ(8u, xs.size());
    EXPECT_EQ(0.0f, *xs.begin());
    EXPECT_EQ(7.0f, *xs.rbegin());
}

// ---- Stars -----------------------------------------------------------------

TEST_F(Objects, StarsStartAtThePlayerWithSpeedsInFours) {
    auto none = TParticle::New();
    EXPECT_EQ(0.0f, none->X);
    EXPECT_EQ(0.0f, none->Y);

    auto chain = StraightChain(3, 12, 34, 10, 0);
    auto player = PlayerOn(chain[0]);
    std::set<float> vx, vy;
    for (int i = 0; i < 300; ++i) {
        auto p = TParticle::New();
        EXPECT_EQ(player->X, p->X);
        EXPECT_EQ(player->Y, p->Y);
        EXPECT_EQ(1.0f, p->S);
        vx.insert(p->VX);
        vy.insert(p->VY);
    }
    const std::set<float> fours = {-8, -4, 0, 4, 8};
    EXPECT_EQ(fours, vx);
    EXPECT_EQ(fours, vy);
}

TEST_F(Objects, StarIsDrawnInExactly36Frames) {
    auto p = TParticle::New();
    p->VX = 8;
    p->VY = -4;
    std::vector<float> drawn;
    for (int frame = 1; frame <= 40; ++frame) {
        rec->frame.clear();
        for (auto star : TParticle::List) star->Update();
        for (auto star : TParticle::List) star->Render();
        for (const plat::DrawCall& c : DrawsOf(TParticle::StarImage)) {
            EXPECT_EQ(c.state.scale_x, c.state.alpha);
            drawn.push_back(c.state.alpha);
        }
        if (frame == 36) {
            EXPECT_EQ(1u, TParticle::List.Count());
        }
        if (frame == 37) {
            EXPECT_EQ(0u, TParticle::List.Count());
        }
    }
    ASSERT_EQ(36u, drawn.size());
    EXPECT_EQ(0.975f, drawn.front());
    EXPECT_EQ("0.1000004", Digits7(drawn.back()));
    EXPECT_FALSE(drawn.back() < 0.1f);
    EXPECT_EQ(8.0f * 37, p->X);
    EXPECT_NEAR(0.0750004, p->S, 1e-7);
}

// ---- A menu freezes them ---------------------------------------------------

TEST_F(Objects, AMenuFreezesCloudsObstaclesAndStars) {
    TGameMap::MaxX = 500;
    auto chain = StraightChain(6, 0, 300, 20, 0);
    TGameMap::FirstWire = chain[0];
    auto anchored = TSweet::New();
    anchored->Create(chain[2]);
    auto falling = TSweet::New();
    falling->Create(nullptr);
    auto cloud = TCloud::New();
    auto star = TParticle::New();
    star->VX = 4;
    auto snapshot = [&] {
        return std::vector<float>{anchored->X, anchored->Y, anchored->VX, falling->Y, cloud->X,
                                  star->X, star->S, chain[2]->X1};
    };
    const auto before = snapshot();
    rec->At(rec->presents + 5, [this] {
        rec->MoveMouse(400, 300);
        rec->MouseButton(1, true);
    });
    EXPECT_EQ(1, Menu("Spielmenue", "Weiter", "Startmenue"));
    EXPECT_GE(rec->presents, 5);
    EXPECT_EQ(before, snapshot());
    EXPECT_EQ(1u, TParticle::List.Count());
}

// ---- Bounded lists ---------------------------------------------------------

// A circling level whose chain dips to its lowest point in the middle; the
// player is driven over all of it while the camera's reach is recorded.
struct Reach {
    float maxCarX = -1e9f, maxCarY = -1e9f, maxScrollX = -1e9f, maxScrollY = -1e9f;
};

Reach DriveOverCirclingLevel(plat::headless::Recorder& rec, std::vector<WirePtr>& chain) {
    TWire::CircleMode = 1;
    std::vector<Point> pts;
    for (int i = 0; i <= 1500; ++i) {
        const float x = 2.0f * i;
        pts.push_back({x, 200.0f + 400.0f * std::sin(x / 3000.0f * 3.14159f)});
    }
    chain = MakeChain(pts);
    TGameMap::FirstWire = chain[0];
    TGameMap::MaxX = 0;
    TGameMap::MaxY = 0;
    for (auto& w : chain) {
        if (w->X2 > TGameMap::MaxX) TGameMap::MaxX = static_cast<Int>(w->X2);
        if (w->Y2 > TGameMap::MaxY) TGameMap::MaxY = static_cast<Int>(w->Y2);
    }
    auto p = TPlayer::New();
    p->SetPosition(chain[2]);
    Reach r;
    for (int f = 0; f < 2400; ++f) {
        // Never onto the last segments: that would end the level.
        for (size_t k = chain.size() - 3; k < chain.size(); ++k)
            if (p->CurrentWire == chain[k]) {
                ADD_FAILURE() << "the drive reached the end of the chain";
                return r;
            }
        // Right to near the end (coasting up to 363 px further), back to the
        // start, right again.
        const bool right = p->X < 2620 && (f < 800 || f > 1400);
        if (right) rec.Press(plat::KEY_RIGHT); else rec.Release(plat::KEY_RIGHT);
        if (!right) rec.Press(plat::KEY_LEFT); else rec.Release(plat::KEY_LEFT);
        p->Update();
        chain[0]->Update();
        r.maxCarX = std::max(r.maxCarX, p->X);
        r.maxCarY = std::max(r.maxCarY, p->Y);
        r.maxScrollX = std::max(r.maxScrollX, ScrollX);
        r.maxScrollY = std::max(r.maxScrollY, ScrollY);
    }
    rec.Release(plat::KEY_LEFT);
    rec.Release(plat::KEY_RIGHT);
    return r;
}

TEST_F(Objects, CloudIsDroppedOnlyOnceNoCameraCanShowIt) {
    std::vector<WirePtr> chain;
    const Reach r = DriveOverCirclingLevel(*rec, chain);
    ASSERT_GT(r.maxCarX, 2650.0f);  // the drive went over the whole level

    auto cloud = TCloud::New();
    float lastKept = cloud->X;
    for (int f = 0; f < 100000 && TCloud::List.Count() == 1; ++f) {
        lastKept = cloud->X;
        cloud->Update();
    }
    ASSERT_EQ(0u, TCloud::List.Count());
    const float droppedAt = cloud->X;
    EXPECT_EQ(lastKept + 1, droppedAt);

    // Dropped: drawn with the camera furthest right that the drive reached,
    // neither the cloud nor its shadow touches the window.
    ScrollX = r.maxScrollX;
    rec->frame.clear();
    cloud->Render();
    auto draws = DrawsOf(TCloud::CloudImage);
    ASSERT_EQ(2u, draws.size());
    for (const plat::DrawCall& c : draws) EXPECT_TRUE(OffWindow(BoxOf(c)));
    // And the rule is not much wider than it must be: a hundred frames earlier
    // the cloud could still be seen from the camera at the right end of the
    // widest level that a track picture can describe.
    cloud->X = droppedAt - 100;
    ScrollX = static_cast<float>(plat::kMaxImageSide - 1) - 400;
    rec->frame.clear();
    cloud->Render();
    EXPECT_FALSE(OffWindow(BoxOf(DrawsOf(TCloud::CloudImage)[1])));
}

// Clouds outlive level changes: one kept while a narrow level was loaded must
// not drift into view on a wider level loaded next. So a cloud leaves its list
// only once no level this program can load could show it: not the widest track
// picture, nor a loaded cache that reaches further.
TEST_F(Objects, CloudLeavesOnlyOnceNoLoadableLevelCanShowIt) {
    const struct {
        const char* what;
        Int maxX;
    } cases[] = {
        {"nothing loaded yet", 0},
        {"a narrow level", 1000},
        {"the widest track picture", plat::kMaxImageSide - 1},
        {"a cache reaching further", 40000},
    };
    for (const auto& c : cases) {
        TCloud::List.Clear();
        TGameMap::MaxX = c.maxX;
        auto cloud = TCloud::New();
        bool keptPast1418 = false;  // where a narrow level's bound used to drop it
        for (int f = 0; f < 200000 && TCloud::List.Count() == 1; ++f) {
            keptPast1418 = keptPast1418 || cloud->X > 1418;
            cloud->Update();
        }
        ASSERT_EQ(0u, TCloud::List.Count()) << c.what;
        EXPECT_TRUE(keptPast1418) << c.what;
        // The camera at the right end of the widest loadable level, with the car
        // carried 60 px further by a circling chain: neither the cloud nor its
        // shadow is in sight.
        const float rightEnd = std::max<float>(plat::kMaxImageSide - 1, static_cast<float>(c.maxX)) - 400;
        ScrollX = rightEnd + 60;
        rec->frame.clear();
        cloud->Render();
        auto draws = DrawsOf(TCloud::CloudImage);
        ASSERT_EQ(2u, draws.size());
        for (const plat::DrawCall& d : draws) EXPECT_TRUE(OffWindow(BoxOf(d))) << c.what;
        // A hundred frames earlier the cloud itself was still in sight there.
        cloud->X -= 100;
        ScrollX = rightEnd;
        rec->frame.clear();
        cloud->Render();
        EXPECT_FALSE(OffWindow(BoxOf(DrawsOf(TCloud::CloudImage)[1]))) << c.what;
    }
}

TEST_F(Objects, FallingObstacleIsDroppedOnlyOnceUnreachableAndUnseen) {
    std::vector<WirePtr> chain;
    const Reach r = DriveOverCirclingLevel(*rec, chain);
    ASSERT_GT(r.maxCarY, 590.0f);  // the drive went over the lowest point

    auto s = TSweet::New();
    s->Create(nullptr);
    float lastKept = s->Y;
    for (int f = 0; f < 100000 && TSweet::List.Count() == 1; ++f) {
        lastKept = s->Y;
        s->Update();
    }
    ASSERT_EQ(0u, TSweet::List.Count());
    EXPECT_EQ(lastKept + 4, s->Y);
    // Out of the collision test's reach of every car position...
    EXPECT_GE(s->Y - r.maxCarY, 128.0f);
    // ...and below the lowest view.
    ScrollY = r.maxScrollY;
    ScrollX = 0;
    s->X = 400;
    rec->frame.clear();
    s->Render();
    auto draws = DrawsOf(TSweet::Zapfen2Image);
    ASSERT_EQ(1u, draws.size());
    EXPECT_TRUE(OffWindow(BoxOf(draws[0])));

    // Anchored obstacles are never dropped, however far they are.
    auto anchored = TSweet::New();
    anchored->Create(chain[5]);
    anchored->Y = 1e6f;
    EXPECT_FALSE(FallenOutOfPlay(*anchored));
}

// The largest level a track cache may describe reaches 1e7: clouds and
// falling obstacles must still get out of sight there, with steps that a
// Float at that size still adds exactly.
TEST_F(Objects, CloudsAndFallingObstaclesLeaveEvenTheLargestLevel) {
    TGameMap::MaxX = 10000000;
    TGameMap::MaxY = 10000000;
    auto cloud = TCloud::New();
    auto falling = TSweet::New();
    falling->Create(nullptr);
    for (long f = 0; f < 20000000 && (TCloud::List.Count() > 0 || TSweet::List.Count() > 0); ++f) {
        if (TCloud::List.Count() > 0) cloud->Update();
        if (TSweet::List.Count() > 0) falling->Update();
    }
    EXPECT_EQ(0u, TCloud::List.Count());
    EXPECT_EQ(0u, TSweet::List.Count());
}

TEST_F(Objects, ListsStayBoundedOnALongStay) {
    TGameMap::MaxX = 4000;
    TGameMap::MaxY = 1200;
    TGameMap::ZapfenChance = 1;
    size_t mostClouds = 0, mostSweets = 0;
    for (int f = 0; f < 60 * 60 * 5; ++f) {  // five minutes, one falling obstacle every frame
        TSweet::New()->Create(nullptr);
        for (auto s : TSweet::List) s->Update();
        for (auto c : TCloud::List) c->Update();
        if (plat::Rand(1, 100) == 1) TCloud::New();
        mostClouds = std::max(mostClouds, TCloud::List.Count());
        mostSweets = std::max(mostSweets, TSweet::List.Count());
    }
    // A cloud lives about 800 + 834 + 0.8 * 16044 frames, whatever levels were
    // loaded (about 145 at a time); a falling obstacle about
    // (300 + 1200 + 61 - 300 + 612) / 4 frames (about 470).
    EXPECT_LT(mostClouds, 200u);
    EXPECT_LT(mostSweets, 520u);
    EXPECT_GT(mostSweets, 400u);
}

}  // namespace
}  // namespace playtest
