// Level folders: loading, tracing or reading the cache, and the backdrop.
#include "game.h"
#include "tracing.h"

namespace frost {

TImage TGameMap::TrackImage;
TImage TGameMap::Background;
WirePtr TGameMap::FirstWire;
Int TGameMap::ZapfenChance = 0;
Int TGameMap::Level = 0;
Int TGameMap::MaxX = 0;
Int TGameMap::MaxY = 0;

Int TGameMap::Update() { return 0; }
Int TGameMap::Render() { return 0; }
Int TGameMap::Load() { return 0; }

}  // namespace frost
