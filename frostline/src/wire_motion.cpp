// Chain motion and wire drawing. A chain has thousands of segments, so both
// walks are loops rather than one call per segment.
#include <vector>

#include "game.h"

namespace frost {

namespace {

// Cars and the segment each stands on, gathered once per frame so the chain
// walk does not walk the car list for every segment.
struct CarOnWire {
    TCar* car;
    const TWire* wire;
};

std::vector<CarOnWire> CarsOnWires() {
    std::vector<CarOnWire> cars;
    for (auto car : TCar::List) cars.push_back({car.get(), car->CurrentWire.get()});
    return cars;
}

// Draws the wire image at world (x, y) and its dark copy just below right,
// then puts colour and alpha back to plain white. The copy's place is a world
// position too: moved first, then scrolled, like every other wire position.
void DrawWirePiece(Float x, Float y) {
    plat::DrawImage(TWire::WireImage, x - ScrollX, y - ScrollY, 0);
    plat::SetColor(0, 0, 0);
    plat::SetAlpha(0.255f);
    plat::DrawImage(TWire::WireImage, x + 4 - ScrollX, y + 8 - ScrollY, 0);
    plat::SetAlpha(1.0f);
    plat::SetColor(255, 255, 255);
}

}  // namespace

void TWire::Update() {
    const bool moving = CircleMode == 1 || SwayMode == 1;
    if (!moving) return;  // a static chain and its cars stay as they are

    const std::vector<CarOnWire> cars = CarsOnWires();

    // Moves, first to last.
    TWire* last = this;
    for (TWire* s = this; s; s = s->Child.get()) {
        last = s;
        if (CircleMode == 1) {
            const Float sx = static_cast<Float>(2.0 * CosD(s->GlibAngle));
            const Float sy = static_cast<Float>(2.0 * SinD(s->GlibAngle));
            s->X1 += sx;
            s->X2 += sx;
            s->Y1 += sy;
            s->Y2 += sy;
            for (const CarOnWire& c : cars)
                if (c.wire == s) {
                    c.car->X += sx;
                    c.car->Y += sy;
                }
            s->GlibAngle += 4;
        } else {
            if (s->GlibAngle > 1) {
                s->GlibAngle = 1;
                s->Dir = 1 - s->Dir;
            } else if (s->GlibAngle < -1) {
                s->GlibAngle = -1;
                s->Dir = 1 - s->Dir;
            }
            if (s->Dir == 0) s->GlibAngle += 0.05f;
            if (s->Dir == 1) s->GlibAngle -= 0.05f;
            const Float sx = s->GlibAngle;
            s->X1 += sx;
            s->X2 += sx;
            for (const CarOnWire& c : cars)
                if (c.wire == s) c.car->X += sx;
        }
    }

    // Re-aims, last back to this one: each segment aims its predecessor at its
    // own start point, so the drawn wire stays joined.
    for (TWire* s = last;;) {
        WirePtr p = s->GetParent();
        if (p) {
            p->Angle = GetAngle(p->X1, p->Y1, s->X1, s->Y1);
            p->Dist = getdistance(p->X1, p->Y1, s->X1, s->Y1);
        }
        if (s == this || !p) break;
        s = p.get();
    }
}

void TWire::Render() {
    const Float reach = static_cast<Float>(ScreenWidth);
    // Links are made in pairs (SetChild), so past the first step a segment's
    // parent is the one drawn just before it: no lookup per segment.
    const WirePtr above = GetParent();
    const TWire* parent = above.get();
    bool parentIsFirst = parent && !parent->GetParent();
    for (TWire* s = this; s; parentIsFirst = !parent, parent = s, s = s->Child.get()) {

        // Rightward extension from the second-to-last segment.
        if (s->Child && !s->Child->Child) {
            plat::SetRotation(0);
            plat::SetScale(reach, 1);
            DrawWirePiece(s->X1, s->Y1);
        }
        // Leftward extension from the second segment: turned and mirrored so
        // the strip runs left without being flipped upside down.
        if (parentIsFirst) {
            plat::SetRotation(180);
            plat::SetScale(reach, -1);
            DrawWirePiece(s->X1, s->Y1);
        }
        // The segment's own piece; the first segment has none.
        if (parent) {
            plat::SetRotation(s->Angle + 180);
            plat::SetScale(s->Dist / static_cast<Float>(WireImage->width), 1);
            DrawWirePiece(s->X1, s->Y1);
            if (s->hasZapfen == 1) {
                plat::SetScale(0.25f, 1);
                plat::SetRotation(0);
                plat::DrawImage(ZapfenImage, s->X1 - ScrollX, s->Y1 - ScrollY, 0);
            }
        }
    }
}

}  // namespace frost
