// Houses, the sleigh, presents and the chimney test.
#include "support.h"

using namespace sdtest;
using sleigh::THouse;
using sleigh::TMessage;
using sleigh::TPlayerState;
using sleigh::TPresent;

namespace {

class HouseTest : public GameTest {};

// Updating an empty house list spawns one house at the right edge (x 1000) with y in 250..420.
TEST_F(HouseTest, EmptyListGetsAHouseAtTheRightEdge) {
    THouse::updateAll();
    ASSERT_EQ(THouse::list.Count(), 1u);
    auto h = THouse::list.Last();
    EXPECT_EQ(h->x, 1000);
    EXPECT_GE(h->y, 250);
    EXPECT_LE(h->y, 420);
    EXPECT_EQ(std::make_tuple(h->chimneyX, h->chimneyY, h->chimneywidth), std::make_tuple(195, 16, 83));
}

// A house spawns when the newest house is at x 495 (not at 500) and fewer than five houses exist.
// Four houses at x 0 gain a fifth; five gain none.
TEST_F(HouseTest, SpawnRuleLooksAtCountAndNewestHouse) {
    struct Case {
        // Oldest first, so the last entry is the newest house that the rule checks.
        std::vector<int> xs;  // oldest first
        size_t after;
    };
    const Case cases[] = {
        {{500}, 1}, {{495}, 2}, {{-100, 500}, 2}, {{495, 600}, 2},
        {{0, 0, 0, 0}, 5}, {{0, 0, 0, 0, 0}, 5},
    };
    for (const auto& c : cases) {
        THouse::list.Clear();
        for (int x : c.xs) PutHouse(x, 300);
        THouse::updateAll();
        EXPECT_EQ(THouse::list.Count(), c.after) << "newest at " << c.xs.back() << ", " << c.xs.size() << " houses";
        if (c.after > c.xs.size()) {
            EXPECT_EQ(THouse::list.Last()->x, 1000);
        }
    }
}

// A house at -300 stays, scrolls 5 to -305 and is drawn there. At -305 it is removed first, so it
// is neither scrolled nor drawn.
TEST_F(HouseTest, HouseLeavesOnlyPastMinus300BeforeScrollAndDraw) {
    struct Case {
        int x;
        bool stays;
    };
    for (const auto& c : {Case{-300, true}, Case{-305, false}}) {
        rec_ = &plat::headless::Install();
        Start();
        auto h = PutHouse(c.x, 300, 0, 2);
        Frame();
        EXPECT_EQ(THouse::list.Contains(h.get()), c.stays) << c.x;
        EXPECT_EQ(h->x, c.stays ? c.x - 5 : c.x) << "removed houses are not scrolled";
        bool drawnThere = false;
        for (const auto* d : DrawsOf(rec().presented, THouse::images[2]))
            if (d->x == static_cast<float>(h->x) && d->y == 300.0f) drawnThere = true;
        EXPECT_EQ(drawnThere, c.stays) << c.x;
    }
}

// The first house spawns at 1000 and is scrolled to 995 before its first draw. It then moves 5 per
// frame down to -305, giving (995 + 305) / 5 + 1 = 261 drawn frames.
TEST_F(HouseTest, AHouseIsDrawnIn261FramesAndAtMostThreeExist) {
    Start();
    Frame();
    auto first = THouse::list.First();
    ASSERT_NE(first, nullptr);
    std::vector<int> drawnAt;
    size_t most = 0;
    // Keeps the clock far from zero so the 2000 frames run without a game over.
    TPlayerState::time = 1000.0f;
    auto note = [&] {
        most = std::max(most, THouse::list.Count());
        if (!THouse::list.Contains(first.get())) return;
        for (const auto* d : DrawsOf(rec().presented, THouse::images[first->imagenr]))
            if (d->x == static_cast<float>(first->x) && d->y == static_cast<float>(first->y))
                drawnAt.push_back(first->x);
    };
    note();
    for (int n = 2; n <= 2000; ++n) {
        Frame();
        note();
    }
    ASSERT_EQ(drawnAt.size(), 261u);
    EXPECT_EQ(drawnAt.front(), 995);
    EXPECT_EQ(drawnAt.back(), -305);
    EXPECT_EQ(most, 3u);
}

class PresentTest : public GameTest {};

// Two taps before one frame give a single present, and the second tap is not carried into the next
// frame. Holding Space for 30 frames adds only one present, and releasing adds none.
TEST_F(PresentTest, OnePresentPerFrameAndNoneWhileHeld) {
    Start();
    rec().Tap(plat::KEY_SPACE);
    rec().Tap(plat::KEY_SPACE);
    Frame();
    EXPECT_EQ(TPresent::list.Count(), 1u);
    Frame();
    EXPECT_EQ(TPresent::list.Count(), 1u);
    rec().Press(plat::KEY_SPACE);
    Frames(30);
    EXPECT_EQ(TPresent::list.Count(), 2u);
    rec().Release(plat::KEY_SPACE);
    Frames(5);
    EXPECT_EQ(TPresent::list.Count(), 2u);
}

// A new present starts at (430, 120). The sleigh is drawn at (300, 0).
TEST_F(PresentTest, DroppedAtTheSleighAndDrawnThere) {
    Start();
    rec().Tap(plat::KEY_SPACE);
    Frame();
    ASSERT_EQ(TPresent::list.Count(), 1u);
    auto p = TPresent::list.First();
    EXPECT_EQ(std::make_pair(p->x, p->y), std::make_pair(430, 120));
    const auto draws = DrawsOf(rec().presented, TPresent::images[p->imagenr]);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(std::make_pair(draws[0]->x, draws[0]->y), std::make_pair(430.0f, 120.0f));
    const auto sleighDraws = DrawsOf(rec().presented, sleigh::screen->sleigh->image);
    ASSERT_EQ(sleighDraws.size(), 1u);
    EXPECT_EQ(std::make_pair(sleighDraws[0]->x, sleighDraws[0]->y), std::make_pair(300.0f, 0.0f));
}

// Each update moves the present 5 right before the chimney test, so a present dropped at 430 is
// tested at 435.
TEST_F(PresentTest, FirstChimneyTestSeesX435) {
    // A window whose left edge is just at 435 catches the new present; one pixel
    // further right it does not.
    for (const auto& [hx, hit] : {std::pair{264, true}, std::pair{265, false}}) {
        rec_ = &plat::headless::Install();
        Start();
        PutHouse(hx, 100);
        rec().Tap(plat::KEY_SPACE);
        Frame();
        EXPECT_EQ(TPlayerState::score, hit ? 100 : 0) << hx;
        EXPECT_EQ(TPresent::list.Count(), hit ? 0u : 1u) << hx;
    }
}

TEST_F(PresentTest, FallRowsAndFallOut) {
    Start();
    rec().Tap(plat::KEY_SPACE);
    Frame();
    auto p = TPresent::list.First();
    ASSERT_NE(p, nullptr);
    // The fall speed grows by 0.1962 each update and y is truncated each time, so y cannot move
    // until the speed passes 1. That happens at update 6 (1.177), giving row 121.
    const std::map<int, int> rows = {{1, 120}, {5, 120}, {6, 121}, {20, 150}, {40, 260},
                                     {50, 345}, {60, 449}, {75, 641}};
    for (int n = 1; n <= 75; ++n) {
        if (n > 1) Frame();
        if (rows.count(n)) {
            EXPECT_EQ(p->y, rows.at(n)) << "after update " << n;
        }
        // The present moves 5 right each update and the scroll moves it 5 left, so it is drawn at
        // 430 every frame.
        EXPECT_EQ(p->x, 430) << "drawn at 430 after update " << n;
    }
    const float before = TPlayerState::time;
    Frame();  // the 76th update
    EXPECT_EQ(p->y, 655);
    EXPECT_EQ(p->x, 435);  // removed before the scroll
    EXPECT_FALSE(TPresent::list.Contains(p.get()));
    // The fall-out takes 10 s and the frame's tick takes 0.025 s.
    EXPECT_FLOAT_EQ(TPlayerState::time, before - 10.0f - 0.025f);
    // The red "-10s" made at (435, 655), updated and scrolled before its first draw.
    const auto* m = FindText(rec().presented, "-10s");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(std::make_pair(m->x, m->y), std::make_pair(433.0f, 654.0f));
    EXPECT_EQ(std::make_tuple(m->state.r, m->state.g, m->state.b), std::make_tuple(255, 0, 0));
}

// Only y above 650 counts as fallen out: row 650 stays and 651 costs 10 s with one message.
TEST_F(PresentTest, FallsOutOnlyBelowRow650) {
    // The first update moves no row (speed below a pixel): the start row is the tested row.
    for (const auto& [row, out] : {std::pair{650, false}, std::pair{651, true}}) {
        TPresent::list.Clear();
        TMessage::list.Clear();
        TPlayerState::time = 50.0f;
        TPresent::Create(430, row);
        TPresent::updateAll();
        EXPECT_EQ(TPresent::list.Count(), out ? 0u : 1u) << row;
        EXPECT_EQ(TMessage::list.Count(), out ? 1u : 0u) << row;
        EXPECT_EQ(TPlayerState::time, out ? 40.0f : 50.0f) << row;
    }
}

// Repeats the fall in the test: float speed plus 0.1962 per update, y truncated to whole rows each
// step. Each update must match it exactly, up to row 655 at update 76.
TEST_F(PresentTest, YSpeedAndMovesAreExact) {
    TPresent::Create(430, 120);
    auto p = TPresent::list.First();
    float v = 0.0f;
    double y = 120;
    for (int n = 1; n <= 76; ++n) {
        p->update();
        v = v + 0.1962f;
        y = static_cast<int>(y + static_cast<double>(v));
        if (n < 76) {
            ASSERT_EQ(p->y, static_cast<int>(y)) << n;
        }
        ASSERT_EQ(p->yspeed, v) << n;
    }
    EXPECT_EQ(p->y, 655);
}

// Chimney window of a house at (200, 300): x from 371 to 452, y from 307 to 325.
TEST_F(PresentTest, ChimneyBoundsAreStrict) {
    struct Case {
        int dx, dy;
        bool hit;
    };
    // A hit needs dx in 171..252 and dy in 7..25, bounds included. The last four cases test both
    // bounds at once.
    const Case cases[] = {
        {170, 16, false}, {171, 16, true}, {252, 16, true}, {253, 16, false},
        {200, 6, false},  {200, 7, true},  {200, 25, true}, {200, 26, false},
        {171, 7, true},   {252, 25, true}, {170, 6, false}, {253, 26, false},
    };
    for (const auto& c : cases) {
        THouse::list.Clear();
        TPresent::list.Clear();
        TMessage::list.Clear();
        TPlayerState::score = 0;
        TPlayerState::time = 50.0f;
        PutHouse(200, 300);
        // One update moves x by 5 and leaves y (speed below a pixel).
        TPresent::Create(200 + c.dx - 5, 300 + c.dy);
        TPresent::updateAll();
        EXPECT_EQ(TPlayerState::score, c.hit ? 100 : 0) << c.dx << "," << c.dy;
        EXPECT_EQ(TPresent::list.Count(), c.hit ? 0u : 1u) << c.dx << "," << c.dy;
    }
}

// A good house gives 100 points, 20 s and a green "+20s". A bad house takes 30 s, clamped at 0,
// and shows a red "-30s". Either way the present leaves, and one message with alpha 2 appears
// where the present was tested.
TEST_F(PresentTest, OutcomesOfAChimneyHit) {
    struct Case {
        int badkids;
        float start;
        const char* text;
        int r, g, b;
        int score;
        float time;
    };
    const Case cases[] = {
        {0, 50.0f, "+20s", 0, 255, 0, 100, 70.0f},
        {1, 50.0f, "-30s", 255, 0, 0, 0, 20.0f},
        {1, 10.0f, "-30s", 255, 0, 0, 0, 0.0f},
    };
    for (const auto& c : cases) {
        THouse::list.Clear();
        TPresent::list.Clear();
        TMessage::list.Clear();
        TPlayerState::score = 0;
        TPlayerState::time = c.start;
        PutHouse(200, 300, c.badkids);
        // After the 5-step move the present is at (395, 310), inside the window x 371..452 and y
        // 307..325.
        TPresent::Create(390, 310);
        TPresent::updateAll();
        EXPECT_EQ(TPlayerState::score, c.score);
        EXPECT_EQ(TPlayerState::time, c.time);
        EXPECT_EQ(TPresent::list.Count(), 0u);
        ASSERT_EQ(TMessage::list.Count(), 1u);
        auto m = TMessage::list.Last();
        EXPECT_EQ(m->text, c.text);
        EXPECT_EQ(std::make_tuple(m->red, m->green, m->blue), std::make_tuple(c.r, c.g, c.b));
        EXPECT_EQ(std::make_pair(m->x, m->y), std::make_pair(395, 310));
        EXPECT_EQ(m->alpha, 2.0f);
    }
}

TEST_F(PresentTest, APresentScoresAtMostOnce) {
    // Two windows on the same spot: the present leaves at its first match.
    PutHouse(200, 300);
    PutHouse(200, 300);
    TPresent::Create(390, 310);
    // The second update finds no present left, so the score and time stay at one hit.
    TPresent::updateAll();
    TPresent::updateAll();
    EXPECT_EQ(TPlayerState::score, 100);
    EXPECT_EQ(TPlayerState::time, 100.0f);
    EXPECT_EQ(TMessage::list.Count(), 1u);
}

// During the game-over sequence the present is moved once more in the ending frame and then stays
// frozen. The houses do not scroll or spawn, and a Space tap on every present drops nothing. The
// sequence runs 201 frames and exits with code 0.
TEST_F(PresentTest, NothingFallsOrScrollsDuringTheGameOverSequence) {
    Start();
    rec().Tap(plat::KEY_SPACE);
    Frames(10);
    auto p = TPresent::list.First();
    ASSERT_NE(p, nullptr);
    auto h = THouse::list.First();
    const int houseX = h->x;  // the last frame of play does not scroll
    const size_t houses = THouse::list.Count();
    TPlayerState::time = 0.01f;
    int frames = 0;
    std::pair<int, int> presentAt;
    rec().on_present = [&](int) {
        if (++frames == 1) presentAt = {p->x, p->y};  // moved once more, then frozen
        EXPECT_EQ(std::make_pair(p->x, p->y), presentAt);
        EXPECT_EQ(h->x, houseX);
        EXPECT_EQ(THouse::list.Count(), houses);
        EXPECT_EQ(TPresent::list.Count(), 1u);
        EXPECT_EQ(DrawsOf(rec().presented, TPresent::images[p->imagenr]).size(), 1u);
        rec().Tap(plat::KEY_SPACE);
    };
    auto code = ExitCodeOf([&] { Frame(); });
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 0);
    EXPECT_EQ(frames, 201);
}

}  // namespace
