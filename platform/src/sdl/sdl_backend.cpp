// SDL2 window backend: one window, one SDL_Renderer, every draw as triangles
// through SDL_RenderGeometry (batched by SDL). On SDL's software renderer,
// quads that follow the window's axes are copies instead, some of them done by
// our own loops with SDL's arithmetic (the same pixels, much faster).
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/app.h"
#include "platform/backend.h"
#include "platform/sdl.h"

namespace plat {

namespace sdl_detail {
// Lives exactly as long as one SDL_Renderer. Textures hold a weak reference, so
// an image that outlives its renderer (SDL already freed the texture then, or a
// new window was opened) neither frees twice nor draws with a stale texture.
struct RendererLife {};
}  // namespace sdl_detail

class BackendTexture {
public:
    BackendTexture(std::weak_ptr<sdl_detail::RendererLife> owner, SDL_Texture* texture, int width,
                   int height)
        : owner_(std::move(owner)), texture_(texture), width_(width), height_(height) {}
    ~BackendTexture() {
        DropStretched();
        if (texture_ && owner_.lock()) SDL_DestroyTexture(texture_);
    }
    BackendTexture(const BackendTexture&) = delete;
    BackendTexture& operator=(const BackendTexture&) = delete;

    bool Fits(const std::shared_ptr<sdl_detail::RendererLife>& life, int width, int height) const {
        return owner_.lock() == life && width_ == width && height_ == height;
    }
    SDL_Texture* texture() const { return texture_; }
    // ARGB8888 texels; streaming (lockable by our copy loops) on the software renderer.
    int width() const { return width_; }
    int height() const { return height_; }

    // Cached so a draw sets a texture's state only when it changes.
    SDL_ScaleMode scale_mode = SDL_ScaleModeNearest;
    SDL_BlendMode blend_mode = SDL_BLENDMODE_BLEND;
    SDL_Color tint{255, 255, 255, 255};  // colour and alpha mod, used by copies only
    bool opaque = false;  // no texel with alpha below 255, as last uploaded

    // The texels stretched to a size, as SDL stretches them for a scaled copy.
    struct Stretched {
        int w, h;
        int flip;  // SDL_RendererFlip
        SDL_Surface* surface;
    };
    std::vector<Stretched> stretched;  // few and small: see CopyStretched
    void DropStretched() {
        for (const Stretched& s : stretched) SDL_FreeSurface(s.surface);
        stretched.clear();
    }

private:
    std::weak_ptr<sdl_detail::RendererLife> owner_;
    SDL_Texture* texture_ = nullptr;  // null: creating it failed (already reported)
    int width_ = 0;
    int height_ = 0;
};

namespace {

constexpr int kQuadIndices[6] = {0, 1, 2, 0, 2, 3};

// Windows-style virtual key codes; 0 for keys the platform does not know.
int KeyCode(SDL_Keycode key) {
    switch (key) {
        case SDLK_ESCAPE: return 27;
        case SDLK_SPACE: return 32;
        case SDLK_LEFT: return 37;
        case SDLK_UP: return 38;
        case SDLK_RIGHT: return 39;
        case SDLK_DOWN: return 40;
        case SDLK_RETURN: return 13;
        default: break;
    }
    if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9) return '0' + (key - SDLK_0);
    return 0;
}

int MouseButtonCode(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT: return 1;
        case SDL_BUTTON_RIGHT: return 2;
        case SDL_BUTTON_MIDDLE: return 3;
        default: return 0;
    }
}

SDL_Color Tint(const DrawState& s) {
    auto channel = [](int v) { return static_cast<Uint8>(std::clamp(v, 0, 255)); };
    float a = std::clamp(s.alpha, 0.0f, 1.0f);
    return SDL_Color{channel(s.r), channel(s.g), channel(s.b),
                     static_cast<Uint8>(std::lround(a * 255.0f))};
}

// Masked pixels carry alpha 0, so a masked image (and the glyph atlas) needs
// blending even in solid mode, or its transparent parts would show black.
SDL_BlendMode BlendModeFor(int blend, bool transparent_texels) {
    switch (blend) {
        case SOLIDBLEND: return transparent_texels ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE;
        case LIGHTBLEND: return SDL_BLENDMODE_ADD;
        case SHADEBLEND: return SDL_BLENDMODE_MOD;
        case MASKBLEND:
        case ALPHABLEND:
        default: return SDL_BLENDMODE_BLEND;
    }
}

