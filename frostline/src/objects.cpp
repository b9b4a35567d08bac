// Obstacles, star particles and clouds (stub; filled in next).
#include "game.h"

namespace frost {

TImage TSweet::CookieImage;
TImage TSweet::SugarImage;
TImage TSweet::Zapfen2Image;
TList<TSweet> TSweet::List;
TList<TParticle> TParticle::List;
TImage TParticle::StarImage;
TList<TCloud> TCloud::List;
TImage TCloud::CloudImage;

std::shared_ptr<TSweet> TSweet::New() {
    auto s = std::make_shared<TSweet>();
    List.AddLast(s);
    return s;
}
Int TSweet::Create(const WirePtr&) { return 0; }
Int TSweet::Update() { return 0; }
Int TSweet::Render() { return 0; }

std::shared_ptr<TParticle> TParticle::New() {
    auto p = std::make_shared<TParticle>();
    List.AddLast(p);
    return p;
}
Int TParticle::Update() { return 0; }
Int TParticle::Render() { return 0; }

std::shared_ptr<TCloud> TCloud::New() {
    auto c = std::make_shared<TCloud>();
    List.AddLast(c);
    return c;
}
Int TCloud::Update() { return 0; }
Int TCloud::Render() { return 0; }

}  // namespace frost
