// Start-up, the state table of menus and games, the buttons and the timers.
#include "fixture.h"

using namespace frost;
namespace fs = spine::fs;

namespace {

const std::string kWon = "Gewonnen! Sie haben alle Level geschafft.";

TEST(Rectsoverlap, TouchingCountsOnePixelApartDoesNot) {
    struct Case {
        Int x1, y1, w1, h1, x2, y2, w2, h2, want;
    };
    const Case cases[] = {
        {0, 0, 10, 10, 5, 5, 1, 1, 1},     // inside
        {0, 0, 10, 10, 10, 10, 1, 1, 1},   // touches the bottom-right corner
        {0, 0, 10, 10, 11, 5, 1, 1, 0},    // one pixel right of it
        {0, 0, 10, 10, 5, 11, 1, 1, 0},    // one pixel below
        {0, 0, 10, 10, -1, -1, 1, 1, 1},   // touches the top-left corner
        {0, 0, 10, 10, -2, 5, 1, 1, 0},    // one pixel left
        {0, 0, 10, 10, 5, -2, 1, 1, 0},    // one pixel above
        {5, 5, 0, 0, 5, 5, 0, 0, 1},       // two points at one place
        {-20, -20, 5, 5, -30, -30, 10, 10, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rectsoverlap(c.x1, c.y1, c.w1, c.h1, c.x2, c.y2, c.w2, c.h2), c.want)
            << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
}

struct ButtonTest : ::testing::Test {
    plat::headless::Recorder* rec = nullptr;
    Int w = 0, h = 0;
    const Int Y = 300, cx = 400;
    void SetUp() override {
        rec = &spine::FreshWindow();
        w = plat::TextWidth("Spielen");
        h = plat::TextHeight("l");
        ASSERT_GT(w, 0);
        ASSERT_GT(h, 0);
    }
};

TEST_F(ButtonTest, HoverReachesOnePixelBeyondTheBox) {
    const Int left = cx - w / 2, top = Y - h / 2;
    const struct {
        Int x, y;
        bool hover;
    } cases[] = {
        {left - 1, top - 1, true},      {left - 2, top - 1, false},     {left - 1, top - 2, false},
        {left + w, top + h, true},      {left + w + 1, top + h, false}, {left + w, top + h + 1, false},
        {cx, Y, true},                  {left + w / 2, top - 1, true},  {0, 0, false},
    };
    for (const auto& c : cases) {
        rec->MoveMouse(c.x, c.y);
        plat::Cls();
        EXPECT_EQ(Button("Spielen", Y), 0);
        ASSERT_EQ(rec->frame.size(), 2u);
        const plat::DrawCall& box = rec->frame[0];
        EXPECT_EQ(box.kind, plat::DrawKind::Rect);
        EXPECT_EQ(box.state.alpha, c.hover ? 1.0f : 0.4f) << c.x << "," << c.y;
        // The box is centred on (cx, Y) through the handle.
        EXPECT_EQ(box.x, float(cx));
        EXPECT_EQ(box.y, float(Y));
        EXPECT_EQ(box.w, float(w));
        EXPECT_EQ(box.h, float(h));
        EXPECT_EQ(box.state.handle_x, float(w / 2));
        EXPECT_EQ(box.state.handle_y, float(h / 2));
        EXPECT_EQ(box.corners[0].x, float(left));
        EXPECT_EQ(box.corners[0].y, float(top));
        EXPECT_EQ(box.state.r, 255);
        EXPECT_EQ(box.state.g, 255);
        EXPECT_EQ(box.state.b, 0);
        const plat::DrawCall& label = rec->frame[1];
        EXPECT_EQ(label.kind, plat::DrawKind::Text);
        EXPECT_EQ(label.text, "Spielen");
        EXPECT_EQ(label.state.b, 255);
        EXPECT_EQ(label.state.r, 0);
        EXPECT_EQ(label.state.alpha, box.state.alpha);
        // Left behind: blue, the alpha, handle (0, 0).
        int r, g, b;
        plat::GetColor(r, g, b);
        EXPECT_EQ(b, 255);
        EXPECT_EQ(r, 0);
        float hx, hy;
        plat::GetHandle(hx, hy);
        EXPECT_EQ(hx, 0.0f);
        EXPECT_EQ(hy, 0.0f);
    }
}

TEST_F(ButtonTest, HeldButtonOverTheBoxFiresAndDrawsNothing) {
    rec->MoveMouse(cx - w / 2 - 1, Y);
    rec->MouseButton(1, true);
    plat::Cls();
    EXPECT_EQ(Button("Spielen", Y), 1);
    EXPECT_TRUE(rec->frame.empty());
    int r, g, b;
    plat::GetColor(r, g, b);
    EXPECT_EQ(r, 255);
    EXPECT_EQ(g, 255);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(plat::GetAlpha(), 1.0f);
    // Held, but not over the box: nothing.
    rec->MoveMouse(cx - w / 2 - 2, Y);
    EXPECT_EQ(Button("Spielen", Y), 0);
}

TEST(Reset, DropsTheGameAndKeepsCameraBackgroundAndLevelState) {
    spine::FreshGame();
    TGameMap::FirstWire = TWire::New()->Create(0, 0, 1, 1);
    std::weak_ptr<TWire> chain = TGameMap::FirstWire;
    TGameMap::Level = 3;
    TGameMap::Background = plat::CreateImage(2, 2);
    TGameMap::ZapfenChance = 9;
    TGameMap::MaxX = 50;
    TWire::CircleMode = 1;
    TWire::NextGlibAngle = 12;
    ScrollX = 123;
    ScrollY = -4;
    TPlayer::New();
    TCloud::New();
    TSweet::New();
    TParticle::New();
    Reset();
    EXPECT_TRUE(chain.expired());
    EXPECT_EQ(TGameMap::Level, 0);
    EXPECT_EQ(TCar::List.Count() + TCloud::List.Count() + TSweet::List.Count() + TParticle::List.Count(), 0u);
    EXPECT_TRUE(TGameMap::Background);
    EXPECT_EQ(TGameMap::ZapfenChance, 9);
    EXPECT_EQ(TGameMap::MaxX, 50);
    EXPECT_EQ(TWire::CircleMode, 1);
    EXPECT_EQ(TWire::NextGlibAngle, 12.0f);
    EXPECT_EQ(ScrollX, 123.0f);
    EXPECT_EQ(ScrollY, -4.0f);
    // Program start: all of it back to zero.
    SetupClasses();
    EXPECT_FALSE(TGameMap::Background);
    EXPECT_EQ(TGameMap::MaxX, 0);
    EXPECT_EQ(TWire::NextGlibAngle, 0.0f);
    EXPECT_EQ(ScrollX, 0.0f);
    EXPECT_EQ(ScreenWidth, 800);
    EXPECT_EQ(ScreenHeight, 600);
}

TEST(StartUp, ImagesGetTheirHandles) {
    spine::TempFolder tmp;
    tmp.WriteImages();  // 7 x 5 each
    spine::FreshGame();
    plat::AutoMidHandle(true);
    LoadImages();
    auto handle = [](const TImage& i) { return std::pair<float, float>{i->handle_x, i->handle_y}; };
    using P = std::pair<float, float>;
    EXPECT_EQ(handle(TCar::CarImage), (P{3, 5}));
    EXPECT_EQ(handle(TWire::WireImage), (P{0, 2}));
    EXPECT_EQ(handle(TWire::ZapfenImage), (P{3, 0}));
    for (const TImage& i : {TCloud::CloudImage, TSweet::CookieImage, TSweet::SugarImage, TSweet::Zapfen2Image,
                            TPlayer::HeartImage, TParticle::StarImage})
        EXPECT_EQ(handle(i), (P{3.5f, 2.5f}));
}

TEST(StartUp, AMissingImageEndsTheProgramNamingTheFile) {
    for (const char* name : spine::kImages) {
        spine::TempFolder tmp;
        tmp.WriteImages(name);
        spine::FreshGame();
        testing::internal::CaptureStderr();
        const int code = spine::ExitCodeOf([] { FrostlineMain(); });
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, 1) << name;
        EXPECT_NE(err.find("gfx/" + std::string(name) + ".png"), std::string::npos) << err;
    }
}

// Runs the whole program on the headless backend in a folder with the nine
// pictures and one level, and records which screen each presented frame showed.
struct Program : ::testing::Test {
    spine::TempFolder tmp;
    plat::headless::Recorder* rec = nullptr;
    std::vector<std::string> screens;  // per presented frame: a menu title, or "" for play
    int maxTimers = 0;

