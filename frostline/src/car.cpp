// Car and player (stub; filled in next).
#include "game.h"

namespace frost {

TList<TCar> TCar::List;
TImage TCar::CarImage;
TImage TPlayer::HeartImage;

Int TCar::Update() { return 0; }
Int TCar::SetPosition(const WirePtr&) { return 0; }

std::shared_ptr<TPlayer> TPlayer::New() {
    auto p = std::make_shared<TPlayer>();
    TCar::List.AddLast(p);
    return p;
}
Int TPlayer::Update() { return 0; }
Int TPlayer::KeyL() { return 0; }
Int TPlayer::KeyR() { return 0; }
Int TPlayer::Render() { return 0; }

}  // namespace frost
