// Quarrel bubbles over houses with bad kids: rise, turn, fade, reappear.
#include <cmath>

#include "game.h"

namespace sleigh {

TList<TArgue> TArgue::list;
std::array<TImage, TArgue::IMAGECOUNT> TArgue::images;

void TArgue::init() {
    for (Int i = 1; i <= IMAGECOUNT; ++i) {
        images[i - 1] = LoadGameImage("media/argue" + std::to_string(i) + ".png");
        plat::MidHandleImage(images[i - 1]);
    }
}

void TArgue::Create(const std::shared_ptr<THouse>& h) {
    auto a = std::make_shared<TArgue>();
    a->imagenr = plat::Rand(0, 2);
    a->house = h;
    a->x = plat::Rand(h->x + 50, h->x + 300);
    a->y = plat::Rand(h->y + 50, h->y + 300);
    a->rotation = 0;
    a->alpha = static_cast<Float>(plat::Rnd(0.0, 1.0));
    list.AddLast(a);
}

void TArgue::update() {
    y = y - 3;
    rotation = rotation + 5;
    if (rotation >= 360) rotation = 0;
    alpha = alpha - 0.01f;
    if (!(alpha >= 0.0f)) {
        alpha = 1.0f;
        x = plat::Rand(house->x + 50, house->x + 300);
        y = plat::Rand(house->y + 50, house->y + 300);
    }
    if (outOfPlay()) list.Remove(this);
}

// Without a bound the list would gain three bubbles per bad-kids house for the
// whole run. A bubble is dropped once its house has left the houses' list
// (the house then stands still at the left, and the bubble only drifts further
// left or reappears beside it) and the bubble cannot be seen at any turn: its
// centre lies further left of the window than the image's half diagonal.
bool TArgue::outOfPlay() const {
    if (THouse::list.Contains(house.get())) return false;
    const TImage& img = images[imagenr];
    const double reach = img ? 0.5 * std::hypot(static_cast<double>(img->width),
                                                static_cast<double>(img->height))
                             : 0.0;
    return x + reach < 0.0;
}

void TArgue::scroll() { x = x - 5; }

void TArgue::draw() {
    const Int oldRotation = static_cast<Int>(plat::GetRotation());
    const float oldAlpha = plat::GetAlpha();
    plat::SetRotation(static_cast<float>(rotation));
    plat::SetAlpha(alpha);
    plat::DrawImage(images[imagenr], static_cast<float>(x), static_cast<float>(y), 0);
    plat::SetAlpha(oldAlpha);
    plat::SetRotation(static_cast<float>(oldRotation));
}

}  // namespace sleigh
