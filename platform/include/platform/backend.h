#pragma once
// What a backend does for the core: textures, triangles, clear, present,
// events and time. The core turns every draw into a DrawCall with exact corners.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include "platform/graphics.h"
#include "platform/image.h"

namespace plat {

struct Vertex {
    float x = 0, y = 0;  // window pixels
    float u = 0, v = 0;  // texture coordinates 0..1 of the frame's pixmap
};

struct DrawState {
    int r = 255, g = 255, b = 255;
    float alpha = 1.0f;
    int blend = MASKBLEND;
    float rotation = 0.0f;
    float scale_x = 1.0f, scale_y = 1.0f;
    float handle_x = 0.0f, handle_y = 0.0f;  // the SetHandle handle
};

enum class DrawKind { Image, ImageRect, Rect, Text };

struct DrawCall {
    DrawKind kind = DrawKind::Image;
    DrawState state;
    TImage image;          // Image/ImageRect: the image; Text: the font atlas
    int frame = 0;
    std::string text;      // Text only
    float x = 0, y = 0;    // position as passed
    float w = 0, h = 0;    // ImageRect/Rect size as passed
    Vertex corners[4];     // top-left, top-right, bottom-right, bottom-left of the drawn quad
                           // (Text: of the whole text box)
    std::vector<Vertex> glyphs;  // Text: 4 vertices per glyph quad, same corner order
};

// Receives input events from a backend.
namespace input_feed {
void KeyDown(int key);   // a fresh press (not auto-repeat)
void KeyUp(int key);
void MouseMove(int x, int y);
void MouseButton(int button, bool down);
void CloseRequest();
}  // namespace input_feed

class Backend {
public:
    virtual ~Backend() = default;
    virtual bool OpenWindow(int width, int height, int hertz, GraphicsDriver driver) = 0;
    virtual void CloseWindow() = 0;
    virtual void Submit(const DrawCall& call) = 0;
    virtual void Clear(int r, int g, int b) = 0;
    virtual void Present() = 0;
    virtual void PumpEvents() = 0;  // feeds input_feed
    // Milliseconds of a clock that runs independently of the program (the
    // system's monotonic clock, counting from the machine's start); 64-bit, so
    // pacing never meets a wrap. Backends with a clock of their own override it.
    virtual std::int64_t Millis();
    virtual void Sleep(int ms);
    // False: a draw whose quad covers no pixel of the window (or has NaN
    // corners) never reaches Submit (the core leaves it out before building it). Recording backends
    // keep the default and see every draw.
    virtual bool WantsOffscreenDraws() const { return true; }
};

// Installs a backend; the previous one is destroyed. Resets window state.
// Null uninstalls it.
void SetBackend(std::unique_ptr<Backend> backend);
// The installed backend. With none installed: one that draws nothing and whose
// window never opens (Graphics fails with a message naming the missing call).
Backend& CurrentBackend();

// Back to the state of a fresh program: drawing state, input, timers,
// auto mid handle off, no window. Keeps the backend.
void ResetPlatformState();

}  // namespace plat
