// Track segments: construction, linking, class statics and the geometry helpers.
#include <cmath>
#include <numbers>

#include "game.h"

namespace frost {

Byte TWire::CircleMode = 0;
Byte TWire::SwayMode = 0;
TImage TWire::WireImage;
TImage TWire::ZapfenImage;
Float TWire::NextGlibAngle = 0.0f;

Float GetAngle(Float X1, Float Y1, Float X2, Float Y2) {
    // Formed in double; only the result is rounded to Float.
    const double dx = static_cast<double>(X1) - static_cast<double>(X2);
    const double dy = static_cast<double>(Y1) - static_cast<double>(Y2);
    // The x difference goes where atan2 expects y: 0 points right, 90 down.
    const double a = std::atan2(dx, dy) * (180.0 / std::numbers::pi);
    return static_cast<Float>(std::fmod(450.0 - a, 360.0));
}

Float getdistance(Float x1, Float y1, Float x2, Float y2) {
    const double dx = static_cast<double>(x1) - static_cast<double>(x2);
    const double dy = static_cast<double>(y1) - static_cast<double>(y2);
    return static_cast<Float>(std::sqrt(dx * dx + dy * dy));
}

WirePtr TWire::New() {
    auto w = std::make_shared<TWire>();
    w->hasZapfen = plat::Rand(1, 20) == 1 ? 1 : 0;
    return w;
}

TWire::~TWire() {
    // Free the rest of the chain in a loop: letting each segment drop its
    // Child in turn would recurse once per segment. A segment somebody else
    // still holds (a car, an obstacle) is only let go; it keeps its tail.
    WirePtr next = std::move(Child);
    while (next && next.use_count() == 1) {
        WirePtr after = std::move(next->Child);
        next.reset();
        next = std::move(after);
    }
}

WirePtr TWire::Create(Float x1, Float y1, Float x2, Float y2) {
    X1 = x1;
    Y1 = y1;
    X2 = x2;
    Y2 = y2;
    Angle = GetAngle(X1, Y1, X2, Y2);
    Dist = getdistance(X1, Y1, X2, Y2);
    if (CircleMode == 1) {
        NextGlibAngle += 2.0f;
        GlibAngle = NextGlibAngle;
    } else if (SwayMode == 1) {
        NextGlibAngle += 0.25f;
        if (NextGlibAngle > 1.0f) NextGlibAngle = -1.0f;
        GlibAngle = NextGlibAngle;
    }
    return shared_from_this();
}

void TWire::SetChild(const WirePtr& C) {
    Child = C;
    C->Parent = weak_from_this();
}

}  // namespace frost
