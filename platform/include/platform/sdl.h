#pragma once
// Inspection of the SDL2 backend, for tests and tools. The games never need it.
#include <string>
#include "platform/image.h"

namespace plat::sdl {

// The back buffer as drawn so far (pending draws included), as an ARGB pixmap of
// the window's size. Read it before Flip: what a present leaves behind is up to
// the renderer. Null when the SDL backend is not installed or no window is open.
TPixmap ReadBackBuffer();

// The SDL renderer in use ("software", "opengl", ...); empty without a window.
std::string RendererName();

}  // namespace plat::sdl
