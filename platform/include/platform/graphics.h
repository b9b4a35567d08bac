#pragma once
// Window, renderer and 2D drawing state.
#include <string>
#include "platform/image.h"

namespace plat {

constexpr int SOLIDBLEND = 1;
constexpr int MASKBLEND = 2;
constexpr int ALPHABLEND = 3;
constexpr int LIGHTBLEND = 4;
constexpr int SHADEBLEND = 5;

constexpr int GRAPHICS_BACKBUFFER = 2;

enum class GraphicsDriver { Default, OpenGL };

// Chooses the renderer for the next Graphics call.
void SetGraphicsDriver(GraphicsDriver driver, int flags = GRAPHICS_BACKBUFFER);

// Opens the window (depth 0: windowed) and makes it the drawing target.
// Resets the drawing state: white, alpha 1, rotation 0, scale 1, handle (0, 0).
// Returns false when the window could not be opened.
bool Graphics(int width, int height, int depth = 0, int hertz = 60, int flags = 0);
void EndGraphics();
int GraphicsWidth();
int GraphicsHeight();

// Presents the back buffer. sync 0: no wait. sync -1: pace to the refresh rate
// given to Graphics (a target moved on by 1000/hz ms at each present).
void Flip(int sync = -1);
void Cls();
void SetClsColor(int r, int g, int b);

void SetColor(int r, int g, int b);
void GetColor(int& r, int& g, int& b);
void SetAlpha(float alpha);
float GetAlpha();
void SetBlend(int blend);
int GetBlend();
void SetRotation(float degrees);
float GetRotation();
void SetScale(float sx, float sy);
void GetScale(float& sx, float& sy);
void SetHandle(float x, float y);
void GetHandle(float& x, float& y);

// Image drawn with its own handle at (x, y), scaled, then turned about the handle.
void DrawImage(const TImage& img, float x, float y, int frame = 0);
// Image stretched to w x h, its handle scaled with it.
void DrawImageRect(const TImage& img, float x, float y, float w, float h, int frame = 0);
// Rectangle in the current colour and alpha; the SetHandle handle lands at (x, y).
void DrawRect(float x, float y, float w, float h);
// Texts are std::string holding Latin-1 bytes, one byte per character (not UTF-8).
// Text in the built-in font; its top-left corner at (x, y) minus the SetHandle handle.
void DrawText(const std::string& text, float x, float y);
int TextWidth(const std::string& text);
int TextHeight(const std::string& text);

}  // namespace plat
