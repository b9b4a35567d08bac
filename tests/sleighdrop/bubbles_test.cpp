// Quarrel bubbles: motion, fading, reappearing, drawing state and the bound.
#include <cmath>

#include "support.h"

using namespace sdtest;
using sleigh::TArgue;
using sleigh::THouse;
using sleigh::TPlayerState;

namespace {

class BubbleTest : public GameTest {};

// Builds a bubble with the given fields and appends it to the shared TArgue::list, so that
// update(), outOfPlay() and the list checks all see it; the returned handle lets the test read it
// back.
std::shared_ptr<TArgue> PutBubble(const std::shared_ptr<THouse>& h, int x, int y, int rotation, float alpha,
                                  int imagenr = 1) {
    auto a = std::make_shared<TArgue>();
    a->imagenr = imagenr;
    a->house = h;
    a->x = x;
    a->y = y;
    a->rotation = rotation;
    a->alpha = alpha;
    TArgue::list.AddLast(a);
    return a;
}

TEST_F(BubbleTest, TurnWrapsToZeroNever360) {
    auto h = PutHouse(500, 300, 1);
    // Each update turns the bubble by 5 degrees, and a turn that reaches 360 is stored as 0, so
    // 355 goes to 0.
    const std::pair<int, int> cases[] = {{0, 5}, {350, 355}, {355, 0}};
    for (const auto& [from, to] : cases) {
        auto a = PutBubble(h, 600, 400, from, 0.5f);
        a->update();
        EXPECT_EQ(a->rotation, to) << from;
    }
}

TEST_F(BubbleTest, LowStartAlphaReappearsAtOnceKeepingTurnAndImage) {
    auto h = PutHouse(500, 300, 1);
    auto a = PutBubble(h, 0, 0, 40, 0.005f, 2);
    a->update();
    EXPECT_EQ(a->alpha, 1.0f);
    EXPECT_GE(a->x, 550);
    EXPECT_LE(a->x, 800);
    EXPECT_GE(a->y, 350);
    EXPECT_LE(a->y, 600);
    EXPECT_EQ(a->rotation, 45);
    EXPECT_EQ(a->imagenr, 2);
    EXPECT_EQ(a->house, h);
}

// From alpha 1 the bubble fades for exactly 100 updates while rising 3 rows each (500 - 300 =
// 200). The 101st update brings it back. Over the cycle 101 turns of 5 give 505 degrees, which is
// 145 after one wrap.
TEST_F(BubbleTest, FullCycleIs101Updates) {
    auto h = PutHouse(500, 300, 1);
    auto a = PutBubble(h, 600, 500, 0, 1.0f);
    for (int i = 0; i < 100; ++i) a->update();
    EXPECT_GT(a->alpha, 0.0f);
    EXPECT_LT(a->alpha, 1e-6f);
    EXPECT_EQ(a->y, 200);  // rose 300 without reappearing
    EXPECT_EQ(a->x, 600);
    a->update();
    EXPECT_EQ(a->alpha, 1.0f);
    EXPECT_EQ(a->rotation, 145);  // 505 degrees, wrapped once
}

TEST_F(BubbleTest, CreateFromHouse) {
    auto h = PutHouse(1000, 300, 1);
    // Three hundred draws spread the random picks, so the min and max checks test the whole box
    // from x+50 to x+300, which is 1050..1300 for a house at 1000.
    for (int i = 0; i < 300; ++i) TArgue::Create(h);
    int minX = 9999, maxX = -9999;
    for (auto a : TArgue::list) {
        minX = std::min(minX, a->x);
        maxX = std::max(maxX, a->x);
        EXPECT_GE(a->y, 350);
        EXPECT_LE(a->y, 600);
        EXPECT_GE(a->alpha, 0.0f);
        EXPECT_LT(a->alpha, 1.0f);
        EXPECT_GE(a->imagenr, 0);
        EXPECT_LE(a->imagenr, 2);
        // New bubbles start unturned, half-faded below 1, with a picture number from 0 to 2.
        EXPECT_EQ(a->rotation, 0);
    }
    EXPECT_GE(minX, 1050);
    EXPECT_LE(maxX, 1300);
}

// Over 200 fresh houses this checks that THouse::New makes three bubbles for a house with bad kids
// and none otherwise. A new house sits at x 1000, so its bubbles fall in 1050..1300.
TEST_F(BubbleTest, OnlyBadKidsHousesHaveBubblesExactlyThree) {
    int bad = 0;
    for (int i = 0; i < 200; ++i) {
        const size_t before = TArgue::list.Count();
        auto h = THouse::New();
        const size_t made = TArgue::list.Count() - before;
        EXPECT_EQ(made, h->badkids ? 3u : 0u);
        for (auto a : TArgue::list)
            if (a->house == h) {
                EXPECT_GE(a->x, 1050);
                EXPECT_LE(a->x, 1300);
            }
        bad += h->badkids;
        THouse::list.Clear();
    }
    // Loose bounds around 40 expected bad houses (one in five of 200), wide enough to absorb
    // random spread.
    EXPECT_GT(bad, 10);  // about one in five
    EXPECT_LT(bad, 80);
}

TEST_F(BubbleTest, DrawRestoresAlphaAndWholeDegreeRotation) {
    Start();
    auto h = PutHouse(500, 300, 1);
    auto a = PutBubble(h, 600, 400, 35, 0.4f, 0);
    // Sets the current rotation to 12.7 before the draw, so the check below shows that it comes
    // back as the whole degree 12 while alpha comes back exactly.
    plat::SetRotation(12.7f);
    plat::SetAlpha(0.3f);
    plat::Cls();
    a->draw();
    EXPECT_EQ(plat::GetRotation(), 12.0f);
    EXPECT_EQ(plat::GetAlpha(), 0.3f);
    const auto draws = DrawsOf(rec().frame, TArgue::images[0]);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0]->state.rotation, 35.0f);
    EXPECT_EQ(draws[0]->state.alpha, 0.4f);
    EXPECT_EQ(std::make_pair(draws[0]->x, draws[0]->y), std::make_pair(600.0f, 400.0f));
    // Centred handle: the picture's centre lies at the drawn point.
    float cx = 0, cy = 0;
    // The mean of the four drawn corners gives the picture's centre.
    for (const auto& v : draws[0]->corners) {
        cx += v.x / 4;
        cy += v.y / 4;
    }
    EXPECT_NEAR(cx, 600.0f, 1e-3f);
    EXPECT_NEAR(cy, 400.0f, 1e-3f);
}