// x / 255 for x up to 65535, without a division.
inline Uint32 Div255(Uint32 x) { return (x * 0x8081u) >> 23; }

// One row of texels (ARGB) onto window pixels (XRGB) as SDL's generic copy
// does it: colour and alpha times the tint, each / 255 rounded down; blended,
// the colour times its alpha / 255 plus the pixel times (255 - alpha) / 255.
void CopyRow(const Uint32* src, Uint32* out, int n, SDL_Color tint, bool blend) {
    int i = 0;
    if (!blend && tint.r == 255 && tint.g == 255 && tint.b == 255) {  // times 255 / 255: the colour
#if defined(__SSE2__)
        const __m128i rgb = _mm_set1_epi32(0x00FFFFFF);
        for (; i + 8 <= n; i += 8) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + 4));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_and_si128(a, rgb));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 4), _mm_and_si128(b, rgb));
        }
#endif
        for (; i < n; ++i) out[i] = src[i] & 0x00FFFFFFu;
        return;
    }
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i tint16 = _mm_setr_epi16(tint.b, tint.g, tint.r, tint.a, tint.b, tint.g, tint.r, tint.a);
    const __m128i full = _mm_set1_epi16(255);
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
    // Two pixels as 16-bit channels b, g, r, a.
    const auto div255 = [](__m128i v) {
        return _mm_srli_epi16(_mm_mulhi_epu16(v, _mm_set1_epi16(static_cast<short>(0x8081))), 7);
    };
    const auto mix = [&](__m128i s, __m128i d) {
        s = div255(_mm_mullo_epi16(s, tint16));
        if (!blend) return s;
        const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xFF), 0xFF);
        // At alpha 255 the product / 255 is the colour itself, as SDL leaves it.
        const __m128i premultiplied = div255(_mm_mullo_epi16(s, a));
        return _mm_add_epi16(premultiplied, div255(_mm_mullo_epi16(d, _mm_sub_epi16(full, a))));
    };
    for (; i + 4 <= n; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        if (blend && _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(s, alpha), zero)) == 0xFFFF)
            continue;  // four clear texels leave the colours as they are
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + i));
        const __m128i lo = mix(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
        const __m128i hi = mix(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_and_si128(_mm_packus_epi16(lo, hi), colour));
    }
#endif
    const Uint32 mr = tint.r, mg = tint.g, mb = tint.b, ma = tint.a;
    for (; i < n; ++i) {
        const Uint32 s = src[i];
        Uint32 sr = Div255(((s >> 16) & 0xFF) * mr);
        Uint32 sg = Div255(((s >> 8) & 0xFF) * mg);
        Uint32 sb = Div255((s & 0xFF) * mb);
        if (blend) {
            const Uint32 sa = Div255((s >> 24) * ma);
            if (sa == 0) continue;  // leaves the colour as it is
            sr = Div255(sr * sa);
            sg = Div255(sg * sa);
            sb = Div255(sb * sa);
            const Uint32 d = out[i], keep = 255 - sa;
            sr += Div255(keep * ((d >> 16) & 0xFF));
            sg += Div255(keep * ((d >> 8) & 0xFF));
            sb += Div255(keep * (d & 0xFF));
        }
        out[i] = (sr << 16) | (sg << 8) | sb;
    }
}

int FindRenderDriver(const char* name) {
    int n = SDL_GetNumRenderDrivers();
    for (int i = 0; i < n; ++i) {
        SDL_RendererInfo info;
        if (SDL_GetRenderDriverInfo(i, &info) == 0 && info.name && std::strcmp(info.name, name) == 0)
            return i;
    }
    return -1;
}

