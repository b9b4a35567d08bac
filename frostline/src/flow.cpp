// Start-up, the game loop, the scene drawing and the menus.
#include "game.h"

namespace frost {

Float ScrollX = 0.0f;
Float ScrollY = 0.0f;
Int ScreenWidth = 800;
Int ScreenHeight = 600;

void SetupClasses() {}
void LoadImages() {}
Int MainGame() { return 0; }
Int RenderGame() { return 0; }
Int Reset() { return 0; }
Int Menu(const std::string&, const std::string&, const std::string&) { return 1; }
Int Button(const std::string&, Int) { return 0; }
Int rectsoverlap(Int, Int, Int, Int, Int, Int, Int, Int) { return 0; }
int FrostlineMain() { return 0; }

}  // namespace frost
