// Time per frame of N small images, each turned, scaled and tinted, drawn
// (a) through the platform (DrawImage -> DrawCall -> SDL backend) and
// (b) straight through SDL_RenderGeometry with the same quads, computed inline.
// Both on SDL's software renderer under the dummy video driver (overridable by
// setting SDL_VIDEODRIVER / SDL_RENDER_DRIVER). Usage: bench_sdl [sprites] [frames]
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/backend.h"
#include "platform/platform.h"

namespace {

// The window is 800x600 and each of the four images is 16 pixels square; sprite positions fall
// inside the window, and both drawing paths build their textures from TexelColour at this side.
constexpr int kW = 800, kH = 600;
constexpr int kSide = 16;
constexpr int kImages = 4;

// One sprite's parameters: rotation in degrees, one scale for both axes, a tint of 0 to 255 per
// channel and alpha as a fraction.
struct Sprite {
    int image;
    float x, y, rotation, scale;
    int r, g, b;
    float alpha;
};

// A fixed seed and a linear congruential step give the same sprites on every run, so both paths
// and all rounds draw identical scenes; next yields bits 8 to 23, a value 0 to 65535, so rotation
// spans 0.0 to 359.9 degrees, scale 0.5 to 1.49 and alpha 0.3 to 0.99.
std::vector<Sprite> MakeSprites(int n) {
    std::uint32_t seed = 12345;
    auto next = [&seed] {
        // Unsigned 32-bit arithmetic wraps modulo 2^32, which the generator relies on.
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) & 0xFFFF;
    };
    std::vector<Sprite> s(n);
    for (auto& p : s) {
        p.image = static_cast<int>(next() % kImages);
        p.x = static_cast<float>(next() % kW);
        p.y = static_cast<float>(next() % kH);
        p.rotation = static_cast<float>(next() % 3600) / 10.0f;
        p.scale = 0.5f + static_cast<float>(next() % 100) / 100.0f;
        p.r = static_cast<int>(next() % 256);
        p.g = static_cast<int>(next() % 256);
        p.b = static_cast<int>(next() % 256);
        p.alpha = 0.3f + static_cast<float>(next() % 70) / 100.0f;
    }
    return s;
}

std::uint32_t TexelColour(int image, int x, int y) {
    // A disc on transparent ground, a different hue per image.
    const float dx = x + 0.5f - kSide / 2.0f, dy = y + 0.5f - kSide / 2.0f;
    // With a side of 16 the centre is at 8: texel (0,0) gives dx = dy = -7.5, 112.5 > 64, so it is
    // transparent, while texel (8,8) lies 0.5 from the centre and is coloured.
    if (dx * dx + dy * dy > (kSide / 2.0f) * (kSide / 2.0f)) return 0;
    // The raw path uploads these values as ARGB8888, so the leading FF is full alpha.
    static const std::uint32_t hues[kImages] = {0xFFFF4040u, 0xFF40FF40u, 0xFF4040FFu, 0xFFFFFFFFu};
    return hues[image];
}

using Clock = std::chrono::steady_clock;

template <class F>
double MedianFrameMs(int frames, F&& frame) {
    // These frames are excluded from the timings.
    for (int i = 0; i < 3; ++i) frame();  // warm-up: textures made, caches filled
    std::vector<double> ms(frames);
    for (int i = 0; i < frames; ++i) {
        const auto t0 = Clock::now();
        frame();
        ms[i] = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    }
    // nth_element places only the middle value; with an even count it is the upper middle, e.g. 60
    // frames give index 30.
    std::nth_element(ms.begin(), ms.begin() + frames / 2, ms.end());
    return ms[frames / 2];
}

// Selecting the backend and resetting the platform state first means each round starts without
// anything left by the previous one.
double PlatformFrameMs(const std::vector<Sprite>& sprites, int frames) {
    plat::UseSdlBackend();
    plat::ResetPlatformState();
    // Mid handles draw each image centred on (x, y), as the raw path does with corners at plus and
    // minus half a side.
    plat::AutoMidHandle(true);
    std::vector<plat::TImage> images;
    for (int i = 0; i < kImages; ++i) {
        plat::TImage img = plat::CreateImage(kSide, kSide, 1, -1);
        plat::TPixmap pm = plat::LockImage(img);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) plat::WritePixel(pm, x, y, TexelColour(i, x, y));
        plat::UnlockImage(img);
        images.push_back(img);
    }
    // Without a window nothing can be measured, so the whole program stops.
    if (!plat::Graphics(kW, kH)) {
        std::fprintf(stderr, "bench_sdl: no window\n");
        std::exit(1);
    }
    plat::SetBlend(plat::ALPHABLEND);
    const double ms = MedianFrameMs(frames, [&] {
        plat::Cls();
        // All four states are set before every DrawImage, so no sprite inherits another's
        // rotation, scale, tint or alpha.
        for (const Sprite& s : sprites) {
            plat::SetRotation(s.rotation);
            plat::SetScale(s.scale, s.scale);
            plat::SetColor(s.r, s.g, s.b);
            plat::SetAlpha(s.alpha);
            plat::DrawImage(images[s.image], s.x, s.y);
        }
        plat::Flip(0);
    });
    images.clear();
    plat::ResetPlatformState();
    return ms;
}

