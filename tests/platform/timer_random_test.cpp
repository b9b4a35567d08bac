/*
 * Tests timers, the millisecond clock and random numbers under the headless backend, whose
 * recorder keeps a simulated clock in rec->now that each wait advances exactly. Timer tests check
 * the whole-millisecond period, waits that report missed ticks without catching up, pacing across
 * a 32-bit wrap of MilliSecs, and the limit of kMaxTimers live timers. Random tests check
 * inclusive, swapped and extreme integer ranges, half-open float ranges, and that reseeding
 * repeats the sequence.
 */
#include <gtest/gtest.h>
#include <map>
#include "platform/graphics.h"
#include "platform/headless.h"
#include "platform/input.h"
#include "platform/random.h"
#include "platform/timer.h"

using namespace plat;

namespace {

struct TimerTest : ::testing::Test {
    headless::Recorder* rec = nullptr;
    void SetUp() override { rec = &headless::Install(); }
};

TEST_F(TimerTest, PeriodIsTruncatedWholeMilliseconds) {
    // The period is 1000/hz cut to whole milliseconds: 60 Hz gives 16.67 and so 16. At 3000 Hz the
    // cut would give 0, yet the expected period is 1.
    const std::pair<float, int> cases[] = {{60, 16}, {40, 25}, {30, 33}, {1000, 1}, {3000, 1}};
    for (auto [hz, period] : cases) {
        TTimer t = CreateTimer(hz);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->period_ms, period) << hz;
        const std::int64_t start = MilliSecs();
        for (int i = 1; i <= 5; ++i) {
            EXPECT_EQ(WaitTimer(t), 1);
            // Each wait advances the simulated clock by exactly one period.
            EXPECT_EQ(MilliSecs(), start + i * period);
        }
        StopTimer(t);
    }
    EXPECT_FALSE(CreateTimer(0));
    EXPECT_FALSE(CreateTimer(-5));
}

TEST_F(TimerTest, LateWaitReturnsAtOnceWithoutCatchUp) {
    TTimer t = CreateTimer(40);
    const std::int64_t start = MilliSecs();
    Delay(110);  // four ticks pass meanwhile
    // At 40 Hz the ticks fall at 25, 50, 75 and 100 ms, so by 110 four have passed and Wait
    // returns at once with 4.
    EXPECT_EQ(t->Wait(), 4);
    EXPECT_EQ(MilliSecs(), start + 110);  // no waiting
    EXPECT_EQ(t->Wait(), 1);              // next tick at 125, not several at once
    EXPECT_EQ(MilliSecs(), start + 125);
    Delay(24);  // just before the next tick
    EXPECT_EQ(t->Wait(), 1);
    EXPECT_EQ(MilliSecs(), start + 150);
}

TEST_F(TimerTest, MilliSecsWrapsAs32BitWhileTimersAndFlipKeepExactTime) {
    // 100 ms before the 32-bit counter wraps (and before the signed one does).
    for (const std::int64_t at : {(std::int64_t{1} << 31) - 100, (std::int64_t{1} << 32) - 100}) {
        rec->now = at;
        ASSERT_TRUE(Graphics(100, 80, 0, 40, 0));
        // Flip pacing at 40 Hz: 25 ms apart on both sides of the wrap.
        Flip(-1);
        // The expectations count from at, so the first Flip above only sets the pace.
        for (int i = 1; i <= 8; ++i) {
            Flip(-1);
            EXPECT_EQ(rec->now, at + i * 25);
        }
        rec->now = at;
        TTimer t = CreateTimer(60);
        ASSERT_TRUE(t);
        const std::int32_t first = MilliSecs();
        for (int i = 1; i <= 20; ++i) {
            EXPECT_EQ(WaitTimer(t), 1);
            // rec->now keeps the full 64-bit time, while MilliSecs gives only its low 32 bits.
            EXPECT_EQ(rec->now, at + i * 16) << i;
            // The counter moves on by whole periods, across the wrap too.
            EXPECT_EQ(static_cast<std::int32_t>(static_cast<std::uint32_t>(MilliSecs()) -
                                                static_cast<std::uint32_t>(first)),
                      i * 16);
        }
        // After 20 waits of 16 ms the clock stands at at+320, and MilliSecs gives those low 32
        // bits read as signed.
        EXPECT_EQ(MilliSecs(), static_cast<std::int32_t>(static_cast<std::uint32_t>(at + 320)));
        StopTimer(t);
    }
}

