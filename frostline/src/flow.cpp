// Start-up, the game loop, the scene drawing and the menus.
#include <cstdio>

#include "game.h"

namespace frost {

Float ScrollX = 0.0f;
Float ScrollY = 0.0f;
Int ScreenWidth = 800;
Int ScreenHeight = 600;

namespace {

// Every game and every menu runs its own 60 Hz timer; it is stopped when the
// game or menu ends, however it ends, so live timers never pile up.
class FrameTimer {
public:
    // Asks the platform for a 60-per-second timer. The destructor stops it only when creation
    // returned a non-null handle, and Wait blocks on it until the next tick.
    FrameTimer() : timer_(plat::CreateTimer(60)) {}
    ~FrameTimer() {
        if (timer_) plat::StopTimer(timer_);
    }
    FrameTimer(const FrameTimer&) = delete;
    FrameTimer& operator=(const FrameTimer&) = delete;
    void Wait() { plat::WaitTimer(timer_); }

private:
    plat::TTimer timer_;
};

// Callers never get a null image back: on failure the file name is printed and the program exits
// with code 1.
TImage LoadOrExit(const char* path) {
    TImage img = plat::LoadImage(path, -1);
    if (!img) {
        std::fprintf(stderr, "Frostline: cannot load the image \"%s\"\n", path);
        plat::ExitProgram(1);
    }
    return img;
}

}  // namespace

// Puts back the same values the definitions above start with, so calling it again gives a fresh
// start. Images are only released here; LoadImages fills them again.
void SetupClasses() {
    ScrollX = 0.0f;
    ScrollY = 0.0f;
    ScreenWidth = 800;
    ScreenHeight = 600;

    TWire::CircleMode = 0;
    TWire::SwayMode = 0;
    TWire::WireImage.reset();
    TWire::ZapfenImage.reset();
    TWire::NextGlibAngle = 0.0f;

    TGameMap::TrackImage.reset();
    TGameMap::Background.reset();
    TGameMap::FirstWire.reset();
    TGameMap::ZapfenChance = 0;
    TGameMap::Level = 0;
    TGameMap::MaxX = 0;
    TGameMap::MaxY = 0;

    TCar::List.Clear();
    TCar::CarImage.reset();
    TPlayer::HeartImage.reset();
    TCloud::List.Clear();
    TCloud::CloudImage.reset();
    TSweet::List.Clear();
    TSweet::CookieImage.reset();
    TSweet::SugarImage.reset();
    TSweet::Zapfen2Image.reset();
    TParticle::List.Clear();
    TParticle::StarImage.reset();
}

// Sets explicit anchor points: the car at its bottom centre, a wire at its left middle, the zapfen
// at its top centre. The other images keep the default handle.
void LoadImages() {
    TCar::CarImage = LoadOrExit("gfx/car.png");
    plat::SetImageHandle(TCar::CarImage, static_cast<Float>(TCar::CarImage->width / 2),
                         static_cast<Float>(TCar::CarImage->height));
    TWire::WireImage = LoadOrExit("gfx/wire.png");
    plat::SetImageHandle(TWire::WireImage, 0, static_cast<Float>(TWire::WireImage->height / 2));
    TWire::ZapfenImage = LoadOrExit("gfx/zapfen.png");
    plat::SetImageHandle(TWire::ZapfenImage, static_cast<Float>(TWire::ZapfenImage->width / 2), 0);
    TCloud::CloudImage = LoadOrExit("gfx/cloud.png");
    TSweet::CookieImage = LoadOrExit("gfx/cookie.png");
    TSweet::SugarImage = LoadOrExit("gfx/sugar.png");
    TSweet::Zapfen2Image = LoadOrExit("gfx/zapfen2.png");
    TPlayer::HeartImage = LoadOrExit("gfx/heart.png");
    TParticle::StarImage = LoadOrExit("gfx/star.png");
}

// Level::Load raises Level by one. It is safe to place the player on the third segment because
// both tracing and the cache reader refuse tracks with fewer than 3 segments.
Int MainGame() {
    FrameTimer timer;
    TGameMap::Load();
    std::shared_ptr<TCar> Player = TPlayer::New();
    Player->SetPosition(TGameMap::FirstWire->Child->Child);
    for (;;) {
        for (;;) {
            if (plat::Rand(1, TGameMap::ZapfenChance) == 1) TSweet::New()->Create(nullptr);
            // Each loop variable is a copy of the shared pointer, so an object that removes itself
            // from its list during Update stays alive until its iteration ends.
            for (auto car : TCar::List) car->Update();
            for (auto sweet : TSweet::List) sweet->Update();
            for (auto cloud : TCloud::List) cloud->Update();
            for (auto particle : TParticle::List) particle->Update();
            // The local copy keeps the chain alive for the whole walk, even if FirstWire is reset
            // meanwhile.
            if (WirePtr first = TGameMap::FirstWire) first->Update();
            RenderGame();
            if (plat::Rand(1, 100) == 1) TCloud::New();
            // Waiting before Flip paces the loop at 60 frames a second.
            timer.Wait();
            plat::Flip(0);
            plat::Cls();
            if (plat::KeyHit(plat::KEY_ESCAPE) != 0) break;
            if (plat::AppTerminate()) break;
        }
        // Menu returns 1 for "Weiter" and also for Escape or a close request, so any of these
        // resumes the game. "Startmenue" returns 0 and leaves.
        if (Menu("Spielmenue", "Weiter", "Startmenue") != 1) break;
    }
    // Flushing keeps the key or click that ended the game from being read again by the next menu.
    plat::FlushMouse();
    plat::FlushKeys();
    return 0;
}

// Later draws land on top: backdrop, clouds and wires first, then cars, obstacles and particles.
Int RenderGame() {
    TGameMap::Render();
    for (auto car : TCar::List) car->Render();
    for (auto sweet : TSweet::List) sweet->Render();
    for (auto particle : TParticle::List) particle->Render();
    return 0;
}

// Level goes back to 0, so the next Load opens level 1 again. Loaded images are kept.
Int Reset() {
    TGameMap::FirstWire.reset();
    TGameMap::Level = 0;
    TCar::List.Clear();
    TCloud::List.Clear();
    TSweet::List.Clear();
    TParticle::List.Clear();
    return 0;
}

// Redraws the paused scene behind the text every frame. With a 600 px window the buttons sit at y
// 300 and y 400.
Int Menu(const std::string& Text, const std::string& Button1, const std::string& Button2) {
    FrameTimer timer;
    for (;;) {
        RenderGame();
        plat::DrawText(Text, 200, 100);
        if (Button(Button1, plat::GraphicsHeight() / 2) == 1) return 1;
        if (Button(Button2, static_cast<Int>(plat::GraphicsHeight() / 1.5)) == 1) return 0;
        plat::SetAlpha(1);
        plat::SetColor(255, 255, 255);
        timer.Wait();
        plat::Flip(0);
        plat::Cls();
        if (plat::AppTerminate()) break;
        if (plat::KeyHit(plat::KEY_ESCAPE) != 0) break;
    }
    return 1;
}

// Returns 1 only while the pointer is inside the box and button 1 is held; in that case it returns
// before drawing. For example, cx 400, w 100, h 16, Y 300 gives a box from x 350–450 and y
// 292–308.
Int Button(const std::string& Text, Int Y) {
    plat::SetColor(255, 255, 0);
    plat::SetAlpha(0.4f);
    const Int w = plat::TextWidth(Text);
    const Int h = plat::TextHeight("l");
    const Int cx = plat::GraphicsWidth() / 2;
    if (rectsoverlap(cx - w / 2, Y - h / 2, w, h, plat::MouseX(), plat::MouseY(), 1, 1) == 1) {
        plat::SetAlpha(1);
        if (plat::MouseDown(1)) return 1;
    }
    plat::SetHandle(static_cast<Float>(w / 2), static_cast<Float>(h / 2));
    plat::DrawRect(static_cast<Float>(cx), static_cast<Float>(Y), static_cast<Float>(w), static_cast<Float>(h));
    plat::SetColor(0, 0, 255);
    plat::DrawText(Text, static_cast<Float>(cx), static_cast<Float>(Y));
    // Resets the handle so later draws are not offset by half this button's size.
    plat::SetHandle(0, 0);
    return 0;
}

// Edges count as inclusive, so touching boxes overlap. For example, X1 0, Breite1 10, X2 10 gives
// 0 ≤ 10 + Breite2 and 10 ≥ 10, which returns 1.
Int rectsoverlap(Int X1, Int Y1, Int Breite1, Int Hoehe1, Int X2, Int Y2, Int Breite2, Int Hoehe2) {
    // 32-bit wrapping sums, as the game's Int arithmetic.
    auto add = [](Int a, Int b) { return static_cast<Int>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b)); };
    if (!(X1 <= add(X2, Breite2))) return 0;
    if (!(Y1 <= add(Y2, Hoehe2))) return 0;
    if (!(add(X1, Breite1) >= X2)) return 0;
    if (!(add(Y1, Hoehe1) >= Y2)) return 0;
    return 1;
}