// Reach of the fixture bubble pictures at any turn: half their diagonal.
const double kReach = 0.5 * std::hypot(kArgueW, kArgueH);  // 25

// A bubble whose house is still in THouse::list is never out of play. Once the house is gone, the
// bubble is out when x + 25 < 0, so -26 is out and -25 stays.
TEST_F(BubbleTest, OutOfPlayRule) {
    Start();  // the pictures give the reach
    struct Case {
        bool houseInList;
        int x;
        bool out;
    };
    const Case cases[] = {
        {true, -1000, false},  // the house still scrolls: its bubbles come back
        {false, -26, true},    {false, -25, false}, {false, -5, false},   {false, 600, false},
    };
    // The boundary cases -26 and -25 depend on this reach being exactly 25.
    ASSERT_EQ(kReach, 25.0);
    for (const auto& c : cases) {
        THouse::list.Clear();
        auto h = std::make_shared<THouse>();
        h->x = -305;
        if (c.houseInList) THouse::list.AddLast(h);
        auto a = PutBubble(h, c.x, 300, 45, 0.5f);
        EXPECT_EQ(a->outOfPlay(), c.out) << c.x << (c.houseInList ? " house in list" : " house gone");
    }
}

// A house at x -305 that is not in THouse::list gives reappearance x from -305+50 = -255 to
// -305+300 = -5. The update drops a bubble that comes back left of -25, so only landings in
// -25..-5 stay in the list.
TEST_F(BubbleTest, BubblesOfAGoneHouseReappearBesideItAndLeaveWhenUnseen) {
    Start();
    auto h = std::make_shared<THouse>();
    h->x = -305;
    h->y = 300;
    int minX = 9999, maxX = -9999, kept = 0;
    for (int i = 0; i < 2000; ++i) {
        auto a = PutBubble(h, 0, 0, 0, 0.001f);
        a->update();
        minX = std::min(minX, a->x);
        maxX = std::max(maxX, a->x);
        EXPECT_GE(a->y, 350);
        EXPECT_LE(a->y, 600);
        const bool inList = TArgue::list.Contains(a.get());
        EXPECT_EQ(inList, a->x + kReach >= 0) << a->x;
        kept += inList;
        // Emptied each round so every round starts with just the one bubble under test.
        TArgue::list.Clear();
    }
    EXPECT_EQ(minX, -255);
    EXPECT_EQ(maxX, -5);
    EXPECT_GT(kept, 0);
}

// Over 20000 frames, with the clock pinned high every frame so the game never ends, the bubble
// list never holds more than 12. A new bad house is counted whenever the newest house changes.
TEST_F(BubbleTest, BubbleListStaysBoundedOverALongGame) {
    Start();
    size_t most = 0;
    int badHouses = 0;
    std::shared_ptr<THouse> last;
    for (int n = 1; n <= 20000; ++n) {
        TPlayerState::time = 1000.0f;
        Frame();
        if (THouse::list.Last() != last) {
            last = THouse::list.Last();
            badHouses += last->badkids;
        }
        most = std::max(most, TArgue::list.Count());
    }
    EXPECT_GT(badHouses, 10);
    // Three houses at most, plus the bubbles of one that just left.
    EXPECT_LE(most, 12u);
}

TEST_F(BubbleTest, GoneHouseBubblesStayDuringGameOverSequence) {
    // No scroll in the sequence: a bubble beside a gone house keeps rising in place.
    Start();
    auto h = std::make_shared<THouse>();
    h->x = -305;
    h->y = 300;
    auto a = PutBubble(h, -10, 500, 0, 0.9f);
    // Small enough that this frame's clock tick ends play and starts the game-over sequence.
    TPlayerState::time = 0.01f;
    int frames = 0;
    // Runs at each present of the sequence: for the first 80 presents the bubble must keep x -10
    // and stay listed.
    rec().on_present = [&](int) {
        ++frames;
        if (frames <= 80) {
            EXPECT_EQ(a->x, -10);
            EXPECT_TRUE(TArgue::list.Contains(a.get()));
        }
    };
    // The sequence ends the run with an exit code that ExitCodeOf captures; its 201 presents are
    // counted above.
    auto code = ExitCodeOf([&] { Frame(); });
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(frames, 201);
}

}  // namespace
