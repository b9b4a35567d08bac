// Houses: spawned at the right edge, scrolled left, removed past the left edge.
#include "game.h"

namespace sleigh {

TList<THouse> THouse::list;
std::array<TImage, THouse::IMAGECOUNT> THouse::images;

std::shared_ptr<THouse> THouse::New() {
    auto h = std::make_shared<THouse>();
    h->imagenr = plat::Rand(0, 3);
    h->x = 1000;
    h->y = plat::Rand(250, 420);
    h->chimneyX = 195;
    h->chimneyY = 16;
    h->chimneywidth = 83;
    h->badkids = plat::Rand(1, 5) == 1 ? 1 : 0;
    if (h->badkids == 1) {
        // Bubbles place themselves from x and y, which are set by now.
        for (int i = 0; i < 3; ++i) TArgue::Create(h);
    }
    list.AddLast(h);
    return h;
}

void THouse::init() {
    for (Int i = 1; i <= IMAGECOUNT; ++i)
        images[i - 1] = LoadGameImage("media/house" + std::to_string(i) + ".png");
}

void THouse::updateAll() {
    const auto n = list.Count();
    if (n == 0) {
        New();
    } else if (n < 5 && list.Last()->x < 500) {
        New();
    }
    ListWalks::updateAll();
}

void THouse::update() {
    if (x < -300) list.Remove(this);
}

void THouse::scroll() { x = x - 5; }

void THouse::draw() {
    plat::DrawImage(images[imagenr], static_cast<float>(x), static_cast<float>(y), 0);
}

}  // namespace sleigh
