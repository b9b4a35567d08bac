// Start-up, the frame loop, score, clock and the game-over sequence.
#include <cmath>
#include <map>

#include "support.h"

using namespace sdtest;
using sleigh::TPlayerState;

namespace {

class ClockTest : public GameTest {};

// Shows the time as minutes and seconds, with seconds rounded up and padded to two digits. For
// example 79.975 rounds up to 80 and shows "1:20", 9.5 shows "0:10", a negative time shows "0:00",
// and 3605 shows "60:05" because minutes do not roll into hours. The score is drawn at (10, 10)
// and the clock at (10, 30).
TEST_F(ClockTest, ClockTextRoundsUpAndPadsSeconds) {
    Start();
    const std::vector<std::pair<float, std::string>> cases = {
        {80.0f, "1:20"}, {79.975f, "1:20"}, {60.0f, "1:00"}, {59.0f, "0:59"},
        {9.5f, "0:10"},  {0.01f, "0:01"},   {-0.02f, "0:00"}, {3605.0f, "60:05"},
    };
    for (const auto& [t, shown] : cases) {
        TPlayerState::time = t;
        TPlayerState::score = 300;
        plat::Cls();
        TPlayerState::draw();
        const auto* clock = FindText(rec().frame, "Zeit: ");
        const auto* score = FindText(rec().frame, "Punkte: ");
        ASSERT_NE(clock, nullptr);
        ASSERT_NE(score, nullptr);
        EXPECT_EQ(clock->text, "Zeit: " + shown) << "time " << t;
        EXPECT_EQ(clock->x, 10.0f);
        EXPECT_EQ(clock->y, 30.0f);
        EXPECT_EQ(score->text, "Punkte: 300");
        EXPECT_EQ(score->x, 10.0f);
        EXPECT_EQ(score->y, 10.0f);
    }
}

// present_fail takes 10 s, present_badhit takes 30 s, and present_hit adds 20 s and 100 points.
// Both penalties clamp at 0, so 12.5 goes to 2.5 but 10 goes to 0.
TEST_F(ClockTest, PenaltiesClampAtZeroAndHitsAdd) {
    struct Case {
        float start;
        void (*effect)();
        float time;
        int score;
    };
    const Case cases[] = {
        {5.0f, TPlayerState::present_fail, 0.0f, 0},
        {10.0f, TPlayerState::present_fail, 0.0f, 0},
        {12.5f, TPlayerState::present_fail, 2.5f, 0},
        {29.0f, TPlayerState::present_badhit, 0.0f, 0},
        {30.0f, TPlayerState::present_badhit, 0.0f, 0},
        {45.0f, TPlayerState::present_badhit, 15.0f, 0},
        {0.0f, TPlayerState::present_hit, 20.0f, 100},
        {3600.0f, TPlayerState::present_hit, 3620.0f, 100},  // no upper limit
    };
    for (const auto& c : cases) {
        TPlayerState::time = c.start;
        TPlayerState::score = 0;
        c.effect();
        EXPECT_EQ(TPlayerState::time, c.time) << "from " << c.start;
        EXPECT_EQ(TPlayerState::score, c.score) << "from " << c.start;
    }
}

// The whole game without a present: clock per frame, the game-over sequence
// and its messages, the exit code.
TEST_F(ClockTest, UntouchedGameRunsOutInFrame3200AndEndsAfter201MoreFrames) {
    // Each map is keyed by present number and filled from the presented frame in the callback, so
    // the checks below can look at any frame of the run.
    std::map<int, std::string> clock;
    std::map<int, std::pair<float, float>> over, points;
    std::map<int, std::string> pointsText;
    rec().on_present = [&](int n) {
        const auto& f = rec().presented;
        // substr(6) drops the six characters of "Zeit: ", leaving just "m:ss".
        if (const auto* c = FindText(f, "Zeit: ")) clock[n] = c->text.substr(6);
        if (const auto* c = FindText(f, "Game over")) over[n] = {c->x, c->y};
        if (const auto* c = FindText(f, "Deine Punkte: ")) {
            points[n] = {c->x, c->y};
            pointsText[n] = c->text;
        }
    };
    EXPECT_EQ(RunMain(), 0);
    // At 0.025 s a tick, 80 s last 3200 ticks. The 3200th ends play before its frame is drawn, so
    // 3199 play frames are presented, then the 201 frames of the sequence.
    EXPECT_EQ(rec().presents, 3199 + 201);
    // After n ticks the time is 80 - 0.025n. Through tick 39 it stays above 79 and rounds up to
    // 80. Tick 40 reaches 79.
    for (int n = 1; n <= 39; ++n) EXPECT_EQ(clock[n], "1:20") << "frame " << n;
    EXPECT_EQ(clock[40], "1:19");
    // 80 - 3159*0.025 = 1.025 rounds up to 2. From tick 3160 on, the time is 1.0 or less, so it
    // shows 0:01.
    EXPECT_EQ(clock[3159], "0:02");
    for (int n = 3160; n <= 3199; ++n) EXPECT_EQ(clock[n], "0:01") << "frame " << n;
    for (int n = 3200; n <= 3400; ++n) EXPECT_EQ(clock[n], "0:00") << "frame " << n;

    // Game-over lines: first in the sequence's first frame, last in its 200th.
    EXPECT_EQ(over.begin()->first, 3200);
    // The game-over line rises one row per frame, from y 399 in frame 3200 to y 200 in frame 3399.
    // The points line sits 20 rows below it. The 201st present (3400) shows neither line.
    EXPECT_EQ(over.rbegin()->first, 3399);
    EXPECT_EQ(over.size(), 200u);
    EXPECT_EQ(over[3200], std::make_pair(400.0f, 399.0f));
    EXPECT_EQ(points[3200], std::make_pair(400.0f, 419.0f));
    EXPECT_EQ(over[3399], std::make_pair(400.0f, 200.0f));
    EXPECT_EQ(points[3399], std::make_pair(400.0f, 220.0f));
    EXPECT_EQ(pointsText[3200], "Deine Punkte: 0");
    EXPECT_EQ(FindText(rec().presented, "Game over"), nullptr);
    EXPECT_EQ(sleigh::TMessage::list.Count(), 0u);
}

// The clock is set to 0.05 at frame 1, so play ends within two ticks. Escape, a close request and
// Space pressed during the sequence still give all 201 presents and drop no present.
TEST_F(ClockTest, GameOverSequenceIgnoresEscapeAndCloseAndFreezesPlay) {
    // A short game: the clock is nearly out after the first frame.
    rec().At(1, [&] { TPlayerState::time = 0.05f; });
    rec().At(3, [&] {  // after the sequence's first frame
        rec().Press(plat::KEY_ESCAPE);
        rec().RequestClose();
        rec().Tap(plat::KEY_SPACE);
    });
    int runOut = 0;
    rec().on_present = [&](int n) {
        if (runOut == 0 && FindText(rec().presented, "Game over")) runOut = n;
        if (runOut) {
            EXPECT_EQ(sleigh::TPresent::list.Count(), 0u) << "frame " << n;  // Space ignored
        }
    };
    EXPECT_EQ(RunMain(), 0);
    ASSERT_GT(runOut, 0);
    // Counts presents from the first frame showing "Game over", that frame included.
    EXPECT_EQ(rec().presents - runOut + 1, 201);
}

TEST_F(ClockTest, ClockStepsAreSinglePrecision) {
    // 80 seconds of 0.025f steps come out at 0 after exactly 3200 ticks.
    float t = 80.0f;
    int ticks = 0;
    // Repeats the game's clock step in single precision; rounding in float is what gives exactly
    // 3200 ticks.
    while (t > 0.0f) {
        t = t - 0.025f;
        ++ticks;
    }
    EXPECT_EQ(ticks, 3200);
    Start();
    // Forty ticks land just at or below 79.0, which is why frame 40 shows 1:19.
    for (int i = 0; i < 40; ++i) TPlayerState::update();
    EXPECT_LE(TPlayerState::time, 79.0f);
    EXPECT_GT(TPlayerState::time, 78.99f);
}

// Escape held at tick 10 stops the loop before frame 11 runs. The time read at present 10 is
// therefore the final time.
TEST_F(ClockTest, EscapeHeldAtATickEndsBeforeThatFrame) {
    rec().At(10, [&] { rec().Press(plat::KEY_ESCAPE); });
    float timeAt10 = 0;
    rec().on_present = [&](int n) {
        if (n == 10) timeAt10 = TPlayerState::time;
    };
    EXPECT_EQ(RunMain(), 0);
    EXPECT_EQ(rec().presents, 10);
    EXPECT_EQ(TPlayerState::time, timeAt10);  // frame 11 never ran
}

// A close request made during frame 7 still lets that frame finish, so 7 presents happen and the
// last one is complete.
TEST_F(ClockTest, CloseRequestLetsTheFrameFinishAndBeDrawn) {
    rec().At(7, [&] { rec().RequestClose(); });
    EXPECT_EQ(RunMain(), 0);
    EXPECT_EQ(rec().presents, 7);
    // The last frame was complete: background, heads-up text and flakes.
    EXPECT_NE(FindText(rec().presented, "Zeit: "), nullptr);
    EXPECT_FALSE(DrawsOf(rec().presented, sleigh::screen->background).empty());
    EXPECT_EQ(DrawsOf(rec().presented, sleigh::TSnowflake::list.Last()->image).size(), 1u);
}

// Kind 0 drops a present and runs 75 frames, so the next frame's update is the 76th, where it
// falls out; that costs 10 s from 5.0. Kind 2 hits a bad house at 29.0 and loses 30. Both clamp to
// 0, and that frame's tick then goes below zero, ending play before the frame is drawn.
TEST_F(ClockTest, FallOutOrBadHitAtTheLastSecondsEndsTheGameInThatFrame) {
    for (int kind : {0, 2}) {
        SCOPED_TRACE(kind == 0 ? "fall-out at 5.0" : "bad-kids hit at 29.0");
        // Each case starts from a new headless recorder.
        rec_ = &plat::headless::Install();
        Start();
        sleigh::THouse::list.Clear();
        sleigh::TArgue::list.Clear();
        // A house at x 264 puts the chimney window's left edge at 264+171 = 435, where the new
        // present is tested first.
        if (kind == 2) PutHouse(264, 100, 1);  // chimney window right under the drop point
        rec().Tap(plat::KEY_SPACE);
        int frames = 1;
        if (kind == 0) {
            Frame();  // dropped
            for (; frames < 75; ++frames) Frame();
        }
        TPlayerState::time = kind == 0 ? 5.0f : 29.0f;
        const int before = rec().presents;
        auto code = ExitCodeOf([&] { Frame(); });
        ASSERT_TRUE(code.has_value());
        EXPECT_EQ(*code, 0);
        // Clamped to 0, then one clock step below it: the tick ended the game.
        EXPECT_EQ(TPlayerState::time, 0.0f - 0.025f);
        EXPECT_EQ(rec().presents - before, 201);  // that frame not drawn, then the sequence
        EXPECT_EQ(sleigh::TPresent::list.Count(), 0u);
    }
}

// A good hit adds 20 s to 0.025, and the tick then leaves 20.0, so the game goes on and no exit
// happens.
TEST_F(ClockTest, ChimneyHitInTheLastFrameSavesTheGame) {
    Start();
    sleigh::THouse::list.Clear();
    sleigh::TArgue::list.Clear();
    PutHouse(264, 100, 0);
    TPlayerState::time = 0.025f;  // this frame's tick alone would end the game
    rec().Tap(plat::KEY_SPACE);
    EXPECT_FALSE(ExitCodeOf([&] { Frame(); }).has_value());
    EXPECT_EQ(TPlayerState::score, 100);
    EXPECT_FLOAT_EQ(TPlayerState::time, 20.0f);
    EXPECT_EQ(rec().presents, 1);
}

TEST(SleighdropStartUp, MissingPictureStopsWithAMessageNamingIt) {
    struct Case {
        const char* file;
        bool windowOpened;
    };
    // Background and sleigh load before the window opens, the others after.
    const Case cases[] = {{"background.png", false}, {"sleigh.png", false}, {"present2.png", true},
                          {"house4.png", true},      {"argue1.png", true}};
    const auto old = fs::current_path();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        TempMedia media(std::string("missing-") + c.file, c.file);
        fs::current_path(media.dir);
        auto& rec = plat::headless::Install();
        bool opened = false;
        testing::internal::CaptureStderr();
        const int code = RunMain();
        const std::string err = testing::internal::GetCapturedStderr();
        // Either the open flag or a recorded width counts as the window having opened.
        opened = rec.window_open || rec.width != 0;
        EXPECT_EQ(code, 1);
        EXPECT_NE(err.find(std::string("media/") + c.file), std::string::npos) << err;
        EXPECT_EQ(rec.presents, 0);
        EXPECT_EQ(opened, c.windowOpened);
        fs::current_path(old);
    }
    sleigh::SetupClasses();
}

