// Frame-level timing of the objects and the bounds of every list over a long run.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <set>

#include "support.h"

using namespace sdtest;
using sleigh::TArgue;
using sleigh::THouse;
using sleigh::TMessage;
using sleigh::TPlayerState;
using sleigh::TPresent;
using sleigh::TSnowflake;

namespace {

class LifecycleTest : public GameTest {};

// A named pipe in place of a picture is a file that cannot be read: start-up
// ends naming it instead of waiting for a writer. The alarm ends the test
// program should it wait all the same.
TEST(SleighdropStartUpWithAPipe, EndsWithAMessageNamingThePicture) {
    const auto old = fs::current_path();
    for (const char* file : {"sleigh.png", "argue3.png"}) {  // before and after the window opens
        SCOPED_TRACE(file);
        TempMedia media(std::string("pipe-") + file, file);
        ASSERT_EQ(mkfifo((media.dir / "media" / file).c_str(), 0600), 0);
        fs::current_path(media.dir);
        auto& rec = plat::headless::Install();
        testing::internal::CaptureStderr();
        alarm(20);
        const int code = RunMain();
        alarm(0);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, 1);
        EXPECT_NE(err.find(std::string("Sleighdrop: cannot load the picture \"media/") + file + "\""),
                  std::string::npos) << err;
        EXPECT_EQ(rec.presents, 0);
        fs::current_path(old);
    }
    sleigh::SetupClasses();
}

// Back to front: background, heads-up text, presents, houses, sleigh, messages,
// bubbles, snowflakes; each layer drawn at the frame's base state.
TEST_F(LifecycleTest, FrameDrawsBackToFront) {
    Start();
    PutHouse(600, 300, 1);
    TArgue::Create(THouse::list.Last());
    rec().Tap(plat::KEY_SPACE);
    Frame();
    const auto& f = rec().presented;
    auto layerOf = [&](const plat::DrawCall& c) -> int {
        if (c.image == sleigh::screen->background) return 0;
        if (c.kind == plat::DrawKind::Text && (c.text.rfind("Punkte: ", 0) == 0 || c.text.rfind("Zeit: ", 0) == 0))
            return 1;
        for (const auto& img : TPresent::images)
            if (c.image == img) return 2;
        for (const auto& img : THouse::images)
            if (c.image == img) return 3;
        if (c.image == sleigh::screen->sleigh->image) return 4;
        if (c.kind == plat::DrawKind::Text) return 5;
        for (const auto& img : TArgue::images)
            if (c.image == img) return 6;
        for (auto fl : TSnowflake::list)
            if (c.image == fl->image) return 7;
        return -1;
    };
    std::vector<int> layers;
    for (const auto& c : f) layers.push_back(layerOf(c));
    std::set<int> seen(layers.begin(), layers.end());
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_TRUE(std::is_sorted(layers.begin(), layers.end()));
    for (size_t i = 0; i < f.size(); ++i) {
        if (layers[i] == 5 || layers[i] == 6 || layers[i] == 7) continue;  // these set their own
        EXPECT_EQ(std::make_tuple(f[i].state.r, f[i].state.g, f[i].state.b), std::make_tuple(255, 255, 255)) << i;
        EXPECT_EQ(f[i].state.alpha, 1.0f) << i;
        EXPECT_EQ(f[i].state.rotation, 0.0f) << i;
    }
}

TEST_F(LifecycleTest, HousesComeEvery101Frames505Apart) {
    Start();
    TPlayerState::time = 1000.0f;
    std::vector<int> madeIn;
    std::shared_ptr<THouse> last;
    for (int n = 1; n <= 520; ++n) {
        std::shared_ptr<THouse> before = THouse::list.Last();
        Frame();
        if (THouse::list.Last() != before) {
            madeIn.push_back(n);
            if (before) {
                EXPECT_EQ(before->x, 490);  // seen at 495 before the frame, then scrolled
            }
            EXPECT_EQ(THouse::list.Last()->x, 995);
        }
    }
    ASSERT_EQ(madeIn.size(), 6u);
    EXPECT_EQ(madeIn[0], 1);
    for (size_t i = 1; i < madeIn.size(); ++i) EXPECT_EQ(madeIn[i] - madeIn[i - 1], 101) << i;
}