double RawFrameMs(const std::vector<Sprite>& sprites, int frames) {
    // SDL reads this hint only when a renderer is created, so it must come before
    // SDL_CreateRenderer.
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "bench_sdl: %s\n", SDL_GetError());
        std::exit(1);
    }
    SDL_Window* win = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kW, kH, 0);
    // A failed window leaves ren null, so both failures share one error path.
    SDL_Renderer* ren = win ? SDL_CreateRenderer(win, -1, 0) : nullptr;
    if (!ren) {
        std::fprintf(stderr, "bench_sdl: %s\n", SDL_GetError());
        std::exit(1);
    }
    SDL_Texture* tex[kImages];
    std::vector<std::uint32_t> pixels(kSide * kSide);
    for (int i = 0; i < kImages; ++i) {
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) pixels[y * kSide + x] = TexelColour(i, x, y);
        tex[i] = SDL_CreateTexture(ren, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kSide, kSide);
        // The pitch is bytes per row: 16 pixels of 4 bytes, 64.
        SDL_UpdateTexture(tex[i], nullptr, pixels.data(), kSide * 4);
        SDL_SetTextureBlendMode(tex[i], SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(tex[i], SDL_ScaleModeLinear);
    }
    // Two triangles, 0-1-2 and 0-2-3, over the corners top-left, top-right, bottom-right,
    // bottom-left.
    static const int idx[6] = {0, 1, 2, 0, 2, 3};
    const double ms = MedianFrameMs(frames, [&] {
        SDL_SetRenderDrawColor(ren, 0, 0, 0, 255);
        SDL_RenderClear(ren);
        for (const Sprite& s : sprites) {
            const double a = s.rotation * (M_PI / 180.0);
            // Folding the scale into cosine and sine lets one multiply turn and scale each corner;
            // at 90 degrees and scale 1, corner (8,-8) lands at (x+8, y+8).
            const double c = std::cos(a) * s.scale, sn = std::sin(a) * s.scale;
            const double h = kSide / 2.0;
            const double px[4] = {-h, h, h, -h}, py[4] = {-h, -h, h, h};
            const float u[4] = {0, 1, 1, 0}, v[4] = {0, 0, 1, 1};
            const SDL_Color col{static_cast<Uint8>(s.r), static_cast<Uint8>(s.g), static_cast<Uint8>(s.b),
                                static_cast<Uint8>(std::lround(s.alpha * 255.0f))};
            SDL_Vertex vert[4];
            for (int k = 0; k < 4; ++k) {
                vert[k].position = SDL_FPoint{static_cast<float>(s.x + px[k] * c - py[k] * sn),
                                              static_cast<float>(s.y + px[k] * sn + py[k] * c)};
                vert[k].color = col;
                vert[k].tex_coord = SDL_FPoint{u[k], v[k]};
            }
            SDL_RenderGeometry(ren, tex[s.image], vert, 4, idx, 6);
        }
        SDL_RenderPresent(ren);
    });
    // Everything is torn down and video re-initialised per call, so every round pays the same
    // start-up.
    for (SDL_Texture* t : tex) SDL_DestroyTexture(t);
    SDL_DestroyRenderer(ren);
    SDL_DestroyWindow(win);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    // The final 0 keeps any driver already set in the environment.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_RENDER_DRIVER", "software", 0);
    // Non-numeric arguments read as 0 by atoi and are raised to 1.
    const int n = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
    const int frames = argc > 2 ? std::max(1, std::atoi(argv[2])) : 60;
    const std::vector<Sprite> sprites = MakeSprites(n);

    // Alternate rounds so a busy machine hurts both sides alike; keep each side's best.
    double plat_ms = 1e300, raw_ms = 1e300;
    // Keeping each side's minimum over three rounds discards rounds slowed by other load.
    for (int round = 0; round < 3; ++round) {
        plat_ms = std::min(plat_ms, PlatformFrameMs(sprites, frames));
        raw_ms = std::min(raw_ms, RawFrameMs(sprites, frames));
    }
    std::printf("sprites per frame: %d (16x16, turned, scaled, tinted, alpha-blended)\n", n);
    std::printf("platform:  %.3f ms/frame (median of %d, best of 3 rounds)\n", plat_ms, frames);
    std::printf("raw SDL:   %.3f ms/frame\n", raw_ms);
    std::printf("ratio platform/raw: %.3f (target <= 1.2)\n", plat_ms / raw_ms);
    return 0;
}