TEST(SleighdropStartUp, BrokenPictureStopsWithAMessageNamingIt) {
    TempMedia media("broken");
    {
        std::FILE* f = std::fopen((media.dir / "media" / "present1.png").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        // Writes the PNG signature followed by plain text, so the file exists but cannot be read
        // as a picture.
        std::fputs("\x89PNG\r\n\x1a\nnot really", f);
        std::fclose(f);
    }
    const auto old = fs::current_path();
    fs::current_path(media.dir);
    auto& rec = plat::headless::Install();
    testing::internal::CaptureStderr();
    const int code = RunMain();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 1);
    EXPECT_NE(err.find("media/present1.png"), std::string::npos) << err;
    EXPECT_EQ(rec.presents, 0);
    fs::current_path(old);
    sleigh::SetupClasses();
}

// The window is 1000 by 650 at 60 Hz, with 50 snowflakes and no houses before the first frame. The
// 25 ms timer period matches the 0.025 s clock step. The welcome lines are yellow.
TEST_F(ClockTest, StartUpStateAndWelcomeLines) {
    Start();
    EXPECT_EQ(rec().width, 1000);
    EXPECT_EQ(rec().height, 650);
    EXPECT_EQ(rec().hertz, 60);
    EXPECT_EQ(plat::GetBlend(), plat::ALPHABLEND);
    EXPECT_EQ(sleigh::TSnowflake::list.Count(), 50u);
    EXPECT_EQ(sleigh::THouse::list.Count(), 0u);
    EXPECT_EQ(sleigh::frameTimer->period_ms, 25);
    Frame();
    const auto* a = FindText(rec().presented, "Geschenke abwerfen mit Space!");
    const auto* b = FindText(rec().presented, "Viel Spass!");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(std::make_pair(a->x, a->y), std::make_pair(498.0f, 324.0f));
    EXPECT_EQ(std::make_pair(b->x, b->y), std::make_pair(548.0f, 344.0f));
    EXPECT_EQ(std::make_tuple(a->state.r, a->state.g, a->state.b), std::make_tuple(255, 255, 0));
    // Background stretched to the window, heads-up text in white under everything.
    const auto bg = DrawsOf(rec().presented, sleigh::screen->background);
    ASSERT_EQ(bg.size(), 1u);
    EXPECT_EQ(bg[0]->kind, plat::DrawKind::ImageRect);
    EXPECT_EQ(std::make_pair(bg[0]->w, bg[0]->h), std::make_pair(1000.0f, 650.0f));
}

}  // namespace