// A "-10s" made in the frame in which the clock runs out: that frame does not
// scroll, so it stays at the fall-out x, and it is gone one frame before the
// game-over lines.
TEST_F(LifecycleTest, FallOutInTheLastFrameIsNeverScrolledAndLeavesFirst) {
    Start();
    rec().Tap(plat::KEY_SPACE);
    Frames(75);
    THouse::list.Clear();
    TArgue::list.Clear();
    TMessage::list.Clear();
    TPlayerState::time = 5.0f;
    std::shared_ptr<TMessage> fail;
    int frames = 0, failLast = 0, overLast = 0;
    rec().on_present = [&](int) {
        ++frames;
        if (!fail)
            for (auto m : TMessage::list)
                if (m->text == "-10s") fail = m;
        if (const auto* t = FindText(rec().presented, "-10s")) {
            failLast = frames;
            EXPECT_EQ(t->x, 435.0f);
        }
        if (FindText(rec().presented, "Game over")) overLast = frames;
    };
    auto code = ExitCodeOf([&] { Frame(); });
    ASSERT_TRUE(code.has_value());
    ASSERT_NE(fail, nullptr);
    EXPECT_EQ(frames, 201);
    EXPECT_EQ(overLast, 200);
    EXPECT_EQ(failLast, 199);
}

TEST_F(LifecycleTest, NewFlakeIsDrawnAtTheTopInItsFrameAndFallsFromTheNext) {
    Start();
    auto leaving = TSnowflake::list.First();
    leaving->y = 680.0f;
    Frame();
    EXPECT_FALSE(TSnowflake::list.Contains(leaving.get()));
    auto f = TSnowflake::list.Last();
    EXPECT_EQ(f->y, 0.0f);
    const auto d = DrawsOf(rec().presented, f->image);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0]->y, 0.0f);
    Frame();
    EXPECT_EQ(f->y, 1.0f);
}

// Every random draw reaches both of its bounds and nothing outside them.
TEST_F(LifecycleTest, RandomDrawsCoverTheirWholeRange) {
    struct Range {
        const char* what;
        int lo, hi;
        int seenLo = 1 << 30, seenHi = -(1 << 30);
        void See(int v) {
            seenLo = std::min(seenLo, v);
            seenHi = std::max(seenHi, v);
        }
    };
    Range houseImage{"house imagenr", 0, 3}, houseY{"house y", 250, 420}, presentImage{"present imagenr", 0, 2},
        bubbleImage{"bubble imagenr", 0, 2}, bubbleDx{"bubble x - house x", 50, 300},
        bubbleDy{"bubble y - house y", 50, 300}, flakeSize{"flake size", 10, 25}, flakeSiny{"flake siny", 0, 360};
    int bad = 0;
    const int kHouses = 6000;
    for (int i = 0; i < kHouses; ++i) {
        auto h = THouse::New();
        houseImage.See(h->imagenr);
        houseY.See(h->y);
        bad += h->badkids;
        THouse::list.Clear();
    }
    for (auto a : TArgue::list) {
        bubbleImage.See(a->imagenr);
        bubbleDx.See(a->x - a->house->x);
        bubbleDy.See(a->y - a->house->y);
    }
    for (int i = 0; i < 300; ++i) TPresent::Create(430, 120);
    for (auto p : TPresent::list) presentImage.See(p->imagenr);
    for (int i = 0; i < 3000; ++i) {
        TSnowflake::Create(0, 0);
        auto f = TSnowflake::list.Last();
        flakeSize.See(f->image->width);
        flakeSiny.See(f->siny);
        TSnowflake::list.Clear();
    }
    for (const Range* r : {&houseImage, &houseY, &presentImage, &bubbleImage, &bubbleDx, &bubbleDy, &flakeSize,
                           &flakeSiny}) {
        EXPECT_EQ(r->seenLo, r->lo) << r->what;
        EXPECT_EQ(r->seenHi, r->hi) << r->what;
    }
    EXPECT_EQ(TArgue::list.Count(), 3u * bad);
    EXPECT_NEAR(bad, kHouses / 5, kHouses / 20);  // one in five
}