TEST_F(TimerTest, WaitProcessesEventsMeanwhile) {
    TTimer t = CreateTimer(60);
    std::int64_t ran_at = -1;
    // The test expects the recorder's event to run during WaitTimer, before any time has passed.
    rec->At(0, [&] { ran_at = MilliSecs(); });
    const std::int64_t start = MilliSecs();
    WaitTimer(t);
    EXPECT_EQ(ran_at, start);
}

TEST_F(TimerTest, AtMostSixteenLiveTimers) {
    std::vector<TTimer> timers;
    for (int i = 0; i < kMaxTimers; ++i) {
        timers.push_back(CreateTimer(60));
        ASSERT_TRUE(timers.back());
    }
    EXPECT_EQ(LiveTimerCount(), 16);
    // A seventeenth timer is refused.
    EXPECT_FALSE(CreateTimer(60));
    StopTimer(timers[3]);
    StopTimer(timers[3]);  // twice is harmless
    // Waiting on a stopped timer returns 0 at once.
    EXPECT_EQ(WaitTimer(timers[3]), 0);
    EXPECT_EQ(LiveTimerCount(), 15);
    EXPECT_TRUE(CreateTimer(60));  // dropped at once: its slot is free again
    EXPECT_EQ(LiveTimerCount(), 15);
    timers.clear();  // destroying a timer frees its slot too
    EXPECT_EQ(LiveTimerCount(), 0);
}

TEST(RandomTest, RandBoundsInclusiveAndSwapped) {
    struct Case {
        int a, b, lo, hi;
    };
    // Each case lists the bounds given and the range expected, so reversed bounds such as 6, 1
    // give the same 1 to 6.
    const Case cases[] = {{1, 6, 1, 6}, {6, 1, 1, 6}, {1, 0, 0, 1}, {-3, 3, -3, 3}, {5, 5, 5, 5},
                          {0, 2, 0, 2}};
    SeedRnd(42);
    for (const Case& c : cases) {
        std::map<int, int> seen;
        for (int i = 0; i < 6000; ++i) {
            const int v = Rand(c.a, c.b);
            ASSERT_GE(v, c.lo);
            ASSERT_LE(v, c.hi);
            ++seen[v];
        }
        EXPECT_EQ(static_cast<int>(seen.size()), c.hi - c.lo + 1) << c.a << ".." << c.b;
        const double expect = 6000.0 / (c.hi - c.lo + 1);
        // The 6000 draws should spread evenly, for example 1000 per value for 1 to 6, and each
        // count may be at most 15 percent off.
        for (auto [v, n] : seen) EXPECT_NEAR(n, expect, expect * 0.15) << v;
    }
    // Extreme bounds neither overflow nor hang.
    for (int i = 0; i < 100; ++i) Rand(INT32_MIN, INT32_MAX);
    // When both bounds are at the top, the only possible result is INT32_MAX.
    EXPECT_EQ(Rand(INT32_MAX, INT32_MAX), INT32_MAX);
}

TEST(RandomTest, RndHalfOpenRangeAndSeedRepeats) {
    SeedRnd(7);
    double lo = 1, hi = 0;
    for (int i = 0; i < 10000; ++i) {
        const double v = Rnd();
        ASSERT_GE(v, 0.0);
        ASSERT_LT(v, 1.0);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        const double w = Rnd(-2.5, 4.0);
        ASSERT_GE(w, -2.5);
        ASSERT_LT(w, 4.0);
    }
    // Over 10000 draws the smallest and largest values should come close to both ends of [0, 1).
    EXPECT_LT(lo, 0.01);
    EXPECT_GT(hi, 0.99);
    SeedRnd(99);
    const int a = Rand(0, 1000000);
    const double b = Rnd();
    // Reseeding with the same value repeats both the integer and the float sequence.
    SeedRnd(99);
    EXPECT_EQ(Rand(0, 1000000), a);
    EXPECT_EQ(Rnd(), b);
}

}  // namespace