class SdlBackend : public Backend {
public:
    ~SdlBackend() override {
        CloseWindow();
        if (sdl_started_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }

    bool OpenWindow(int width, int height, int /*hertz: pacing is the core's*/,
                    GraphicsDriver driver) override {
        CloseWindow();  // Graphics has already refused sizes of 0 or less
        if (!sdl_started_) {
            // The close button must only request closing (the game decides), and
            // Ctrl-C / SIGTERM must still end the program as usual.
            SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
            SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
            if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
                std::fprintf(stderr, "platform: SDL video could not start: %s\n", SDL_GetError());
                return false;
            }
            // Without a reachable display SDL quietly picks a driver that shows
            // nothing, and the game would run unseen with no way to end it.
            // Those drivers are for tests and benchmarks that ask for them by name.
            const char* picked = SDL_GetCurrentVideoDriver();
            const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
            if (picked && IsInvisibleDriver(picked) && !(asked && SDL_strcasecmp(asked, picked) == 0)) {
                const char* display = std::getenv("DISPLAY");
                std::fprintf(stderr,
                             "platform: no display to open a window on (DISPLAY=\"%s\" cannot be reached)\n",
                             display ? display : "");
                SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
                return false;
            }
            sdl_started_ = true;
        }
        SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");

        if (driver == GraphicsDriver::OpenGL) {
            int index = FindRenderDriver("opengl");
            if (index >= 0 && MakeWindow(width, height)) {
                renderer_ = SDL_CreateRenderer(window_, index, SDL_RENDERER_ACCELERATED);
            }
            if (!renderer_) {
                std::fprintf(stderr,
                             "platform: OpenGL renderer unavailable (%s); using SDL's default renderer\n",
                             index < 0 ? "not built into SDL" : SDL_GetError());
                // A failed GL attempt may have recreated the window; start afresh.
                DestroyWindow();
            }
        }
        if (!renderer_) {
            if (!MakeWindow(width, height)) return false;
            renderer_ = SDL_CreateRenderer(window_, -1, 0);
            if (!renderer_) {
                std::fprintf(stderr, "platform: no SDL renderer: %s\n", SDL_GetError());
                DestroyWindow();
                return false;
            }
        }
        SDL_RendererInfo info;
        software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
        width_ = width;
        height_ = height;
        life_ = std::make_shared<sdl_detail::RendererLife>();
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        draw_blend_ = SDL_BLENDMODE_BLEND;
        return true;
    }

    void CloseWindow() override {
        life_.reset();  // textures still held by images become inert
        if (renderer_) SDL_DestroyRenderer(renderer_);
        renderer_ = nullptr;
        DestroyWindow();
    }

    void Submit(const DrawCall& call) override {
        if (!renderer_) return;  // draws off the window never get here (WantsOffscreenDraws)
        SubmitToSdl(call);
        // SDL keeps every draw until the next present. A game may draw for a
        // long time without one (a menu that fires in its first frame, round
        // after round): past a frame's worth the queue is carried out, so it
        // never grows beyond that.
        queued_vertices_ += call.kind == DrawKind::Text ? static_cast<int>(call.glyphs.size()) : 4;
        if (queued_vertices_ >= kMaxQueuedVertices) {
            SDL_RenderFlush(renderer_);
            queued_vertices_ = 0;
        }
    }

    void SubmitToSdl(const DrawCall& call) {
        const SDL_Color tint = Tint(call.state);
        switch (call.kind) {
            case DrawKind::Rect: {
                SDL_BlendMode mode = BlendModeFor(call.state.blend, false);
                if (mode != draw_blend_) {
                    SDL_SetRenderDrawBlendMode(renderer_, mode);
                    draw_blend_ = mode;
                }
                if (software_ && FillAxisAligned(call.corners, tint)) break;
                SDL_Vertex v[4];
                FillQuad(v, call.corners, tint);
                SDL_RenderGeometry(renderer_, nullptr, v, 4, kQuadIndices, 6);
                break;
            }
            case DrawKind::Image:
            case DrawKind::ImageRect: {
                SDL_Texture* tex = Prepare(call.image.get(), call.frame, call.state.blend, false);
                if (!tex) return;
                BackendTexture& bt = *call.image->textures[call.frame];
                if (software_ && CopyAxisAligned(bt, call.corners, tint)) break;
                SetTextureTint(bt, SDL_Color{255, 255, 255, 255});
                SDL_Vertex v[4];
                FillQuad(v, call.corners, tint);
                SDL_RenderGeometry(renderer_, tex, v, 4, kQuadIndices, 6);
                break;
            }
            case DrawKind::Text: {
                const std::size_t quads = call.glyphs.size() / 4;
                if (quads == 0) return;
                SDL_Texture* tex = Prepare(call.image.get(), call.frame, call.state.blend, true);
                if (!tex) return;
                SetTextureTint(*call.image->textures[call.frame], SDL_Color{255, 255, 255, 255});
                verts_.resize(quads * 4);
                for (std::size_t q = 0; q < quads; ++q) FillQuad(&verts_[q * 4], &call.glyphs[q * 4], tint);
                // The indices only depend on the quad count: grown, never rebuilt.
                for (std::size_t q = indices_.size() / 6; q < quads; ++q)
                    for (int k = 0; k < 6; ++k) indices_.push_back(static_cast<int>(q * 4) + kQuadIndices[k]);
                SDL_RenderGeometry(renderer_, tex, verts_.data(), static_cast<int>(quads * 4),
                                   indices_.data(), static_cast<int>(quads * 6));
                break;
            }
        }
    }

