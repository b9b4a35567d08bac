// Axis-aligned image draws on the software renderer: the backend's own copy
// loops must put exactly the pixels on screen that SDL's copy of the same
// texture puts there. The reference is a second SDL software renderer drawing
// onto a surface holding the same background.
#include <SDL.h>

#include <cmath>
#include <algorithm>
#include <cstdint>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>
#include "sdl_fixture.h"

namespace sdltest {
namespace {

// Pseudo-random but fixed texels: every alpha value occurs, and so do fully
// clear and fully opaque runs of four.
plat::TImage Texels(int w, int h, bool opaque, int flags, std::uint32_t seed) {
    plat::TImage img = plat::CreateImage(w, h, 1, flags);
    plat::TPixmap pm = plat::LockImage(img);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            seed = seed * 1664525u + 1013904223u;
            std::uint32_t a = (y * w + x) * 7 % 256;
            if (y == 1) a = 0;
            if (y == 2) a = 255;
            if (opaque) a = 255;
            plat::WritePixel(pm, x, y, (a << 24) | (seed >> 8));
        }
    }
    plat::UnlockImage(img);
    return img;
}

// SDL's own result of copying the image's texels onto the background.
std::vector<std::uint32_t> Reference(const plat::Pixmap& background, const plat::Pixmap& texels,
                                     SDL_BlendMode mode, SDL_ScaleMode scale, SDL_Color tint,
                                     const SDL_FRect& dst, int flip = SDL_FLIP_NONE) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, background.width, background.height, 32,
                                                          SDL_PIXELFORMAT_RGB888);
    EXPECT_TRUE(surface);
    if (!surface) return {};
    for (int y = 0; y < background.height; ++y)
        for (int x = 0; x < background.width; ++x)
            static_cast<Uint32*>(surface->pixels)[y * surface->pitch / 4 + x] = background.ReadPixel(x, y) & 0xFFFFFFu;
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    SDL_Texture* tex = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                         texels.width, texels.height);
    SDL_UpdateTexture(tex, nullptr, texels.pixels.data(), texels.width * 4);
    SDL_SetTextureBlendMode(tex, mode);
    SDL_SetTextureScaleMode(tex, scale);
    SDL_SetTextureColorMod(tex, tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(tex, tint.a);
    const SDL_FPoint pivot{0, 0};
    SDL_RenderCopyExF(renderer, tex, nullptr, &dst, 0, &pivot, static_cast<SDL_RendererFlip>(flip));
    SDL_RenderFlush(renderer);
    std::vector<std::uint32_t> out(static_cast<std::size_t>(background.width) * background.height);
    for (int y = 0; y < background.height; ++y)
        for (int x = 0; x < background.width; ++x)
            out[y * background.width + x] = static_cast<Uint32*>(surface->pixels)[y * surface->pitch / 4 + x] & 0xFFFFFFu;
    SDL_DestroyTexture(tex);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    return out;
}

struct CopyCase {
    std::string name;
    int blend;
    int r, g, b;
    float alpha;
    bool opaque;  // texels all at alpha 255
    int flags;
};
void PrintTo(const CopyCase& c, std::ostream* os) { *os << c.name; }

