// Floating messages: rise one pixel per frame, opaque for 100 frames, then fade.
#include "game.h"

namespace sleigh {

TList<TMessage> TMessage::list;

void TMessage::Create(const std::string& text, Int red, Int green, Int blue, Int x, Int y) {
    auto m = std::make_shared<TMessage>();
    m->text = text;
    m->red = red;
    m->green = green;
    m->blue = blue;
    m->alpha = 2.0f;
    m->x = x;
    m->y = y;
    list.AddLast(m);
}

void TMessage::update() {
    y = y - 1;
    if (y < -20) list.Remove(this);
    alpha = alpha - 0.01f;
    if (!(alpha >= 0.0f)) list.Remove(this);  // removing twice is harmless
}

void TMessage::scroll() { x = x - 2; }

void TMessage::draw() {
    int r, g, b;
    plat::GetColor(r, g, b);
    const float a = plat::GetAlpha();
    plat::SetColor(red, green, blue);
    plat::SetAlpha(alpha <= 1.0f ? alpha : 1.0f);
    plat::DrawText(text, static_cast<float>(x), static_cast<float>(y));
    plat::SetAlpha(a);
    plat::SetColor(r, g, b);
}

}  // namespace sleigh