// The draws of each maker come in a fixed order; replaying them from the same
// seed gives the same values.
TEST_F(LifecycleTest, RandomDrawsComeInTheirOrder) {
    int withKids = 0;
    for (int seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        THouse::list.Clear();
        TArgue::list.Clear();
        TSnowflake::list.Clear();
        // House: image, y, the bad-kids roll, then per bubble image, x, y, alpha.
        plat::SeedRnd(seed);
        const int img = plat::Rand(0, 3), y = plat::Rand(250, 420), bad = plat::Rand(1, 5) == 1;
        struct Bubble {
            int img, x, y;
            float alpha;
        } bubbles[3] = {};
        if (bad)
            for (auto& b : bubbles) {
                b.img = plat::Rand(0, 2);
                b.x = plat::Rand(1050, 1300);
                b.y = plat::Rand(y + 50, y + 300);
                b.alpha = static_cast<float>(plat::Rnd(0.0, 1.0));
            }
        const int after = plat::Rand(0, 1 << 30);
        plat::SeedRnd(seed);
        auto h = THouse::New();
        EXPECT_EQ(std::make_tuple(h->imagenr, h->y, h->badkids), std::make_tuple(img, y, bad));
        ASSERT_EQ(TArgue::list.Count(), bad ? 3u : 0u);
        int i = 0;
        for (auto a : TArgue::list) {
            EXPECT_EQ(std::make_tuple(a->imagenr, a->x, a->y, a->alpha),
                      std::make_tuple(bubbles[i].img, bubbles[i].x, bubbles[i].y, bubbles[i].alpha));
            ++i;
        }
        EXPECT_EQ(plat::Rand(0, 1 << 30), after);
        withKids += bad;

        // Reappearing bubble: x, then y.
        if (bad) {
            auto a = TArgue::list.First();
            a->alpha = 0.005f;
            plat::SeedRnd(seed);
            const int rx = plat::Rand(h->x + 50, h->x + 300), ry = plat::Rand(h->y + 50, h->y + 300);
            plat::SeedRnd(seed);
            a->update();
            EXPECT_EQ(std::make_pair(a->x, a->y), std::make_pair(rx, ry));
        }

        // Snowflakes at start: y, then the flake's size, x, turn phase and arm count.
        plat::SeedRnd(seed);
        struct Flake {
            int y, size, x, siny;
        } flakes[2];
        for (auto& f : flakes) {
            f.y = plat::Rand(0, 650);
            f.size = plat::Rand(10, 25);
            f.x = plat::Rand(0, 1000);
            f.siny = plat::Rand(0, 360);
            plat::Rand(5, 8);
        }
        plat::SeedRnd(seed);
        TSnowflake::init();
        i = 0;
        for (auto f : TSnowflake::list) {
            if (i == 2) break;
            EXPECT_EQ(std::make_tuple(static_cast<int>(f->y), f->image->width, static_cast<int>(f->x), f->siny),
                      std::make_tuple(flakes[i].y, flakes[i].size, flakes[i].x, flakes[i].siny));
            ++i;
        }
    }
    EXPECT_GT(withKids, 0);
}

// A long game with a present dropped every few frames: every list stays
// within its bound and every object that left its list is freed.
TEST_F(LifecycleTest, LongRunKeepsEveryListBoundedAndFreesWhatLeft) {
    Start();
    size_t houses = 0, presents = 0, messages = 0, bubbles = 0, flakes = 0;
    std::vector<std::weak_ptr<THouse>> goneHouses;
    std::shared_ptr<THouse> newest;
    for (int n = 1; n <= 60000; ++n) {
        TPlayerState::time = 1000.0f;
        if (n % 7 == 0) rec().Tap(plat::KEY_SPACE);
        Frame();
        if (THouse::list.Last() != newest) {
            if (newest) goneHouses.push_back(newest);
            newest = THouse::list.Last();
        }
        houses = std::max(houses, THouse::list.Count());
        presents = std::max(presents, TPresent::list.Count());
        messages = std::max(messages, TMessage::list.Count());
        bubbles = std::max(bubbles, TArgue::list.Count());
        flakes = std::max(flakes, TSnowflake::list.Count());
    }
    EXPECT_GT(TPlayerState::score, 0);
    EXPECT_LE(houses, 3u);
    EXPECT_LE(presents, 76u);
    // One message per present, made within 76 updates of its drop, alive for 201.
    EXPECT_LE(messages, 2u + (76u + 201u) / 7 + 1);
    EXPECT_LE(bubbles, 12u);
    EXPECT_EQ(flakes, 50u);
    // Houses long gone (all but the last few) are freed with their bubbles.
    size_t alive = 0;
    for (const auto& w : goneHouses) alive += !w.expired();
    EXPECT_LE(alive, 4u);
}

}  // namespace