std::vector<CopyCase> CopyCases() {
    const CopyCase base[] = {
        {"cloud", plat::ALPHABLEND, 255, 255, 255, 0.8f, false, plat::DEFAULT_IMAGE_FLAGS},
        {"cloud_shadow", plat::ALPHABLEND, 0, 0, 0, 0.1f, false, plat::DEFAULT_IMAGE_FLAGS},
        {"tinted_half", plat::ALPHABLEND, 10, 200, 77, 0.5f, false, plat::DEFAULT_IMAGE_FLAGS},
        {"colour_only", plat::MASKBLEND, 255, 128, 0, 1.0f, false, plat::DEFAULT_IMAGE_FLAGS},
        {"untinted", plat::ALPHABLEND, 255, 255, 255, 1.0f, false, plat::DEFAULT_IMAGE_FLAGS},
        {"invisible", plat::ALPHABLEND, 255, 255, 255, 0.0f, false, plat::DEFAULT_IMAGE_FLAGS},
        {"solid_masked", plat::SOLIDBLEND, 90, 255, 255, 0.3f, false, plat::MASKEDIMAGE},
        {"solid_unmasked", plat::SOLIDBLEND, 90, 255, 255, 0.3f, false, 0},
        {"solid_unmasked_filtered", plat::SOLIDBLEND, 200, 255, 100, 0.3f, false, plat::FILTEREDIMAGE},
        {"opaque", plat::ALPHABLEND, 255, 255, 255, 1.0f, true, plat::DEFAULT_IMAGE_FLAGS},
        {"opaque_coloured", plat::ALPHABLEND, 30, 160, 250, 1.0f, true, plat::DEFAULT_IMAGE_FLAGS},
        {"opaque_see_through", plat::ALPHABLEND, 255, 255, 255, 0.6f, true, plat::DEFAULT_IMAGE_FLAGS},
        {"opaque_light", plat::LIGHTBLEND, 255, 255, 255, 1.0f, true, plat::DEFAULT_IMAGE_FLAGS},
    };
    return {std::begin(base), std::end(base)};
}

class SdlCopy : public SdlTest, public ::testing::WithParamInterface<CopyCase> {
protected:
    // Covers the window with `ground`, drawn plainly, and returns what it shows.
    plat::TPixmap PaintGround(const plat::TImage& ground) {
        plat::SetBlend(plat::SOLIDBLEND);
        plat::SetColor(255, 255, 255);
        plat::SetAlpha(1);
        plat::SetScale(1, 1);
        plat::SetRotation(0);
        plat::DrawImage(ground, 0, 0);
        Grab();
        return screen_;
    }

    // Blend, colour and alpha of the case.
    static void Apply(const CopyCase& c) {
        plat::SetBlend(c.blend);
        plat::SetColor(c.r, c.g, c.b);
        plat::SetAlpha(c.alpha);
    }

    // What SDL shows for the case's copy of `img` into `dst` over `before`.
    static std::vector<std::uint32_t> Want(const CopyCase& c, const plat::Pixmap& before,
                                           const plat::TImage& img, const SDL_FRect& dst,
                                           int flip = SDL_FLIP_NONE) {
        SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
        if (c.blend == plat::SOLIDBLEND && !(c.flags & plat::MASKEDIMAGE)) mode = SDL_BLENDMODE_NONE;
        if (c.blend == plat::LIGHTBLEND) mode = SDL_BLENDMODE_ADD;
        const SDL_Color tint{static_cast<Uint8>(c.r), static_cast<Uint8>(c.g), static_cast<Uint8>(c.b),
                             static_cast<Uint8>(std::lround(c.alpha * 255.0f))};
        std::vector<std::uint32_t> want =
            Reference(before, *img->pixmaps[0], mode,
                      (c.flags & plat::FILTEREDIMAGE) ? SDL_ScaleModeLinear : SDL_ScaleModeNearest, tint, dst,
                      flip);
        EXPECT_EQ(want.size(), static_cast<std::size_t>(kW * kH));
        want.resize(std::size_t(kW) * kH);
        return want;
    }

    // Window pixels that differ from `want`; the first `report` are listed.
    int CountWrong(const std::vector<std::uint32_t>& want, const std::string& where, int report) {
        int wrong = 0;
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                if (Px(x, y) != want[y * kW + x] && wrong++ < report)
                    ADD_FAILURE() << where << " pixel " << x << "," << y << ": " << std::hex << Px(x, y)
                                  << " instead of " << want[y * kW + x];
            }
        }
        return wrong;
    }
};

std::string At(const float at[2]) {
    std::ostringstream o;
    o << "at " << at[0] << "," << at[1];
    return o.str();
}