int FrostlineMain() {
    SetupClasses();
    // A file or folder named USEGL in the working directory selects the OpenGL driver.
    if (plat::FileType("USEGL") != plat::FILETYPE_NONE)
        plat::SetGraphicsDriver(plat::GraphicsDriver::OpenGL, plat::GRAPHICS_BACKBUFFER);
    plat::SeedRnd(plat::MilliSecs());
    if (!plat::Graphics(ScreenWidth, ScreenHeight, 0, 60, 0)) {
        std::fprintf(stderr, "Frostline: cannot open the %dx%d window\n", ScreenWidth, ScreenHeight);
        return 1;
    }
    plat::SetClsColor(128, 128, 128);
    plat::SetBlend(plat::ALPHABLEND);
    plat::AutoMidHandle(true);
    LoadImages();
    // Escape also returns 1 here and starts a game; only "Beenden" returns 0.
    while (Menu("Startmenue", "Spielen", "Beenden") == 1) {
        // A restart from the game-over or won menu unwinds here and starts a
        // new game; a game left through the in-game menu returns to the start menu.
        bool restart = true;
        while (restart) {
            restart = false;
            try {
                MainGame();
            } catch (const RestartGame&) {
                restart = true;
            }
            // Runs after both a normal return and a restart throw, so each game starts from a
            // cleared level.
            Reset();
        }
    }
    return 0;
}

}  // namespace frost