    void Clear(int r, int g, int b) override {
        if (!renderer_) return;
        auto c = [](int v) { return static_cast<Uint8>(std::clamp(v, 0, 255)); };
        SDL_SetRenderDrawColor(renderer_, c(r), c(g), c(b), 255);
        SDL_RenderClear(renderer_);
    }

    void Present() override {
        if (renderer_) SDL_RenderPresent(renderer_);
        queued_vertices_ = 0;
    }

    void PumpEvents() override {
        if (!sdl_started_) return;
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
                case SDL_KEYDOWN:
                    if (e.key.repeat) break;
                    if (int k = KeyCode(e.key.keysym.sym)) input_feed::KeyDown(k);
                    break;
                case SDL_KEYUP:
                    if (int k = KeyCode(e.key.keysym.sym)) input_feed::KeyUp(k);
                    break;
                case SDL_MOUSEMOTION:
                    input_feed::MouseMove(e.motion.x, e.motion.y);
                    break;
                case SDL_MOUSEBUTTONDOWN:
                case SDL_MOUSEBUTTONUP:
                    // A press carries the pointer's place: the pointer may rest
                    // on a button without a motion since the window opened.
                    input_feed::MouseMove(e.button.x, e.button.y);
                    if (int b = MouseButtonCode(e.button.button))
                        input_feed::MouseButton(b, e.type == SDL_MOUSEBUTTONDOWN);
                    break;
                case SDL_WINDOWEVENT:
                    if (e.window.event == SDL_WINDOWEVENT_CLOSE) input_feed::CloseRequest();
                    break;
                case SDL_QUIT:
                    input_feed::CloseRequest();
                    break;
                default:
                    break;
            }
        }
    }

    bool WantsOffscreenDraws() const override { return false; }

    TPixmap ReadBackBuffer() {
        if (!renderer_) return nullptr;
        int w = 0, h = 0;
        if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) return nullptr;
        auto pm = std::make_shared<Pixmap>(w, h);
        if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, pm->pixels.data(),
                                 w * 4) != 0)
            return nullptr;
        return pm;
    }

    std::string RendererName() const {
        SDL_RendererInfo info;
        if (!renderer_ || SDL_GetRendererInfo(renderer_, &info) != 0 || !info.name) return {};
        return info.name;
    }