TEST_P(SdlCopy, SameTexelsAsSdlsOwnCopyWhereverItLands) {
    const CopyCase& c = GetParam();
    // A busy opaque background over the whole window.
    plat::TImage ground = Texels(kW, kH, true, 0, 99);
    plat::TImage img = Texels(19, 13, c.opaque, c.flags, 7);
    const float spots[][2] = {{5, 7}, {-3.7f, 10.2f}, {50.5f, -4.5f}, {kW - 0.01f, kH - 12.5f},
                              {-0.5f, -0.5f}, {kW - 19.0f, kH - 13.0f}, {-18.9f, 40.0f}};
    for (const auto& at : spots) {
        const plat::TPixmap before = PaintGround(ground);

        Apply(c);
        plat::DrawImage(img, at[0], at[1]);
        Grab();

        const std::vector<std::uint32_t> want = Want(c, *before, img, SDL_FRect{at[0], at[1], 19, 13});
        int changed = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) changed += want[y * kW + x] != (before->ReadPixel(x, y) & 0xFFFFFFu);
        EXPECT_EQ(CountWrong(want, At(at), 5), 0) << "drawn " << At(at);
        if (c.alpha > 0) {
            EXPECT_GT(changed, 0) << "drawn " << At(at);
        }
    }
}

// Scaled copies, smoothed (SDL stretches, then blends) or not; wholly inside
// the window or over its edges.
TEST_P(SdlCopy, ScaledCopiesMatchSdlsToo) {
    const CopyCase& c = GetParam();
    plat::TImage ground = Texels(kW, kH, true, 0, 99);
    plat::TImage img = Texels(8, 6, c.opaque, c.flags, 11);
    const float scales[][2] = {{0.78125f, 1}, {0.125f, 1}, {2.2f, 1}, {1.5f, 0.5f}, {0.82f, 1.7f}, {3, 3}};
    const float spots[][2] = {{5, 7}, {20.6f, 3.2f}, {-3.7f, 10.2f}, {kW - 4.5f, 30}, {30, kH - 2.5f}};
    for (const auto& sc : scales) {
        for (const auto& at : spots) {
            const plat::TPixmap before = PaintGround(ground);

            Apply(c);
            plat::SetScale(sc[0], sc[1]);
            plat::DrawImage(img, at[0], at[1]);
            Grab();

            // The corners as the core computes them.
            const float right = static_cast<float>(double(at[0]) + 8.0 * sc[0]);
            const float bottom = static_cast<float>(double(at[1]) + 6.0 * sc[1]);
            const std::vector<std::uint32_t> want =
                Want(c, *before, img, SDL_FRect{at[0], at[1], right - at[0], bottom - at[1]});
            std::ostringstream where;
            where << "scale " << sc[0] << "," << sc[1] << " " << At(at);
            EXPECT_EQ(CountWrong(want, where.str(), 3), 0) << where.str();
        }
    }
}

