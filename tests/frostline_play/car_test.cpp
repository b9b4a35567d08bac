// The car's movement along the chain and the player's update and draw step.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <unistd.h>

#include "play_fixture.h"

namespace playtest {
namespace {

namespace fs = std::filesystem;

class Car : public PlayTest {
protected:
    // Whole quarter-pixel sub-steps made by one update on a straight chain to the right.
    int SubSteps(const std::shared_ptr<TPlayer>& p) {
        const float x = p->X;
        p->Update();
        return static_cast<int>(std::lround((p->X - x) / 0.25f));
    }
    // A long straight chain of 2-pixel segments along y = 300, as the tracer makes them.
    std::vector<WirePtr> Road() { return StraightChain(12000, 0, 300, 2, 0); }
    // A player half-way along a segment of the road. (Standing exactly on an
    // end point, the first sub-step goes straight up: the direction between
    // two equal points is 90 degrees.)
    std::shared_ptr<TPlayer> PlayerMidway(const WirePtr& w) {
        auto p = PlayerOn(w);
        p->X = (w->X1 + w->X2) / 2;
        return p;
    }
};

TEST_F(Car, OneFrameOfRightFromRest) {
    auto road = Road();
    auto p = PlayerMidway(road[2]);
    const float x0 = p->X;
    rec->Press(plat::KEY_RIGHT);
    p->Update();
    rec->Release(plat::KEY_RIGHT);
    EXPECT_EQ(x0 + 0.25f, p->X);  // one sub-step at speed 0.25
    EXPECT_EQ(0.24375f, p->Speed);
    for (int u = 1; u <= 8; ++u) {
        p->Update();
        ASSERT_NE(0.0f, p->Speed) << u;
        ASSERT_EQ(x0 + 0.25f, p->X) << u;
    }
    p->Update();
    EXPECT_EQ(0.0f, p->Speed);
    EXPECT_EQ(x0 + 0.25f, p->X);
}

TEST_F(Car, HoldingAKeyReachesTopSpeedAndCoastsToAStop) {
    auto road = Road();
    auto p = PlayerMidway(road[2]);
    rec->Press(plat::KEY_RIGHT);
    const int first[] = {1, 1, 2, 3, 4};
    int most = 0, firstAtMost = 0;
    for (int frame = 1; frame <= 2000; ++frame) {  // long enough to settle at top speed
        const int n = SubSteps(p);
        if (frame <= 5) {
            EXPECT_EQ(first[frame - 1], n) << frame;
        }
        if (n > most) {
            most = n;
            firstAtMost = frame;
        }
    }
    EXPECT_EQ(39, most);
    EXPECT_EQ(146, firstAtMost);

    rec->Release(plat::KEY_RIGHT);
    const float x = p->X;
    int updates = 0;
    while (p->Speed != 0 && updates < 1000) {
        p->Update();
        ++updates;
    }
    EXPECT_EQ(155, updates);
    EXPECT_EQ(362.75f, p->X - x);  // 1451 sub-steps
}

TEST_F(Car, TimeCountsDownByTenAndWrapsAsAnInt) {
    auto road = Road();
    auto p = PlayerMidway(road[2]);
    EXPECT_EQ(240000, p->Time);
    const struct {
        Int before, after;
    } cases[] = {
        {240000, 239990},
        {5, -5},
        {std::numeric_limits<Int>::min() + 5, std::numeric_limits<Int>::max() - 4},
    };
    for (const auto& c : cases) {
        p->Time = c.before;
        p->Update();
        EXPECT_EQ(c.after, p->Time) << c.before;
    }
}

TEST_F(Car, FrictionAloneBelowAFifth) {
    auto road = Road();
    auto p = PlayerOn(road[10]);
    const struct {
        float speed, after;
    } cases[] = {
        {0.2f, 0.2f * 0.975f},
        {-0.2f, -0.2f * 0.975f},
        {std::nextafter(0.2f, 0.0f), 0.0f},
        {-std::nextafter(0.2f, 0.0f), 0.0f},
    };
    for (const auto& c : cases) {
        p->Speed = c.speed;
        p->Update();
        EXPECT_EQ(c.after, p->Speed) << c.speed;
    }
}

TEST_F(Car, BothKeysSpeedUpLikeRightWhileFacingLeft) {
    auto road = Road();
    auto right = PlayerMidway(road[5]);
    auto both = PlayerMidway(road[5]);
    for (int f = 0; f < 6; ++f) {
        rec->Press(plat::KEY_RIGHT);
        right->Update();
        rec->Press(plat::KEY_LEFT);
        both->Update();
        rec->Release(plat::KEY_LEFT);
        ASSERT_EQ(right->Speed, both->Speed);
        ASSERT_EQ(right->X, both->X);
        EXPECT_EQ(1, both->Dir);
        EXPECT_EQ(0, right->Dir);
    }
}

TEST_F(Car, HoldingLeftStopsAtTheFirstJunction) {
    auto chain = StraightChain(10, 0, 0, 10, 0);
    auto p = PlayerOn(chain[2]);
    rec->Press(plat::KEY_LEFT);
    bool arrived = false;
    for (int f = 0; f < 300; ++f) {
        p->TCar::Update();
        const float d = getdistance(p->X, p->Y, chain[0]->X2, chain[0]->Y2);
        if (d <= 0.25f) arrived = true;
        if (arrived) {
            ASSERT_EQ(chain[0], p->CurrentWire) << f;
            ASSERT_LE(d, 0.25f + 1e-4f) << f;
        }
        ASSERT_GE(p->X, 10.0f - 0.25f - 1e-4f) << f;
    }
    EXPECT_TRUE(arrived);
}

TEST_F(Car, SwitchesJustUnderOnePixelFromAnEnd) {
    // Segment 1 runs from x 10 to x 20; going backward the car still heads for x 20.
    const struct {
        float x, speed;
        int wire;
    } cases[] = {
        {18.75f, 0.25f, 1},   // lands exactly 1 from the end point
        {18.76f, 0.25f, 2},   // just under 1: on to the child
        {19.5f, -0.25f, 0},   // backward near the end point: back to the parent
        {10.75f, -0.25f, 1},  // lands exactly 1 from the start point
        {10.5f, -0.25f, 0},   // just under 1 from the start point
        {15.0f, -0.25f, 1},
        {15.0f, 0.25f, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        TCar::List.Clear();
        auto chain = StraightChain(6, 0, 0, 10, 0);
        auto p = PlayerOn(chain[1]);
        p->X = c.x;
        p->Y = 0;
        p->Speed = c.speed;
        p->TCar::Update();
        EXPECT_EQ(chain[c.wire], p->CurrentWire);
        EXPECT_EQ(c.x + 0.25f, p->X);
    }
}

TEST_F(Car, TiltFollowsTheChordAroundTheCar) {
    // A bent chain: every chord has its own direction.
    auto curve = [](int n) {
        std::vector<Point> pts;
        for (int i = 0; i <= n; ++i) pts.push_back({10.0f * i, 0.5f * i * i});
        return MakeChain(pts);
    };
    const struct {
        int segments, current, w1, w2;
    } cases[] = {
        {20, 2, 7, 12},    // game start: third segment
        {20, 1, 6, 11},    // after a level change: second segment
        {30, 15, 10, 20},  // in the middle
        {30, 27, 22, 29},  // near the end
        {6, 1, 5, 5},      // the last segment both ways
        {4, 0, 3, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.current);
        TCar::List.Clear();
        auto chain = curve(c.segments);
        auto p = PlayerOn(chain[c.current]);
        p->Update();
        const WirePtr& a = chain[c.w1];
        const WirePtr& b = chain[c.w2];
        EXPECT_EQ(static_cast<Int>(GetAngle(a->X1, a->Y1, b->X1, b->Y1) + 180), p->Angle);
    }
    const struct {
        const char* name;
        float dx, dy;
        int segments, current;
        Int angle;
    } straight[] = {
        {"right", 10, 0, 20, 10, 360},
        {"down", 0, 10, 20, 10, 450},
        {"up", 0, -10, 20, 10, 270},
        {"one point", 10, 0, 6, 1, 270},
    };
    for (const auto& c : straight) {
        SCOPED_TRACE(c.name);
        TCar::List.Clear();
        auto chain = StraightChain(c.segments, 0, 0, c.dx, c.dy);
        auto p = PlayerOn(chain[c.current]);
        p->Update();
        EXPECT_EQ(c.angle, p->Angle);
    }
}

// An obstacle picture big enough to overlap the car wherever it is tested.
std::shared_ptr<TSweet> BigObstacle(float x, float y) {
    auto s = TSweet::New();
    s->Img = Solid(400, 400, 200, 200);
    s->X = x;
    s->Y = y;
    return s;
}

TEST_F(Car, ObstaclesAreTestedOnlyCloserThan128) {
    const struct {
        float dx;
        bool hit;
    } cases[] = {{128.0f, false}, {127.5f, true}, {-128.0f, false}, {0.0f, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dx);
        TCar::List.Clear();
        TSweet::List.Clear();
        TParticle::List.Clear();
        auto chain = StraightChain(20, 0, 100, 10, 0);
        auto p = PlayerOn(chain[10]);
        BigObstacle(p->X + c.dx, p->Y);
        p->Update();
        EXPECT_EQ(c.hit ? 3 : 4, p->Live);
        EXPECT_EQ(c.hit ? 0u : 1u, TSweet::List.Count());
        EXPECT_EQ(c.hit ? 21u : 0u, TParticle::List.Count());
    }
}

TEST_F(Car, TwoHitsInAFrameCostTwoLives) {
    auto chain = StraightChain(20, 0, 100, 10, 0);
    auto p = PlayerOn(chain[10]);
    auto far = BigObstacle(p->X + 300, p->Y);
    BigObstacle(p->X + 10, p->Y);
    BigObstacle(p->X - 10, p->Y + 5);
    const float x = p->X, y = p->Y;
    p->Update();
    EXPECT_EQ(2, p->Live);
    EXPECT_EQ(42u, TParticle::List.Count());
    ASSERT_EQ(1u, TSweet::List.Count());
    EXPECT_EQ(far, TSweet::List.First());
    for (auto star : TParticle::List) {
        EXPECT_EQ(x, star->X);
        EXPECT_EQ(y, star->Y);
    }
}

TEST_F(Car, HeartsStayInTheWindowCorner) {
    auto chain = StraightChain(20, 0, 100, 10, 0);
    auto p = PlayerOn(chain[10]);
    p->Dir = 1;
    p->Angle = 380;
    ScrollX = 123;
    ScrollY = -45;
    p->Render();
    auto cars = DrawsOf(TCar::CarImage);
    ASSERT_EQ(1u, cars.size());
    EXPECT_EQ(p->X - 123, cars[0].x);
    EXPECT_EQ(p->Y + 45, cars[0].y);
    EXPECT_EQ(380.0f, cars[0].state.rotation);
    EXPECT_EQ(-1.0f, cars[0].state.scale_x);
    EXPECT_EQ(1.0f, cars[0].state.scale_y);
    auto hearts = DrawsOf(TPlayer::HeartImage);
    ASSERT_EQ(4u, hearts.size());
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(28.0f + 18 * i, hearts[i].x);
        EXPECT_EQ(32.0f, hearts[i].y);
        EXPECT_EQ(0.0f, hearts[i].state.rotation);
        EXPECT_EQ(1.0f, hearts[i].state.scale_x);
    }
    EXPECT_EQ(0.0f, plat::GetRotation());
    float sx = 0, sy = 0;
    plat::GetScale(sx, sy);
    EXPECT_EQ(1.0f, sx);
    EXPECT_EQ(1.0f, sy);
}

// The game-over menu opens in the draw step of the frame that took the last
// lives; its buttons are picked with the mouse by the headless script.
TEST_F(Car, LastLivesOpenTheGameOverMenu) {
    for (int row : {300, 400}) {
        SCOPED_TRACE(row);
        TCar::List.Clear();
        TSweet::List.Clear();
        TParticle::List.Clear();
        rec = &plat::headless::Install();
        ASSERT_TRUE(plat::Graphics(800, 600, 0, 60, 0));
        auto chain = StraightChain(20, 0, 100, 10, 0);
        auto p = PlayerOn(chain[10]);
        p->Live = 1;
        BigObstacle(p->X + 10, p->Y);
        BigObstacle(p->X - 10, p->Y);
        p->Update();
        EXPECT_EQ(-1, p->Live);

        const int shown = rec->presents + 1;
        rec->At(shown, [this, row] {
            rec->MoveMouse(400, row);
            rec->MouseButton(1, true);
        });
        bool restarted = false, ended = false;
        int code = -1;
        try {
            p->Render();
        } catch (const RestartGame&) {
            restarted = true;
        } catch (const plat::AppExit& e) {
            ended = true;
            code = e.code;
        }
        EXPECT_EQ(row == 300, restarted);
        EXPECT_EQ(row == 400, ended);
        if (ended) {
            EXPECT_EQ(0, code);
        }
        EXPECT_EQ(4, p->Live);
        // The menu's first frame: the draw step itself drew no hearts, the
        // menu's redraw of the scene four, and the title.
        ASSERT_EQ(shown, rec->presents);
        int hearts = 0;
        bool title = false;
        for (const plat::DrawCall& c : rec->presented) {
            if (c.image == TPlayer::HeartImage && c.kind == plat::DrawKind::Image) ++hearts;
            if (c.kind == plat::DrawKind::Text && c.text == "Game Over") title = true;
        }
        EXPECT_EQ(4, hearts);
        EXPECT_TRUE(title);
    }
}

// A level folder with a hand-made track cache, in a scratch working directory.
class CarLevelChange : public Car {
protected:
    void SetUp() override {
        Car::SetUp();
        old_ = fs::current_path();
        dir_ = fs::temp_directory_path() / ("frostline_play_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "gfx" / "track1");
        std::ofstream(dir_ / "gfx" / "track1" / "setting.txt") << "100000000\n100000000\n0\n";
        std::ofstream cache(dir_ / "gfx" / "track1" / "data.txt", std::ios::binary);
        for (int i = 0; i < 12; ++i) {
            const float rec4[4] = {1000.0f + 20 * i, 900.0f, 1000.0f + 20 * (i + 1), 900.0f};
            cache.write(reinterpret_cast<const char*>(rec4), sizeof rec4);
        }
        cache.close();
        fs::current_path(dir_);
    }
    void TearDown() override {
        fs::current_path(old_);
        fs::remove_all(dir_);
        Car::TearDown();
    }
    fs::path old_, dir_;
};

TEST_F(CarLevelChange, LevelEndsInTheUpdateThatReachesTheLastSegment) {
    auto chain = StraightChain(6, 0, 300, 10, 0);
    TGameMap::FirstWire = chain[0];
    auto p = PlayerOn(chain[4]);
    p->X = 47.5f;  // heads for 50
    p->Speed = 1.0f;
    p->Dir = 1;
    p->Live = 2;
    ScrollX = 77;
    ScrollY = 66;
    p->Update();  // 48.5: 1.5 px to go
    EXPECT_EQ(chain[4], p->CurrentWire);
    EXPECT_EQ(0, TGameMap::Level);
    p->Speed = 1.0f;
    p->Update();  // 49.25 is within 1 of the end: onto the last segment, and the level ends
    EXPECT_EQ(1, TGameMap::Level);
    ASSERT_TRUE(TGameMap::FirstWire);
    EXPECT_NE(chain[0], TGameMap::FirstWire);
    EXPECT_EQ(TGameMap::FirstWire->Child, p->CurrentWire);
    EXPECT_EQ(1040.0f, p->X);
    EXPECT_EQ(900.0f, p->Y);
    EXPECT_EQ(4, p->Live);
    EXPECT_EQ(0.0f, ScrollX);
    EXPECT_EQ(0.0f, ScrollY);
    EXPECT_EQ(1.0f * 0.975f, p->Speed);  // kept
    EXPECT_EQ(1, p->Dir);

    // Then the camera glides a 25th of the way toward (X - 400, Y - 300) per update.
    float cx = 0, cy = 0;
    for (int u = 0; u < 5; ++u) {
        p->Update();
        const float tx = p->X - 400, ty = p->Y - 300;
        EXPECT_NEAR(cx + (tx - cx) / 25, ScrollX, 1e-3);
        EXPECT_NEAR(cy + (ty - cy) / 25, ScrollY, 1e-3);
        cx = ScrollX;
        cy = ScrollY;
    }
}

TEST_F(CarLevelChange, StandingOnTheLastSegmentEndsTheLevelAtOnce) {
    // A three-segment chain: the game's start segment is already the last.
    auto chain = StraightChain(3, 0, 300, 10, 0);
    TGameMap::FirstWire = chain[0];
    auto p = PlayerOn(chain[2]);
    p->Update();
    EXPECT_EQ(1, TGameMap::Level);
    EXPECT_EQ(TGameMap::FirstWire->Child, p->CurrentWire);
}

}  // namespace
}  // namespace playtest
