// Drawing state, window set-up, presents with pacing, and the geometry of draws.
#include "platform/graphics.h"
#include "platform/math.h"
#include <algorithm>
#include <cmath>
#include <iterator>
#include "internal.h"

namespace plat {
namespace {

// The single drawing state of the program; ResetGraphicsState replaces all of it with these
// defaults.
struct GraphicsState {
    DrawState draw;
    int cls_r = 0, cls_g = 0, cls_b = 0;
    GraphicsDriver driver = GraphicsDriver::Default;
    int width = 0, height = 0, hertz = 0;
    // Cosine and sine of draw.rotation, worked out once when it is set.
    double rot_c = 1.0, rot_s = 0.0;
    // Flip pacing: target time in whole ms plus a remainder in 1/hertz ms.
    bool target_set = false;
    // Pacing example at 60 Hz: each frame adds 16 ms and 40 to target_frac; it passes 60 on two
    // frames of every three, giving 16, 17 and 17 ms, that is 50 ms per three frames.
    std::int64_t target_ms = 0;
    int target_frac = 0;
};
// Every drawing call below reads or changes this state.
GraphicsState g;

// Maps a point relative to the anchor into window pixels: scale, then turn
// (clockwise on screen for positive angles), then move to (x, y).
struct Transform {
    // Scale and rotation are copied when the transform is made, so one draw uses one consistent
    // setting.
    double x, y, sx, sy, c, s;
    Transform(double x_, double y_)
        : x(x_), y(y_), sx(g.draw.scale_x), sy(g.draw.scale_y), c(g.rot_c), s(g.rot_s) {}
    // Example at rotation 90 (c 0, s 1) and scale 1: the point (1, 0) lands at (x, y + 1), one
    // pixel below the anchor.
    Vertex Map(double px, double py, float u, float v) const {
        const double ax = px * sx, ay = py * sy;
        Vertex out;
        out.x = static_cast<float>(x + (ax * c - ay * s));
        out.y = static_cast<float>(y + (ax * s + ay * c));
        out.u = u;
        out.v = v;
        return out;
    }
    // Corners go top-left, top-right, bottom-right, bottom-left, each with its texture coordinate.
    void Quad(Vertex* out, double left, double top, double right, double bottom,
              float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1) const {
        out[0] = Map(left, top, u0, v0);
        out[1] = Map(right, top, u1, v0);
        out[2] = Map(right, bottom, u1, v1);
        out[3] = Map(left, bottom, u0, v1);
    }
};

// True when the backend does not want this draw: its quad's bounding box
// covers no pixel of the window (NaN corners included).
bool LeftOut(const Vertex (&c)[4]) {
    // A backend that asks for off-window draws gets every draw.
    if (CurrentBackend().WantsOffscreenDraws()) return false;
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (int i = 1; i < 4; ++i) {
        x0 = std::min(x0, c[i].x);
        x1 = std::max(x1, c[i].x);
        y0 = std::min(y0, c[i].y);
        y1 = std::max(y1, c[i].y);
    }
    // Comparisons with NaN are false, so a NaN corner leaves the draw out. The tests are strict: a
    // quad spanning x from -10 to 0 touches no pixel and is left out.
    return !(x1 > 0.0f && y1 > 0.0f && x0 < static_cast<float>(g.width) && y0 < static_cast<float>(g.height));
}

// False for a null image or a frame the image does not have.
bool FrameValid(const TImage& img, int frame) { return img && img->HasFrame(frame); }

// A w x h quad whose point (hx, hy) lands at (x, y), submitted unless the
// backend does not want it.
void SubmitQuad(DrawKind kind, const TImage& img, int frame, float x, float y, float w, float h, double hx,
                double hy) {
    Vertex corners[4];
    // Local corners run from -hx to w - hx, so the point (hx, hy) of the quad maps exactly to (x,
    // y).
    Transform(x, y).Quad(corners, -hx, -hy, w - hx, h - hy);
    if (LeftOut(corners)) return;
    DrawCall call;
    std::copy(std::begin(corners), std::end(corners), call.corners);
    call.kind = kind;
    call.state = g.draw;
    call.image = img;
    call.frame = frame;
    call.x = x;
    call.y = y;
    call.w = w;
    call.h = h;
    CurrentBackend().Submit(call);
}

// Bytes are read as unsigned, so codes 128–255 index the glyph table instead of going negative.
int AdvanceOf(const detail::Font& font, const std::string& text) {
    int w = 0;
    for (unsigned char ch : text) w += font.glyphs[ch].advance;
    return w;
}

}  // namespace

namespace detail {

// Multiples of 90 degrees get exact values instead of a tiny non-zero term from the degree
// conversion. Example: -90 gives q -1, fmod -1, plus 4 is 3, so c 0 and s -1; 450 gives index 1,
// so c 0 and s 1. Other angles, including non-finite ones, use CosD and SinD.
void CosSinDeg(double degrees, double& c, double& s) {
    const double q = degrees / 90.0;
    if (std::isfinite(q) && q == std::floor(q)) {
        static const double kc[4] = {1, 0, -1, 0};
        static const double ks[4] = {0, 1, 0, -1};
        const int i = static_cast<int>(std::fmod(q, 4.0) + 4.0) % 4;
        c = kc[i];
        s = ks[i];
        return;
    }
    c = CosD(degrees);
    s = SinD(degrees);
}

// This also zeroes the window size and hertz and drops the pacing target.
void ResetGraphicsState() {
    g = GraphicsState{};
}

}  // namespace detail

// The second argument is ignored; the driver takes effect at the next Graphics call.
void SetGraphicsDriver(GraphicsDriver driver, int) { g.driver = driver; }

// The third and fifth arguments are ignored. When the window cannot be opened, the previous state
// stays as it was; on success the draw state, cached rotation and pacing start afresh.
bool Graphics(int width, int height, int, int hertz, int) {
    if (width <= 0 || height <= 0) return false;
    if (!CurrentBackend().OpenWindow(width, height, hertz, g.driver)) return false;
    g.width = width;
    g.height = height;
    g.hertz = hertz;
    g.target_set = false;
    g.draw = DrawState{};
    g.rot_c = 1.0;
    g.rot_s = 0.0;
    return true;
}

// Only the window size, rate and pacing are cleared; colours, scale and the other draw settings
// remain.
void EndGraphics() {
    CurrentBackend().CloseWindow();
    g.width = g.height = g.hertz = 0;
    g.target_set = false;
}

int GraphicsWidth() { return g.width; }
int GraphicsHeight() { return g.height; }

// With sync 0 or no refresh rate, Flip presents at once. The first paced Flip only records the
// current time as its target; each later one moves the target by one frame period and sleeps until
// it.
void Flip(int sync) {
    Backend& b = CurrentBackend();
    if (sync != 0 && g.hertz > 0) {
        const std::int64_t now = b.Millis();
        if (!g.target_set) {
            g.target_set = true;
            g.target_ms = now;
            g.target_frac = 0;
        } else {
            g.target_ms += 1000 / g.hertz;
            g.target_frac += 1000 % g.hertz;
            if (g.target_frac >= g.hertz) {
                g.target_frac -= g.hertz;
                ++g.target_ms;
            }
            // When the target has already passed, it restarts from now, so lost time is not caught
            // up.
            if (g.target_ms > now) {
                b.Sleep(static_cast<int>(g.target_ms - now));
            } else {
                g.target_ms = now;
                g.target_frac = 0;
            }
        }
    }
    b.Present();
}

// Clears with the colour from SetClsColor, which is separate from the draw colour.
void Cls() { CurrentBackend().Clear(g.cls_r, g.cls_g, g.cls_b); }
void SetClsColor(int r, int g_, int b) { g.cls_r = r; g.cls_g = g_; g.cls_b = b; }

void SetColor(int r, int g_, int b) { g.draw.r = r; g.draw.g = g_; g.draw.b = b; }
void GetColor(int& r, int& g_, int& b) { r = g.draw.r; g_ = g.draw.g; b = g.draw.b; }
void SetAlpha(float alpha) { g.draw.alpha = alpha; }
float GetAlpha() { return g.draw.alpha; }
void SetBlend(int blend) { g.draw.blend = blend; }
int GetBlend() { return g.draw.blend; }
// Cosine and sine are worked out here once, so draws reuse them without trigonometry.
void SetRotation(float degrees) {
    g.draw.rotation = degrees;
    detail::CosSinDeg(degrees, g.rot_c, g.rot_s);
}
float GetRotation() { return g.draw.rotation; }
void SetScale(float sx, float sy) { g.draw.scale_x = sx; g.draw.scale_y = sy; }
void GetScale(float& sx, float& sy) { sx = g.draw.scale_x; sy = g.draw.scale_y; }
void SetHandle(float x, float y) { g.draw.handle_x = x; g.draw.handle_y = y; }
void GetHandle(float& x, float& y) { x = g.draw.handle_x; y = g.draw.handle_y; }

// Size and handle come from the image itself; SetHandle does not affect images.
void DrawImage(const TImage& img, float x, float y, int frame) {
    if (!FrameValid(img, frame)) return;
    SubmitQuad(DrawKind::Image, img, frame, x, y, static_cast<float>(img->width), static_cast<float>(img->height),
               img->handle_x, img->handle_y);
}

// The image handle scales with the rectangle: handle 16 of a 32-wide image becomes 32 for w 64.
void DrawImageRect(const TImage& img, float x, float y, float w, float h, int frame) {
    if (!FrameValid(img, frame) || img->width <= 0 || img->height <= 0) return;
    SubmitQuad(DrawKind::ImageRect, img, frame, x, y, w, h, double(img->handle_x) * w / img->width,
               double(img->handle_y) * h / img->height);
}

// Rectangles use the handle set by SetHandle.
void DrawRect(float x, float y, float w, float h) {
    SubmitQuad(DrawKind::Rect, nullptr, 0, x, y, w, h, g.draw.handle_x, g.draw.handle_y);
}

// Culls against the whole text box and then adds four corners per glyph that has pixels, with
// texture coordinates as fractions of the atlas size. Without an atlas the call still goes to the
// backend, with no glyph quads.
void DrawText(const std::string& text, float x, float y) {
    const detail::Font& font = detail::BuiltinFont();
    const double hx = g.draw.handle_x, hy = g.draw.handle_y;
    const Transform t(x, y);
    const int width = AdvanceOf(font, text);
    Vertex box[4];
    t.Quad(box, -hx, -hy, width - hx, font.height - hy);
    if (LeftOut(box)) return;
    DrawCall call;
    call.kind = DrawKind::Text;
    call.state = g.draw;
    call.image = font.atlas;
    call.text = text;
    call.x = x;
    call.y = y;
    // The fallback of 1 is only a placeholder: glyph quads are built only when an atlas exists.
    const double aw = font.atlas ? font.atlas->width : 1, ah = font.atlas ? font.atlas->height : 1;
    call.glyphs.reserve(4 * text.size());
    double pen = 0;
    for (unsigned char ch : text) {
        const detail::Glyph& gl = font.glyphs[ch];
        if (gl.w > 0 && gl.h > 0 && font.atlas) {
            const std::size_t at = call.glyphs.size();
            call.glyphs.resize(at + 4);
            // Every glyph starts at the line's top, shifted left by its bearing.
            const double left = pen + gl.offset_x - hx, top = -hy;
            t.Quad(&call.glyphs[at], left, top, left + gl.w, top + gl.h,
                   static_cast<float>(gl.atlas_x / aw), static_cast<float>(gl.atlas_y / ah),
                   static_cast<float>((gl.atlas_x + gl.w) / aw), static_cast<float>((gl.atlas_y + gl.h) / ah));
        }
        // Glyphs without pixels, such as the space, still move the pen.
        pen += gl.advance;
    }
    call.w = static_cast<float>(width);
    call.h = static_cast<float>(font.height);
    std::copy(std::begin(box), std::end(box), call.corners);
    CurrentBackend().Submit(call);
}

// The same sum of advances gives DrawText's box width, so measured and drawn widths agree.
int TextWidth(const std::string& text) { return AdvanceOf(detail::BuiltinFont(), text); }

// The text is ignored: every text is one line of the font's height.
int TextHeight(const std::string&) { return detail::BuiltinFont().height; }

}  // namespace plat