// Mirrored (a negative scale, or turned by 180 degrees) and scaled.
TEST_P(SdlCopy, MirroredScaledCopiesMatchSdlsToo) {
    const CopyCase& c = GetParam();
    plat::TImage ground = Texels(kW, kH, true, 0, 99);
    plat::TImage img = Texels(8, 6, c.opaque, c.flags, 13);
    struct Mirror {
        float rotation, sx, sy;
    };
    const Mirror mirrors[] = {{0, -0.78125f, 1}, {0, 1.5f, -0.5f}, {180, 0.82f, 1}, {180, 2.2f, 1.7f},
                              {0, -2, -3}, {180, 1, 1}};
    const float spots[][2] = {{30, 20}, {20.6f, 13.2f}, {3.7f, 10.2f}, {kW - 0.5f, 30}};
    for (const Mirror& m : mirrors) {
        for (const auto& at : spots) {
            const plat::TPixmap before = PaintGround(ground);

            Apply(c);
            plat::SetScale(m.sx, m.sy);
            plat::SetRotation(m.rotation);
            plat::DrawImage(img, at[0], at[1]);
            plat::SetRotation(0);
            Grab();

            // The far corner as the core computes it; turned by 180, both axes run backwards.
            const double turn = m.rotation == 180 ? -1.0 : 1.0;
            const float fx = static_cast<float>(double(at[0]) + 8.0 * m.sx * turn);
            const float fy = static_cast<float>(double(at[1]) + 6.0 * m.sy * turn);
            const int flip = (fx < at[0] ? SDL_FLIP_HORIZONTAL : 0) | (fy < at[1] ? SDL_FLIP_VERTICAL : 0);
            const SDL_FRect dst{std::min(at[0], fx), std::min(at[1], fy), std::fabs(fx - at[0]),
                                std::fabs(fy - at[1])};
            const std::vector<std::uint32_t> want = Want(c, *before, img, dst, flip);
            std::ostringstream where;
            where << "rotation " << m.rotation << " scale " << m.sx << "," << m.sy << " " << At(at);
            EXPECT_EQ(CountWrong(want, where.str(), 3), 0) << where.str();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SdlCopy, ::testing::ValuesIn(CopyCases()),
                         [](const auto& info) { return info.param.name; });

// Our own copies write to the window at once while SDL queues its draws: the
// order of the draws must still decide what lies on top.
TEST_F(SdlTest, OwnCopiesKeepTheirPlaceAmongSdlsDraws) {
    plat::TImage white = plat::CreateImage(20, 20, 1, plat::DEFAULT_IMAGE_FLAGS);
    plat::ClearPixels(plat::LockImage(white), 0xFFFFFFFFu);
    plat::UnlockImage(white);
    plat::SetBlend(plat::ALPHABLEND);
    plat::SetColor(255, 0, 0);
    plat::DrawRect(0, 0, 20, 20);  // queued by SDL
    plat::SetColor(0, 255, 0);
    plat::SetAlpha(0.5f);
    plat::DrawImage(white, 10, 0);  // tinted copy, ours
    plat::SetAlpha(1);
    plat::SetColor(255, 0, 0);
    plat::DrawRect(40, 0, 10, 10);  // queued by SDL
    plat::SetColor(0, 255, 0);
    plat::SetAlpha(0.5f);
    plat::SetScale(0.5f, 0.5f);
    plat::DrawImage(white, 40, 0);  // tinted stretch, ours
    plat::SetScale(1, 1);
    plat::SetAlpha(1);
    plat::SetColor(0, 0, 255);
    plat::SetRotation(45);
    plat::DrawRect(26, 4, 4, 4);  // turned: SDL's triangles, queued
    Grab();
    EXPECT_EQ(Px(45, 5), 0x7F8000u);
    // alpha 0.5 -> 128: green 255 * 128 / 255 = 128, red 255 * 127 / 255 = 127.
    EXPECT_EQ(Px(15, 5), 0x7F8000u);
    EXPECT_EQ(Px(22, 1), 0x008000u);
    EXPECT_EQ(Px(26, 6), kBlue);
    EXPECT_EQ(Px(5, 5), kRed);
}

// The opaque shortcut follows the texels: once a redraw of the pixmap brings
// clear texels in, they show the background again.
TEST_F(SdlTest, ImageThatGainsClearTexelsIsBlendedAgain) {
    plat::TImage img = MakeImage(2, 1, {kRed, kRed}, plat::DEFAULT_IMAGE_FLAGS);
    plat::SetBlend(plat::ALPHABLEND);
    plat::DrawImage(img, 4, 4);
    Grab();
    ASSERT_EQ(Px(5, 4), kRed);

    plat::TPixmap pm = plat::LockImage(img);
    plat::WritePixel(pm, 1, 0, 0x00FF0000u);
    plat::UnlockImage(img);
    plat::SetClsColor(0, 0, 255);
    plat::Cls();
    plat::DrawImage(img, 4, 4);
    Grab();
    EXPECT_EQ(Px(4, 4), kRed);
    EXPECT_EQ(Px(5, 4), kBlue);
}

// Stretched texels are kept per size; a changed pixmap must not show the old ones.
TEST_F(SdlTest, ScaledCopyShowsTheTexelsOfTheLastUpload) {
    plat::TImage img = MakeImage(2, 2, {kRed, kRed, kRed, kRed}, plat::DEFAULT_IMAGE_FLAGS);
    plat::SetBlend(plat::ALPHABLEND);
    plat::SetScale(3, 3);
    plat::DrawImage(img, 4, 4);
    Grab();
    ASSERT_EQ(Px(6, 6), kRed);

    plat::ClearPixels(plat::LockImage(img), 0xFF00FF00u);
    plat::UnlockImage(img);
    plat::DrawImage(img, 4, 4);
    Grab();
    EXPECT_EQ(Px(6, 6), kGreen);
}

}  // namespace
}  // namespace sdltest
