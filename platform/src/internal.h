#pragma once
// State shared between the core's source files.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>
#include "platform/backend.h"

namespace plat::detail {

// Exact cosine and sine for multiples of 90 degrees, so axis-aligned draws and
// collisions land on whole pixels.
void CosSinDeg(double degrees, double& c, double& s);

// Built-in font: metrics and the atlas of Latin-1 glyphs 32..255.
struct Glyph {
    int advance = 0;
    int offset_x = 0;          // left edge of the cell relative to the pen
    int w = 0, h = 0;          // cell size; 0 when the character has no glyph
    int atlas_x = 0, atlas_y = 0;
};
struct Font {
    int height = 16;
    Glyph glyphs[256];
    TImage atlas;
};
const Font& BuiltinFont();

// Opens a regular file for reading; null for anything else (a pipe, socket or
// device could block or never end). *size gets its length.
std::FILE* OpenRegularFile(const std::string& path, std::int64_t* size = nullptr);

void ResetInputState();
void ResetTimers();
void ResetImageState();
void ResetGraphicsState();

}  // namespace plat::detail
