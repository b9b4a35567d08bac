// One frame of Frostline on the heaviest shipped level (the one whose track
// traces into the most segments), with clouds, obstacles and a burst of stars
// on screen, drawn through the SDL backend on SDL's software renderer under
// the dummy video driver (SDL_VIDEODRIVER / SDL_RENDER_DRIVER override).
// Prints the median cost of a frame and its share of the 16 ms tick; the
// target is at most a quarter of the tick.
// Usage: frostline_frame [frames]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "game.h"
#include "platform/app.h"
#include "platform/graphics.h"
#include "platform/image.h"
#include "platform/sdl.h"
#include "tracing.h"

namespace fs = std::filesystem;
using namespace frost;

namespace {

constexpr double kTickMs = 16.0;

// Segments the level's track traces into (the closing segment left out).
std::size_t SegmentsOf(const fs::path& level) {
    const plat::TImage img = plat::LoadImage((level / "track.png").string(), -1);
    if (!img) return 0;
    const auto segs = TraceTrack(SampleTrack(*img->pixmaps[0]));
    return segs.empty() ? 0 : segs.size() - 1;
}

// A scratch copy of the picture folder, so that the level load writes its
// track cache there and never into the source tree.
fs::path CopyPictures() {
    const fs::path dir = fs::temp_directory_path() / ("frostline_frame_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy(FROSTLINE_GFX, dir / "gfx", fs::copy_options::recursive);
    for (const auto& e : fs::recursive_directory_iterator(dir / "gfx"))
        if (e.path().filename() == "data.txt") fs::remove(e.path());
    return dir;
}

// Objects on screen around the car: clouds across the view, falling zapfen
// objects above it and a fresh burst of 42 stars (two hits) every 36 frames.
void Dress(const TPlayer& car) {
    for (int i = 0; i < 6; ++i) {
        auto c = TCloud::New();
        c->X = ScrollX * 0.8f + 60 + i * 130;
        c->Y = ScrollY * 0.8f + 40 + (i % 3) * 120;
    }
    for (int i = 0; i < 4; ++i) {
        auto s = TSweet::New();
        s->Create(nullptr);
        s->X = car.X - 300 + i * 200;
        s->Y = ScrollY + 20 + i * 40;
    }
}

void Burst() {
    for (int i = 0; i < 42; ++i) TParticle::New();
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::max(10, std::atoi(argv[1])) : 600;
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_RENDER_DRIVER", "software", 0);

    // The heaviest level.
    int heaviest = 0;
    std::size_t most = 0;
    for (int n = 1; fs::exists(fs::path(FROSTLINE_GFX) / ("track" + std::to_string(n))); ++n) {
        const std::size_t segs = SegmentsOf(fs::path(FROSTLINE_GFX) / ("track" + std::to_string(n)));
        if (segs > most) most = segs, heaviest = n;
    }
    if (heaviest == 0) {
        std::fprintf(stderr, "frostline_frame: no traceable level in %s\n", FROSTLINE_GFX);
        return 1;
    }
    const fs::path scratch = CopyPictures();
    fs::current_path(scratch);

    plat::UseSdlBackend();
    SetupClasses();
    if (!plat::Graphics(ScreenWidth, ScreenHeight, 0, 60, 0)) {
        std::fprintf(stderr, "frostline_frame: no window\n");
        return 1;
    }
    plat::SetClsColor(128, 128, 128);
    plat::Cls();
    plat::SetBlend(plat::ALPHABLEND);
    plat::AutoMidHandle(true);
    LoadImages();

    TGameMap::Level = heaviest - 1;  // Load opens the next level
    TGameMap::Load();
    std::size_t segments = 0;
    WirePtr middle = TGameMap::FirstWire;
    for (WirePtr w = TGameMap::FirstWire; w; w = w->Child) ++segments;
    for (std::size_t i = 0; i < segments / 2; ++i) middle = middle->Child;
    auto car = TPlayer::New();
    car->SetPosition(middle);
    ScrollX = car->X - ScreenWidth / 2;
    ScrollY = car->Y - ScreenHeight / 2;
    Dress(*car);

    // The frame of the game loop, without keys and without the timer wait.
    // For the breakdown the chain or the backdrop can be left out of the drawing.
    bool draw_wire = true, draw_backdrop = true;
    auto frame = [&](int f) {
        if (f % 36 == 0) Burst();
        if (plat::Rand(1, TGameMap::ZapfenChance) == 1) TSweet::New()->Create(nullptr);
        for (auto c : TCar::List) c->Update();
        car->Live = 4;  // plays on instead of opening the game-over menu
        for (auto s : TSweet::List) s->Update();
        for (auto c : TCloud::List) c->Update();
        for (auto p : TParticle::List) p->Update();
        TGameMap::FirstWire->Update();
        WirePtr chain = TGameMap::FirstWire;
        plat::TImage backdrop = TGameMap::Background;
        if (!draw_wire) TGameMap::FirstWire.reset();
        if (!draw_backdrop) TGameMap::Background.reset();
        RenderGame();
        TGameMap::FirstWire = chain;
        TGameMap::Background = backdrop;
        if (plat::Rand(1, 100) == 1) TCloud::New();
        plat::Flip(0);
        plat::Cls();
    };

    using Clock = std::chrono::steady_clock;
    for (int f = 0; f < 10; ++f) frame(f);  // textures made, caches warm
    std::vector<double> ms(frames);
    int on_screen_sweets = 0;
    for (int f = 0; f < frames; ++f) {
        const auto t0 = Clock::now();
        frame(f + 10);
        ms[f] = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        if (f == frames / 2)
            for (auto s : TSweet::List)
                if (s->X > ScrollX && s->X < ScrollX + ScreenWidth && s->Y > ScrollY && s->Y < ScrollY + ScreenHeight)
                    ++on_screen_sweets;
    }
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    auto median_of = [&](int n) {
        std::vector<double> t(n);
        for (int f = 0; f < n; ++f) {
            const auto t0 = Clock::now();
            frame(frames + 10 + f);
            t[f] = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        }
        std::sort(t.begin(), t.end());
        return t[n / 2];
    };
    const int part = std::max(10, frames / 4);
    draw_wire = false;
    const double no_wire = median_of(part);
    draw_wire = true;
    draw_backdrop = false;
    const double no_backdrop = median_of(part);
    draw_backdrop = true;
    const double median = sorted[sorted.size() / 2];
    const double p95 = sorted[sorted.size() * 95 / 100];

    std::printf("level %d: %zu segments, %zu obstacles, %zu clouds, %zu particles, %d obstacles on screen\n",
                heaviest, segments, TSweet::List.Count(), TCloud::List.Count(), TParticle::List.Count(),
                on_screen_sweets);
    std::printf("renderer: %s, %d frames\n", plat::sdl::RendererName().c_str(), frames);
    std::printf("median frame: %.3f ms = %.1f%% of the %.0f ms tick (target at most 25%%)\n", median,
                100.0 * median / kTickMs, kTickMs);
    std::printf("95th percentile: %.3f ms = %.1f%%; fastest %.3f ms, slowest %.3f ms\n", p95, 100.0 * p95 / kTickMs,
                sorted.front(), sorted.back());
    std::printf("breakdown (medians): without the wire %.3f ms, without the backdrop and its ground band %.3f ms\n",
                no_wire, no_backdrop);

    plat::EndGraphics();
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(scratch);
    return 0;
}
