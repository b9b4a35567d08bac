// The sleigh and the presents it drops: fall, chimney test, outcome.
#include "game.h"

namespace sleigh {

TList<TPresent> TPresent::list;
std::array<TImage, TPresent::IMAGECOUNT> TPresent::images;

// ---- TSleigh ---------------------------------------------------------------

std::shared_ptr<TSleigh> TSleigh::New() {
    auto s = std::make_shared<TSleigh>();
    s->image = LoadGameImage("media/sleigh.png");
    s->x = 300;
    s->y = 0;
    s->throw_x = 130;
    s->throw_y = 120;
    return s;
}

void TSleigh::update() {
    // However many presses came since the last frame, one present per frame.
    if (plat::KeyHit(plat::KEY_SPACE) != 0) TPresent::Create(x + throw_x, y + throw_y);
}

void TSleigh::draw() {
    plat::DrawImage(image, static_cast<float>(x), static_cast<float>(y), 0);
}

// ---- TPresent --------------------------------------------------------------

void TPresent::init() {
    for (Int i = 1; i <= IMAGECOUNT; ++i)
        images[i - 1] = LoadGameImage("media/present" + std::to_string(i) + ".png");
}

Int TPresent::Create(Int x, Int y) {
    auto p = std::make_shared<TPresent>();
    p->imagenr = plat::Rand(0, 2);
    p->x = x;
    p->y = y;
    p->xspeed = 5.0f;
    p->yspeed = 0.0f;
    list.AddLast(p);
    return 0;
}

void TPresent::update() {
    yspeed = yspeed + 0.1962f;
    // Each move is summed in double and truncated: the fraction is never carried.
    x = static_cast<Int>(static_cast<double>(x) + static_cast<double>(xspeed));
    y = static_cast<Int>(static_cast<double>(y) + static_cast<double>(yspeed));
    if (y > 650) {
        remove(0);
        TPlayerState::present_fail();
        return;  // below every chimney
    }
    for (auto h : THouse::list) {
        if (x > h->x + h->chimneyX - 25 && x < h->x + h->chimneyX + h->chimneywidth - 25 &&
            y > h->y + h->chimneyY - 10 && y < h->y + h->chimneyY + 10) {
            if (h->badkids == 0) {
                remove(1);
                TPlayerState::present_hit();
            } else {
                remove(2);
                TPlayerState::present_badhit();
            }
            return;  // a present that has left the list scores no more
        }
    }
}

void TPresent::scroll() { x = x - 5; }

void TPresent::draw() {
    plat::DrawImage(images[imagenr], static_cast<float>(x), static_cast<float>(y), 0);
}

void TPresent::remove(Int kind) {
    switch (kind) {
        case 0: TMessage::Create("-10s", 255, 0, 0, x, y); break;
        case 1: TMessage::Create("+20s", 0, 255, 0, x, y); break;
        default: TMessage::Create("-30s", 255, 0, 0, x, y); break;
    }
    list.Remove(this);
}

}  // namespace sleigh