    void SetUp() override {
        tmp.WriteImages();
        tmp.WriteLevel(1, "1000000000\n1000000000\n0\n");
        rec = &spine::FreshGame();
        rec->stop_after = 20000;  // a safety net: no test here runs that long
        rec->on_present = [this](int) {
            // A menu frame ends with its title, box, label, box, label. A frame
            // in which a button fired is not cleared, so the next screen's first
            // frame may still hold that menu's title under it.
            const auto& d = rec->presented;
            std::string title;
            const std::size_t n = d.size();
            if (n >= 5 && d[n - 1].kind == plat::DrawKind::Text && d[n - 2].kind == plat::DrawKind::Rect &&
                d[n - 5].kind == plat::DrawKind::Text)
                title = d[n - 5].text;
            screens.push_back(title);
            maxTimers = std::max(maxTimers, plat::LiveTimerCount());
        };
    }

    // The screens with repeats folded.
    std::vector<std::string> Sequence() const {
        std::vector<std::string> out;
        for (const auto& s : screens)
            if (out.empty() || out.back() != s) out.push_back(s);
        return out;
    }
    // Presented frames of the last run of a screen.
    int LastRun() const {
        int n = 0;
        for (auto it = screens.rbegin(); it != screens.rend() && *it == screens.back(); ++it) ++n;
        return n;
    }
    void Click(int frame, int x, int y) {
        rec->At(frame, [this, x, y] {
            rec->MoveMouse(x, y);
            rec->MouseButton(1, true);
        });
        rec->At(frame + 1, [this] { rec->MouseButton(1, false); });
    }
    int Run() {
        const int code = FrostlineMain();
        EXPECT_EQ(plat::LiveTimerCount(), 0);
        return code;
    }
};

using Strings = std::vector<std::string>;

TEST_F(Program, StartMenuLayoutAndBeenden) {
    rec->At(3, [this] {
        // The start menu of a fresh run: grey only, no picture under it.
        for (const auto& d : rec->presented) EXPECT_NE(d.kind, plat::DrawKind::Image);
        std::vector<std::tuple<std::string, float, float>> texts;
        for (const auto& d : rec->presented)
            if (d.kind == plat::DrawKind::Text) texts.emplace_back(d.text, d.x, d.y);
        EXPECT_EQ(texts, (std::vector<std::tuple<std::string, float, float>>{
                             {"Startmenue", 200, 100}, {"Spielen", 400, 300}, {"Beenden", 400, 400}}));
        // Every menu frame ends white, alpha 1, handle (0, 0).
        int r, g, b;
        plat::GetColor(r, g, b);
        EXPECT_EQ(r + g + b, 765);
        EXPECT_EQ(plat::GetAlpha(), 1.0f);
        EXPECT_EQ(rec->width, 800);
        EXPECT_EQ(rec->height, 600);
    });
    rec->At(4, [this] {
        rec->MoveMouse(400, 400);
        rec->MouseButton(1, true);
    });
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(Sequence(), (Strings{"Startmenue"}));
    EXPECT_EQ(TGameMap::Level, 0);  // no game was played
}

TEST_F(Program, CloseStartsAGameAndTheGameEndsThroughTheInGameMenu) {
    spine::WritePng(tmp.path() / "gfx/track1/bg1.png", 40, 30, 0xFF204060u);
    rec->At(2, [this] { rec->RequestClose(); });         // start menu: picks "Spielen"
    rec->At(8, [this] { rec->Tap(plat::KEY_ESCAPE); });  // playing: the in-game menu
    rec->At(11, [this] {
        rec->MoveMouse(400, 400);  // "Startmenue", and kept held
        rec->MouseButton(1, true);
    });
    int startMenuFrame = 0;
    rec->At(16, [&] {
        startMenuFrame = rec->presents;
        // The start menu after a game: the last background and band, nothing else of the game.
        bool background = false, band = false;
        for (const auto& d : rec->presented) {
            if (d.kind == plat::DrawKind::Image) {
                EXPECT_EQ(d.image, TGameMap::Background);
                background = true;
            }
            if (d.kind == plat::DrawKind::Rect && d.w == 40 + 1600) band = true;
        }
        EXPECT_TRUE(background);
        EXPECT_TRUE(band);
        EXPECT_EQ(TCar::List.Count(), 0u);
        EXPECT_FALSE(TGameMap::FirstWire);
        EXPECT_EQ(TGameMap::Level, 0);
        rec->MouseButton(1, false);
    });
    rec->At(20, [this] { rec->MouseButton(1, true); });  // a new press on "Beenden"
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(Sequence(), (Strings{"Startmenue", "", "Spielmenue", "Startmenue"}));
    // The held button did not pick "Beenden" on the same row.
    EXPECT_GE(LastRun(), 5);
    EXPECT_GT(startMenuFrame, 0);
    EXPECT_LE(maxTimers, 2);
}

TEST_F(Program, EscapeAndCloseInTheInGameMenuResumeTheSameGame) {
    std::shared_ptr<TCar> player;
    rec->At(2, [this] { rec->Tap(plat::KEY_ESCAPE); });  // start menu: Escape picks "Spielen"
    rec->At(6, [&] {
        player = TCar::List.First();
        rec->Tap(plat::KEY_ESCAPE);
    });
    rec->At(9, [this] { rec->Tap(plat::KEY_ESCAPE); });  // in-game menu: back to play
    rec->At(13, [this] { rec->Tap(plat::KEY_ESCAPE); });
    rec->At(16, [this] { rec->RequestClose(); });  // in-game menu: back to play again
    rec->At(20, [this] { rec->Tap(plat::KEY_ESCAPE); });
    Click(23, 400, 400);  // "Startmenue"
    Click(27, 400, 400);  // "Beenden"
    rec->At(21, [&] { EXPECT_EQ(TCar::List.First(), player); });
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(Sequence(), (Strings{"Startmenue", "", "Spielmenue", "", "Spielmenue", "", "Spielmenue", "Startmenue"}));
    EXPECT_TRUE(player);
}

TEST_F(Program, EscapeAndCloseInOneFrameOfPlay) {
    // The frame loop takes the Escape; the close request waits and ends the
    // in-game menu after its first frame.
    rec->At(1, [this] { rec->Tap(plat::KEY_ESCAPE); });
    rec->At(5, [this] {
        rec->Tap(plat::KEY_ESCAPE);
        rec->RequestClose();
    });
    rec->At(10, [this] { rec->Tap(plat::KEY_ESCAPE); });
    Click(13, 400, 400);
    Click(17, 400, 400);
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(Sequence(), (Strings{"Startmenue", "", "Spielmenue", "", "Spielmenue", "Startmenue"}));
    int firstMenuFrames = 0;
    for (std::size_t i = 0; i < screens.size() && (firstMenuFrames == 0 || screens[i] == "Spielmenue"); ++i)
        if (screens[i] == "Spielmenue") ++firstMenuFrames;
    EXPECT_EQ(firstMenuFrames, 1);
}

TEST_F(Program, AButtonHeldWhenAMenuOpensPicksItInTheFirstFrame) {
    rec->At(0, [this] {
        rec->MoveMouse(400, 300);
        rec->MouseButton(1, true);
    });
    rec->At(5, [this] { rec->Tap(plat::KEY_ESCAPE); });
    rec->stop_after = 12;
    EXPECT_THROW(Run(), plat::headless::Stopped);
    // Neither the start menu nor the in-game menu was ever presented.
    EXPECT_EQ(Sequence(), (Strings{""}));
    EXPECT_EQ(plat::LiveTimerCount(), 0);  // the unwind stopped them all
}

TEST_F(Program, WonMenuWithoutLevelsRestartsAndBeendenEnds) {
    fs::remove_all(tmp.path() / "gfx/track1");
    rec->At(2, [this] { rec->Tap(plat::KEY_ESCAPE); });  // "Spielen"
    rec->At(5, [this] { rec->RequestClose(); });         // won: restart
    rec->At(8, [this] { rec->Tap(plat::KEY_ESCAPE); });  // won again: restart
    Click(11, 400, 400);                                 // "Beenden"
    EXPECT_EQ(spine::ExitCodeOf([this] { Run(); }), 0);
    EXPECT_EQ(plat::LiveTimerCount(), 0);
    EXPECT_EQ(Sequence(), (Strings{"Startmenue", kWon}));
    EXPECT_EQ(TGameMap::Level, 1);
    EXPECT_LE(maxTimers, 2);
}

std::shared_ptr<TPlayer> ThePlayer() { return std::dynamic_pointer_cast<TPlayer>(TCar::List.First()); }

TEST_F(Program, GameOverRestartsANewGameThatEndsInTheStartMenu) {
    std::shared_ptr<TPlayer> first;
    rec->At(2, [this] { rec->Tap(plat::KEY_ESCAPE); });
    rec->At(5, [&] {
        first = ThePlayer();
        ASSERT_TRUE(first);
        first->Live = 0;  // the draw step opens the game-over menu
    });
    rec->At(9, [this] { rec->Tap(plat::KEY_ESCAPE); });  // "Neustart"
    rec->At(13, [&] {
        auto p = ThePlayer();
        ASSERT_TRUE(p);
        EXPECT_NE(p, first);  // a new game with a new car
        EXPECT_EQ(TCar::List.Count(), 1u);
        EXPECT_EQ(TGameMap::Level, 1);
        rec->Tap(plat::KEY_ESCAPE);
    });
    Click(16, 400, 400);  // "Startmenue"
    Click(20, 400, 400);  // "Beenden"
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(Sequence(), (Strings{"Startmenue", "", "Game Over", "", "Spielmenue", "Startmenue"}));
    EXPECT_LE(maxTimers, 3);
}

TEST_F(Program, GameOverBeendenEndsTheProgram) {
    rec->At(2, [this] { rec->Tap(plat::KEY_ESCAPE); });
    rec->At(5, [&] { ThePlayer()->Live = 0; });
    Click(8, 400, 400);
    EXPECT_EQ(spine::ExitCodeOf([this] { Run(); }), 0);
    EXPECT_EQ(plat::LiveTimerCount(), 0);
    EXPECT_EQ(Sequence(), (Strings{"Startmenue", "", "Game Over"}));
}

TEST_F(Program, WonAfterTheLastLevelRestartsFromLevelOne) {
    rec->At(2, [this] { rec->Tap(plat::KEY_ESCAPE); });
    rec->At(5, [&] {
        // Put the car on the second-to-last segment's successor: the next
        // update finds it on the last segment and loads level 2, which is missing.
        WirePtr last = TGameMap::FirstWire;
        while (last->Child) last = last->Child;
        ThePlayer()->SetPosition(last);
    });
    rec->At(9, [this] { rec->Tap(plat::KEY_ESCAPE); });  // "Neustart"
    rec->At(13, [&] {
        EXPECT_EQ(TGameMap::Level, 1);
        EXPECT_TRUE(TGameMap::FirstWire);
        rec->Tap(plat::KEY_ESCAPE);
    });
    Click(16, 400, 400);
    Click(20, 400, 400);
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(Sequence(), (Strings{"Startmenue", "", kWon, "", "Spielmenue", "Startmenue"}));
}

TEST_F(Program, ManyGamesAndMenusNeverRunOutOfTimers) {
    // 40 rounds of: game, in-game menu, start menu; every 4th a game over and restart.
    int frame = 2;
    for (int round = 0; round < 40; ++round) {
        rec->At(frame, [this] { rec->Tap(plat::KEY_ESCAPE); });  // start menu: play
        if (round % 4 == 0) {
            rec->At(frame + 2, [] { ThePlayer()->Live = 0; });
            rec->At(frame + 4, [this] { rec->Tap(plat::KEY_ESCAPE); });  // restart
            frame += 5;
        }
        rec->At(frame + 3, [this] { rec->Tap(plat::KEY_ESCAPE); });
        Click(frame + 5, 400, 400);  // "Startmenue"
        frame += 9;
    }
    Click(frame + 2, 400, 400);  // "Beenden"
    EXPECT_EQ(Run(), 0);
    EXPECT_LE(maxTimers, 3);
    int games = 0;
    for (const auto& s : Sequence()) games += s == "Spielmenue";
    EXPECT_EQ(games, 40);
}

TEST_F(Program, ZapfenChanceOneMakesAFallingObjectEveryFrame) {
    tmp.WriteLevel(1, "1000000000\n1\n0\n");
    std::vector<std::size_t> counts;
    rec->At(1, [this] { rec->Tap(plat::KEY_ESCAPE); });
    rec->on_present = [&](int) { counts.push_back(TSweet::List.Count()); };
    rec->stop_after = 31;
    EXPECT_THROW(Run(), plat::headless::Stopped);
    // The start menu's frame, then one more falling object in each frame of play.
    ASSERT_EQ(counts.size(), 31u);
    for (std::size_t i = 1; i < counts.size(); ++i) EXPECT_EQ(counts[i], i) << i;
}

TEST_F(Program, AShortOrMissingTrackEndsTheProgramWithAMessage) {
    tmp.WriteLevel(1, "1\n1\n0\n", 4);  // two segments
    rec->At(2, [this] { rec->Tap(plat::KEY_ESCAPE); });
    testing::internal::CaptureStderr();
    EXPECT_EQ(spine::ExitCodeOf([this] { Run(); }), 1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("gfx/track1"), std::string::npos) << err;
    EXPECT_EQ(plat::LiveTimerCount(), 0);
}

}  // namespace
