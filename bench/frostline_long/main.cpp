// Thirty minutes of play (108,000 frames at 60 per second) on one generated
// circling level, the car driven to and fro by a script, on the headless
// backend. Prints the object list sizes and the cost per frame over the first
// and the last thousand frames; both should stay flat.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "game.h"
#include "platform/headless.h"

using namespace frost;

namespace {

TImage Solid(int w, int h) {
    TImage img = plat::CreateImage(w, h);
    plat::TPixmap pm = plat::LockImage(img);
    plat::ClearPixels(pm, 0xFFFFFFFFu);
    plat::UnlockImage(img);
    return img;
}

// The start-up images, opaque, at the sizes of the game's pictures, with the
// handles the game gives them.
void MakeImages() {
    plat::AutoMidHandle(true);
    TCar::CarImage = Solid(64, 44);
    plat::SetImageHandle(TCar::CarImage, 32, 44);
    TWire::WireImage = Solid(8, 6);
    plat::SetImageHandle(TWire::WireImage, 0, 3);
    TWire::ZapfenImage = Solid(64, 40);
    plat::SetImageHandle(TWire::ZapfenImage, 32, 0);
    TCloud::CloudImage = Solid(180, 84);
    TSweet::CookieImage = Solid(46, 52);
    TSweet::SugarImage = Solid(56, 34);
    TSweet::Zapfen2Image = Solid(34, 50);
    TPlayer::HeartImage = Solid(16, 16);
    TParticle::StarImage = Solid(28, 28);
}

// A wavy track 4000 px wide of 2-pixel segments, as the tracer makes them,
// with an obstacle on one segment in 40 and a falling object every second.
std::vector<WirePtr> MakeLevel() {
    TWire::CircleMode = 1;
    std::vector<WirePtr> chain;
    float x = 0, y = 400;
    for (int i = 0; i < 2000; ++i) {
        const float nx = x + 2;
        const float ny = 400 + 150 * std::sin(nx / 300.0f);
        WirePtr w = TWire::New()->Create(x, y, nx, ny);
        if (!chain.empty()) chain.back()->SetChild(w);
        chain.push_back(w);
        x = nx;
        y = ny;
    }
    TGameMap::FirstWire = chain[0];
    TGameMap::Level = 1;
    TGameMap::ZapfenChance = 60;
    for (WirePtr w = TGameMap::FirstWire; w; w = w->Child) {
        if (w->X2 > static_cast<Float>(TGameMap::MaxX)) TGameMap::MaxX = static_cast<Int>(w->X2);
        if (w->Y2 > static_cast<Float>(TGameMap::MaxY)) TGameMap::MaxY = static_cast<Int>(w->Y2);
        if (plat::Rand(1, 40) == 1) TSweet::New()->Create(w);
    }
    return chain;
}

struct Sizes {
    size_t clouds, sweets, particles;
};
Sizes Now() { return {TCloud::List.Count(), TSweet::List.Count(), TParticle::List.Count()}; }

}  // namespace

int main() {
    plat::headless::Recorder& rec = plat::headless::Install();
    SetupClasses();
    plat::Graphics(ScreenWidth, ScreenHeight, 0, 60, 0);
    plat::SetClsColor(128, 128, 128);
    plat::SetBlend(plat::ALPHABLEND);
    MakeImages();
    std::vector<WirePtr> chain = MakeLevel();
    auto player = TPlayer::New();
    player->SetPosition(chain[2]);

    constexpr int kFrames = 108000;  // 30 minutes at 60 frames a second
    constexpr int kWindow = 1000;
    using Clock = std::chrono::steady_clock;
    double startCost = 0, endCost = 0;
    Sizes atStart{}, peak{};
    long hits = 0;
    bool right = true;
    Clock::time_point t0 = Clock::now();
    for (int f = 0; f < kFrames; ++f) {
        if (f == kFrames - kWindow) t0 = Clock::now();

        // The driver: right to near the end, then left to near the start.
        if (right && player->X > static_cast<Float>(TGameMap::MaxX) - 500) right = false;
        if (!right && player->X < 300) right = true;
        if (right) {
            rec.Release(plat::KEY_LEFT);
            rec.Press(plat::KEY_RIGHT);
        } else {
            rec.Release(plat::KEY_RIGHT);
            rec.Press(plat::KEY_LEFT);
        }

        // The frame of the game loop.
        if (plat::Rand(1, TGameMap::ZapfenChance) == 1) TSweet::New()->Create(nullptr);
        const Int lives = player->Live;
        for (auto car : TCar::List) car->Update();
        hits += lives - player->Live;
        player->Live = 4;  // the benchmark plays on instead of opening the game-over menu
        for (auto sweet : TSweet::List) sweet->Update();
        for (auto cloud : TCloud::List) cloud->Update();
        for (auto particle : TParticle::List) particle->Update();
        TGameMap::FirstWire->Update();
        RenderGame();
        if (plat::Rand(1, 100) == 1) TCloud::New();
        plat::Flip(0);
        plat::Cls();

        const Sizes s = Now();
        peak = {std::max(peak.clouds, s.clouds), std::max(peak.sweets, s.sweets),
                std::max(peak.particles, s.particles)};
        if ((f + 1) % 18000 == 0)
            std::printf("after %3d minutes: %3zu clouds, %3zu sweets, %3zu particles\n", (f + 1) / 3600, s.clouds,
                        s.sweets, s.particles);
        if (f == kWindow - 1) {
            startCost = std::chrono::duration<double, std::micro>(Clock::now() - t0).count() / kWindow;
            atStart = s;
        }
    }
    endCost = std::chrono::duration<double, std::micro>(Clock::now() - t0).count() / kWindow;
    const Sizes atEnd = Now();

    std::printf("frames: %d (%.0f minutes at 60/s), obstacle hits: %ld\n", kFrames, kFrames / 3600.0, hits);
    std::printf("%-22s %8s %8s %10s %14s\n", "", "clouds", "sweets", "particles", "us per frame");
    std::printf("%-22s %8zu %8zu %10zu %14.1f\n", "first 1000 frames", atStart.clouds, atStart.sweets,
                atStart.particles, startCost);
    std::printf("%-22s %8zu %8zu %10zu %14.1f\n", "last 1000 frames", atEnd.clouds, atEnd.sweets, atEnd.particles,
                endCost);
    std::printf("%-22s %8zu %8zu %10zu\n", "largest during the run", peak.clouds, peak.sweets, peak.particles);
    return 0;
}
