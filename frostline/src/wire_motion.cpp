// Chain motion and wire drawing (stub; filled in next).
#include "game.h"

namespace frost {

void TWire::Update() {}
void TWire::Render() {}

}  // namespace frost