private:
    static bool IsInvisibleDriver(const char* name) {
        return SDL_strcasecmp(name, "offscreen") == 0 || SDL_strcasecmp(name, "dummy") == 0;
    }

    bool MakeWindow(int width, int height) {
        // The games set no title: the window carries the program's name.
        window_ = SDL_CreateWindow(ProgramName().c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width,
                                   height, SDL_WINDOW_SHOWN);
        if (!window_) std::fprintf(stderr, "platform: cannot open the window: %s\n", SDL_GetError());
        return window_ != nullptr;
    }

    void DestroyWindow() {
        if (window_) SDL_DestroyWindow(window_);
        window_ = nullptr;
    }

    static void FillQuad(SDL_Vertex* out, const Vertex* in, SDL_Color tint) {
        for (int i = 0; i < 4; ++i) {
            out[i].position = SDL_FPoint{in[i].x, in[i].y};
            out[i].color = tint;
            out[i].tex_coord = SDL_FPoint{in[i].u, in[i].v};
        }
    }

    static void SetTextureTint(BackendTexture& bt, SDL_Color c) {
        if (c.r != bt.tint.r || c.g != bt.tint.g || c.b != bt.tint.b) {
            SDL_SetTextureColorMod(bt.texture(), c.r, c.g, c.b);
        }
        if (c.a != bt.tint.a) SDL_SetTextureAlphaMod(bt.texture(), c.a);
        bt.tint = c;
    }

    static bool IsAxisAligned(const Vertex (&c)[4]) {
        return (c[0].y == c[1].y && c[1].x == c[2].x && c[2].y == c[3].y && c[3].x == c[0].x) ||
               (c[0].x == c[1].x && c[1].y == c[2].y && c[2].x == c[3].x && c[3].y == c[0].y);
    }

    // SDL's software renderer turns an axis-aligned untextured quad into a
    // filled rectangle but then blends by the colour's alpha alone, ignoring
    // the draw blend mode; fill it ourselves. Pixels whose centres lie inside.
    bool FillAxisAligned(const Vertex (&c)[4], SDL_Color tint) {
        if (!IsAxisAligned(c)) return false;
        const float x0 = std::min(c[0].x, c[2].x), x1 = std::max(c[0].x, c[2].x);
        const float y0 = std::min(c[0].y, c[2].y), y1 = std::max(c[0].y, c[2].y);
        const auto edge = [](float v, int limit) {
            return static_cast<int>(std::clamp(std::ceil(v - 0.5f), -1.0f, static_cast<float>(limit) + 1));
        };
        const int px0 = edge(x0, width_), px1 = edge(x1, width_);
        const int py0 = edge(y0, height_), py1 = edge(y1, height_);
        if (px1 > px0 && py1 > py0) {
            const SDL_Rect r{px0, py0, px1 - px0, py1 - py0};
            SDL_SetRenderDrawColor(renderer_, tint.r, tint.g, tint.b, tint.a);
            SDL_RenderFillRect(renderer_, &r);
        }
        return true;
    }

    // The software renderer's window surface with every draw queued so far on
    // it, so our own copies land on top. Null when nothing is shown.
    SDL_Surface* FlushedWindowSurface() {
        if (SDL_GetWindowFlags(window_) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) return nullptr;
        SDL_RenderFlush(renderer_);
        return SDL_GetWindowSurface(window_);
    }

    // SDL's software renderer textures triangles with the texel grid squeezed
    // by one texel (an image turned 90 degrees or mirrored comes out shifted and
    // loses its last row and column). A quad whose sides follow the window's
    // axes is a plain copy, turned by a multiple of 90 degrees and flipped;
    // SDL_RenderCopyExF draws that pixel-exact. False: not such a quad.
    bool CopyAxisAligned(BackendTexture& bt, const Vertex (&c)[4], SDL_Color tint) {
        // Texture axes on screen: u from corner 0 to 1, v from corner 0 to 3.
        const float ux = c[1].x - c[0].x, uy = c[1].y - c[0].y;
        const float vx = c[3].x - c[0].x, vy = c[3].y - c[0].y;
        if (c[2].x != c[1].x + vx || c[2].y != c[1].y + vy) return false;
        double angle = 0;
        int flip = SDL_FLIP_NONE;
        float w = 0, h = 0;  // texture width and height in pixels on screen
        if (uy == 0 && vx == 0 && ux != 0 && vy != 0) {
            if (ux < 0) flip |= SDL_FLIP_HORIZONTAL;
            if (vy < 0) flip |= SDL_FLIP_VERTICAL;
            w = std::fabs(ux);
            h = std::fabs(vy);
        } else if (ux == 0 && vy == 0 && uy != 0 && vx != 0) {
            // Turned 90 degrees clockwise: u runs down, v runs left.
            angle = 90;
            if (uy < 0) flip |= SDL_FLIP_HORIZONTAL;
            if (vx > 0) flip |= SDL_FLIP_VERTICAL;
            w = std::fabs(uy);
            h = std::fabs(vx);
        } else {
            return false;
        }
        // Unturned, the rectangle is the quad. Turned, it turns about its top-left
        // corner, which must then land on the quad's top-right: whole-pixel
        // positions stay whole (the software renderer drops fractions).
        const float x0 = std::min(c[0].x, c[2].x), x1 = std::max(c[0].x, c[2].x);
        const float y0 = std::min(c[0].y, c[2].y);
        const SDL_FRect dst{angle == 0 ? x0 : x1, y0, w, h};
        if (angle == 0 && ((flip == SDL_FLIP_NONE && CopyTexels(bt, dst, tint)) ||
                           CopyStretched(bt, dst, tint, flip)))
            return true;
        const SDL_FPoint pivot{0, 0};
        SetTextureTint(bt, tint);
        SDL_RenderCopyExF(renderer_, bt.texture(), nullptr, &dst, angle, &pivot,
                          static_cast<SDL_RendererFlip>(flip));
        return true;
    }

    static bool Opaque(const Pixmap& pm, int stride) {
        for (int y = 0; y < pm.height; ++y) {
            const std::uint32_t* row = pm.pixels.data() + static_cast<std::size_t>(y) * stride;
            std::uint32_t all = 0xFF000000u;
            for (int x = 0; x < pm.width; ++x) all &= row[x];
            if (all != 0xFF000000u) return false;
        }
        return true;
    }

    // SDL copies an unscaled texture texel by texel in generic code when it is
    // tinted or the texture holds alpha but the window does not. This does the
    // same integer arithmetic on the same rectangle (the position cut to whole
    // pixels toward zero, clipped to the window), so the pixels come out the
    // same, several texels at a time. Copies (blend none) and tinted blends
    // only: an untinted blend has SDL's own fast loop, except for an opaque
    // texture at full alpha, which blends to its own colours (a plain copy).
    // False: not such a copy here; SDL draws it.
    bool CopyTexels(BackendTexture& bt, const SDL_FRect& dst, SDL_Color tint) {
        const bool tinted = tint.r != 255 || tint.g != 255 || tint.b != 255 || tint.a != 255;
        bool blend = bt.blend_mode == SDL_BLENDMODE_BLEND;
        if (blend && bt.opaque && tint.a == 255) blend = false;
        else if (!(bt.blend_mode == SDL_BLENDMODE_NONE || (blend && tinted))) return false;
        const int tw = bt.width(), th = bt.height();
        if (!(std::fabs(dst.x) < 1e9f && std::fabs(dst.y) < 1e9f)) return false;
        if (static_cast<int>(dst.w) != tw || static_cast<int>(dst.h) != th) return false;
        SDL_Surface* surface = FlushedWindowSurface();
        if (!surface || surface->format->format != SDL_PIXELFORMAT_RGB888) return false;
        void* texels = nullptr;
        int texel_pitch = 0;
        if (SDL_LockTexture(bt.texture(), nullptr, &texels, &texel_pitch) != 0) return false;

        int x = static_cast<int>(dst.x), y = static_cast<int>(dst.y);
        int sx = 0, sy = 0, w = tw, h = th;
        if (x < 0) sx = -x, w += x, x = 0;
        if (y < 0) sy = -y, h += y, y = 0;
        w = std::min(w, surface->w - x);
        h = std::min(h, surface->h - y);
        const bool must_lock = SDL_MUSTLOCK(surface);
        if (w > 0 && h > 0 && (!must_lock || SDL_LockSurface(surface) == 0)) {
            for (int row = 0; row < h; ++row) {
                const auto* src = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(texels) +
                                                                  (sy + row) * texel_pitch) + sx;
                auto* out = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) +
                                                      (y + row) * surface->pitch) + x;
                if (row + 2 < h) {  // rows of a wide texture lie far apart: fetch ahead
                    const Uint8* ahead = reinterpret_cast<const Uint8*>(src) + 2 * texel_pitch;
                    for (int at = 0; at < w * 4; at += 64) __builtin_prefetch(ahead + at);
                }
                CopyRow(src, out, w, tint, blend);
            }
            if (must_lock) SDL_UnlockSurface(surface);
        }
        SDL_UnlockTexture(bt.texture());
        return true;
    }

    // A scaled, smoothed copy, perhaps mirrored: SDL stretches the texels into
    // a new surface every time (and mirrors them into another one), then
    // blends that onto the window. Small stretches that lie wholly inside the
    // window keep their stretched texels per texture, size and mirroring and
    // are blended by SDL as before. False: SDL draws it.
    bool CopyStretched(BackendTexture& bt, const SDL_FRect& dst, SDL_Color tint, int flip) {
        constexpr int kMaxPixels = 4096;  // per stretch kept
        if (bt.scale_mode != SDL_ScaleModeLinear) return false;
        if (bt.blend_mode != SDL_BLENDMODE_BLEND && bt.blend_mode != SDL_BLENDMODE_NONE) return false;
        // Mirrored without blending, SDL masks the area first: not done here.
        if (flip != SDL_FLIP_NONE && bt.blend_mode != SDL_BLENDMODE_BLEND) return false;
        if (!(std::fabs(dst.x) < 1e9f && std::fabs(dst.y) < 1e9f && dst.w < 1e9f && dst.h < 1e9f))
            return false;
        const SDL_Rect to{static_cast<int>(dst.x), static_cast<int>(dst.y), static_cast<int>(dst.w),
                          static_cast<int>(dst.h)};
        if (to.w <= 0 || to.h <= 0 || to.w * to.h > kMaxPixels) return false;
        const int tw = bt.width(), th = bt.height();
        if (to.w == tw && to.h == th) return false;
        SDL_Surface* surface = FlushedWindowSurface();
        if (!surface || to.x < 0 || to.y < 0 || to.x + to.w > surface->w || to.y + to.h > surface->h)
            return false;

        SDL_Surface* texels = StretchedTexels(bt, tw, th, to.w, to.h, flip);
        if (!texels) return false;
        // A fresh blit mapping each time, as for SDL's fresh surface.
        SDL_SetSurfaceBlendMode(texels, bt.blend_mode == SDL_BLENDMODE_NONE ? SDL_BLENDMODE_ADD
                                                                             : SDL_BLENDMODE_NONE);
        SDL_SetSurfaceColorMod(texels, tint.r, tint.g, tint.b);
        SDL_SetSurfaceAlphaMod(texels, tint.a);
        SDL_SetSurfaceBlendMode(texels, bt.blend_mode);
        SDL_Rect from{0, 0, to.w, to.h}, at = to;
        SDL_LowerBlit(texels, &from, surface, &at);
        return true;
    }

    // The texture's texels stretched (smoothed) to w x h and mirrored, made at
    // the first need. Null: could not be made.
    SDL_Surface* StretchedTexels(BackendTexture& bt, int tw, int th, int w, int h, int flip) {
        constexpr std::size_t kMaxKept = 64;  // per texture; each at most a few thousand pixels
        for (const auto& s : bt.stretched)
            if (s.w == w && s.h == h && s.flip == flip) return s.surface;
        SDL_Surface* plain = nullptr;
        if (flip != SDL_FLIP_NONE) {
            plain = StretchedTexels(bt, tw, th, w, h, SDL_FLIP_NONE);
            if (!plain) return nullptr;
        }
        if (bt.stretched.size() >= kMaxKept) {
            // Start afresh, keeping the plain stretch this one is made from.
            for (auto& s : bt.stretched)
                if (s.surface != plain) SDL_FreeSurface(s.surface);
            bt.stretched.clear();
            if (plain) bt.stretched.push_back({w, h, SDL_FLIP_NONE, plain});
        }
        SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!out) return nullptr;
        bool ok = true;
        if (plain) {
            for (int y = 0; y < h; ++y) {
                const int from_y = (flip & SDL_FLIP_VERTICAL) ? h - 1 - y : y;
                const auto* src = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(plain->pixels) +
                                                                  from_y * plain->pitch);
                auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) + y * out->pitch);
                for (int x = 0; x < w; ++x) row[x] = src[(flip & SDL_FLIP_HORIZONTAL) ? w - 1 - x : x];
            }
        } else {
            void* pixels = nullptr;
            int pitch = 0;
            if (SDL_LockTexture(bt.texture(), nullptr, &pixels, &pitch) != 0) {
                SDL_FreeSurface(out);
                return nullptr;
            }
            SDL_Surface* from =
                SDL_CreateRGBSurfaceWithFormatFrom(pixels, tw, th, 32, pitch, SDL_PIXELFORMAT_ARGB8888);
            ok = from && SDL_SoftStretchLinear(from, nullptr, out, nullptr) == 0;
            SDL_FreeSurface(from);
            SDL_UnlockTexture(bt.texture());
        }
        if (!ok) {
            SDL_FreeSurface(out);
            return nullptr;
        }
        bt.stretched.push_back({w, h, flip, out});
        return out;
    }

    // The frame's texture, made at its first draw and refreshed after LockImage,
    // with the filter and blend mode of this draw set. Null: nothing to draw.
    SDL_Texture* Prepare(Image* img, int frame, int blend, bool glyphs) {
        if (!img || !img->HasFrame(frame)) return nullptr;
        const Pixmap* pm = img->pixmaps[frame].get();
        if (pm->width <= 0 || pm->height <= 0) return nullptr;

        std::shared_ptr<BackendTexture>& slot = img->textures[frame];
        bool upload = img->dirty[frame];
        if (!slot || !slot->Fits(life_, pm->width, pm->height) || (!slot->texture() && upload)) {
            slot.reset();  // frees the old texture before making the new one
            // Streaming on the software renderer: our own copy loop reads the texels.
            SDL_Texture* tex = SDL_CreateTexture(
                renderer_, SDL_PIXELFORMAT_ARGB8888,
                software_ ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC, pm->width, pm->height);
            if (!tex) {
                std::fprintf(stderr, "platform: cannot make a texture of %d x %d pixels: %s\n",
                             pm->width, pm->height, SDL_GetError());
            }
            slot = std::make_shared<BackendTexture>(life_, tex, pm->width, pm->height);
            if (tex) {
                SDL_SetTextureBlendMode(tex, slot->blend_mode);
                SDL_SetTextureScaleMode(tex, slot->scale_mode);
            }
            upload = true;
        }
        SDL_Texture* tex = slot->texture();
        if (!tex) {
            img->dirty[frame] = false;  // reported once; retried only after the next LockImage
            return nullptr;
        }
        if (upload) {
            slot->DropStretched();
            const int pitch = pm->pitch > 0 ? pm->pitch : pm->width * 4;
            const std::size_t need = static_cast<std::size_t>(pitch / 4) * (pm->height - 1) + pm->width;
            if (pitch < pm->width * 4 || pm->pixels.size() < need ||
                SDL_UpdateTexture(tex, nullptr, pm->pixels.data(), pitch) != 0) {
                std::fprintf(stderr, "platform: cannot update a texture of %d x %d pixels: %s\n",
                             pm->width, pm->height, SDL_GetError());
                slot->opaque = false;
            } else {
                slot->opaque = software_ && Opaque(*pm, pitch / 4);  // only our copy loop asks
            }
            img->dirty[frame] = false;
        }
        SDL_ScaleMode scale = (img->flags & FILTEREDIMAGE) ? SDL_ScaleModeLinear : SDL_ScaleModeNearest;
        if (scale != slot->scale_mode) {
            SDL_SetTextureScaleMode(tex, scale);
            slot->scale_mode = scale;
        }
        SDL_BlendMode mode = BlendModeFor(blend, glyphs || (img->flags & MASKEDIMAGE));
        if (mode != slot->blend_mode) {
            SDL_SetTextureBlendMode(tex, mode);
            slot->blend_mode = mode;
        }
        return tex;
    }

    // A busy frame of either game queues a few thousand vertices.
    static constexpr int kMaxQueuedVertices = 1 << 16;
    int queued_vertices_ = 0;
    bool sdl_started_ = false;
    bool software_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::shared_ptr<sdl_detail::RendererLife> life_;
    int width_ = 0;
    int height_ = 0;
    SDL_BlendMode draw_blend_ = SDL_BLENDMODE_BLEND;
    std::vector<SDL_Vertex> verts_;  // text glyphs, reused
    std::vector<int> indices_;
};

SdlBackend* CurrentSdl() { return dynamic_cast<SdlBackend*>(&CurrentBackend()); }

}  // namespace

void UseSdlBackend() { SetBackend(std::make_unique<SdlBackend>()); }

namespace sdl {

TPixmap ReadBackBuffer() {
    SdlBackend* b = CurrentSdl();
    return b ? b->ReadBackBuffer() : nullptr;
}

std::string RendererName() {
    SdlBackend* b = CurrentSdl();
    return b ? b->RendererName() : std::string();
}

}  // namespace sdl
}  // namespace plat
