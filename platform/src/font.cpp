// The built-in font: one embedded TTF rendered once into a glyph atlas.
#include <SDL_ttf.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include "platform/image.h"
#include "internal.h"

// The embedded TTF's bytes run from the first symbol up to the second; their distance is the
// font's size in bytes.
extern "C" const unsigned char plat_font_ttf[];
extern "C" const unsigned char plat_font_ttf_end[];

namespace plat::detail {
namespace {

// Point size handed to TTF_OpenFontRW; font.height comes from the opened font at this size.
constexpr int kFontSize = 14;
// Glyphs fill rows up to this width, and the atlas height grows with the number of rows used.
constexpr int kAtlasWidth = 512;

// Codes 32–126 and 160–255 can have glyphs; control codes and 127–159 keep advance 0, so they
// neither move the pen nor draw.
bool HasGlyph(int ch) { return (ch >= 32 && ch <= 126) || ch >= 160; }

// Fills glyph metrics for codes 32–255 and one atlas image. If the font renderer or the font
// cannot be opened, the fallback advances of 8 stay, no atlas is made and font.atlas stays null.
// The font renderer is started and stopped within this call.
void Build(Font& font) {
    // Without a usable font, texts still measure consistently; they draw no glyphs.
    for (int ch = 32; ch < 256; ++ch) font.glyphs[ch].advance = HasGlyph(ch) ? 8 : 0;
    if (TTF_Init() != 0) {
        std::fprintf(stderr, "platform: cannot start the font renderer: %s\n", TTF_GetError());
        return;
    }
    const int size = static_cast<int>(plat_font_ttf_end - plat_font_ttf);
    SDL_RWops* rw = SDL_RWFromConstMem(plat_font_ttf, size);
    TTF_Font* ttf = rw ? TTF_OpenFontRW(rw, 1, kFontSize) : nullptr;
    if (!ttf) {
        std::fprintf(stderr, "platform: cannot open the built-in font: %s\n", TTF_GetError());
        TTF_Quit();
        return;
    }
    font.height = TTF_FontHeight(ttf);

    struct Rendered {
        SDL_Surface* s = nullptr;
    };
    // Converted surfaces wait here, by character code, until the atlas size is known; the second
    // pass copies and frees them.
    Rendered rendered[256];
    // Rows are filled left to right with a one-pixel gap before, between and after glyphs: a
    // 7-wide glyph at pen_x 1 moves the pen to 9.
    int pen_x = 1, pen_y = 1, row_h = 0;
    const SDL_Color white{255, 255, 255, 255};
    for (int ch = 32; ch < 256; ++ch) {
        Glyph& gl = font.glyphs[ch];
        // This overwrites the fallback, so a glyph the font lacks ends with advance 0.
        gl = Glyph{};
        if (!HasGlyph(ch) || !TTF_GlyphIsProvided(ttf, static_cast<Uint16>(ch))) continue;
        int minx = 0, maxx = 0, miny = 0, maxy = 0, adv = 0;
        if (TTF_GlyphMetrics(ttf, static_cast<Uint16>(ch), &minx, &maxx, &miny, &maxy, &adv) != 0) continue;
        gl.advance = adv;
        // The space keeps its advance but has no pixels and takes no atlas slot.
        if (ch == ' ') continue;
        SDL_Surface* s = TTF_RenderGlyph_Blended(ttf, static_cast<Uint16>(ch), white);
        if (!s) continue;
        SDL_Surface* conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(s);
        if (!conv) continue;
        rendered[ch].s = conv;
        // Only a negative left bearing moves the glyph; a positive one is left to the rendered
        // surface.
        gl.offset_x = std::min(0, minx);
        gl.w = conv->w;
        gl.h = conv->h;
        // Wrap example: pen_x 500 and w 12 give 513 > 512, so the glyph starts a new row at pen_y
        // + row_h + 1.
        if (pen_x + gl.w + 1 > kAtlasWidth) {
            pen_x = 1;
            pen_y += row_h + 1;
            row_h = 0;
        }
        gl.atlas_x = pen_x;
        gl.atlas_y = pen_y;
        pen_x += gl.w + 1;
        row_h = std::max(row_h, gl.h);
    }
    // Covers the last row plus its one-pixel gap below.
    const int atlas_h = pen_y + row_h + 1;
    TImage atlas = std::make_shared<Image>();
    atlas->width = kAtlasWidth;
    atlas->height = atlas_h;
    atlas->flags = FILTEREDIMAGE;
    auto pm = std::make_shared<Pixmap>(kAtlasWidth, atlas_h);
    for (int ch = 32; ch < 256; ++ch) {
        SDL_Surface* s = rendered[ch].s;
        if (!s) continue;
        const Glyph& gl = font.glyphs[ch];
        SDL_LockSurface(s);
        for (int y = 0; y < s->h; ++y) {
            const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
            for (int x = 0; x < s->w; ++x) {
                // White with coverage in alpha, so the draw colour tints it.
                const std::uint32_t a = row[x] >> 24;
                // Surfaces were converted to ARGB8888, so the top byte of each word is the glyph's
                // coverage.
                pm->pixels[(gl.atlas_y + y) * kAtlasWidth + gl.atlas_x + x] = (a << 24) | 0xFFFFFFu;
            }
        }
        SDL_UnlockSurface(s);
        SDL_FreeSurface(s);
    }
    atlas->pixmaps.push_back(pm);
    // Same per-frame setup MakeImage gives an image: one pixmap, one dirty flag, one empty texture
    // slot.
    atlas->dirty.push_back(true);
    atlas->textures.resize(1);
    font.atlas = atlas;
    TTF_CloseFont(ttf);
    TTF_Quit();
}

}  // namespace

// Built on the first call and never freed; every later call returns the same font.
const Font& BuiltinFont() {
    static Font* font = [] {
        auto* f = new Font();
        Build(*f);
        return f;
    }();
    return *font;
}

}  // namespace plat::detail
