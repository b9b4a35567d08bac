// Obstacles, star particles and clouds.
#include <algorithm>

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

namespace {

// How far a point of a moving chain gets from where it was traced: a circling
// point runs round a circle of radius 1/sin(2 deg) (28.65 px) through its traced
// place, so up to twice that; a swaying one about 21 px. The car stays within
// a pixel of the chain's points, which adds a little more.
constexpr Float kChainReach = 2 * 28.66f + 3;

// The camera glides toward (car x - 400, car y - 300), so it never passes the
// largest such target (nor the start value 0 of a level).
// Clouds outlive level changes, so their bound is the widest level this
// program can load at all: a track picture is at most kMaxImageSide wide, and
// only a loaded cache can reach further.
Float MaxCameraX() {
    const Float widest = std::max(static_cast<Float>(plat::kMaxImageSide - 1), static_cast<Float>(TGameMap::MaxX));
    return std::max(0.0f, widest + 1 + kChainReach - ScreenWidth / 2);
}
// Falling obstacles go with their level, so the levels loaded so far bound them.
Float MaxCameraY() {
    return std::max(0.0f, static_cast<Float>(TGameMap::MaxY) + 1 + kChainReach - ScreenHeight / 2);
}

// Room for filtering at an image's edge.
constexpr Float kEdge = 2;

}  // namespace

// A cloud only drifts right, and the clouds follow 0.8 of the camera. Once the
// cloud's left edge (its shadow lies 4 px further right) is past the window's
// right edge even for the camera furthest right, no level can show it again.
bool CloudOutOfSight(const TCloud& c) {
    const Float half = TCloud::CloudImage ? TCloud::CloudImage->handle_x : 0;
    const Float left = c.X - MaxCameraX() * 0.8f - half;
    return left > static_cast<Float>(ScreenWidth) + kEdge;
}

// A falling obstacle only moves down. It is dropped once it is both out of the
// car's reach (the collision test starts below 128 px from the car, and the
// car stays within the chain's reach of its lowest point) and below the lowest
// view any camera of the level can show, so it can be neither hit nor seen.
bool FallenOutOfPlay(const TSweet& s) {
    if (s.W) return false;
    const Float lowestCar = static_cast<Float>(TGameMap::MaxY) + 1 + kChainReach;
    if (!(s.Y > lowestCar + 128 + kEdge)) return false;
    const Float top = s.Y - (s.Img ? s.Img->handle_y : 0);
    return top > MaxCameraY() + static_cast<Float>(ScreenHeight) + kEdge;
}

// ---- TSweet ----------------------------------------------------------------

std::shared_ptr<TSweet> TSweet::New() {
    auto s = std::make_shared<TSweet>();
    s->MaxDist = static_cast<Float>(plat::Rand(80, 270));
    List.AddLast(s);
    return s;
}

Int TSweet::Create(const WirePtr& anchor) {
    if (anchor) {
        W = anchor;
        Int A = static_cast<Int>(W->Angle);
        if (plat::Rand(1, 0) != 0) A = A + 90; else A = A - 90;
        A = A + plat::Rand(-5, 5);
        X = static_cast<Float>(W->X2 + CosD(A) * MaxDist);
        Y = static_cast<Float>(W->Y2 + SinD(A) * MaxDist);
        Rot = A + 90;
        A = A + 180;
        const Float Speed = static_cast<Float>(plat::Rnd(0.5, 1.5));
        VX = static_cast<Float>(CosD(A) * Speed);
        VY = static_cast<Float>(SinD(A) * Speed);
        Img = plat::Rand(1, 2) == 1 ? CookieImage : SugarImage;
    } else {
        Img = Zapfen2Image;
        X = static_cast<Float>(plat::Rand(0, TGameMap::MaxX));
        Y = static_cast<Float>(-(ScreenHeight / 2));
        VX = 0;
        VY = 4;
    }
    return 0;
}

Int TSweet::Update() {
    X = X + VX;
    Y = Y + VY;
    if (W) {
        if (getdistance(X, Y, W->X2, W->Y2) > MaxDist) {
            VX = -VX;
            VY = -VY;
        }
    } else if (FallenOutOfPlay(*this)) {
        List.Remove(this);  // last: this may be freed here
    }
    return 0;
}

Int TSweet::Render() {
    plat::SetRotation(static_cast<float>(Rot));
    plat::DrawImage(Img, X - ScrollX, Y - ScrollY, 0);
    plat::SetRotation(0);
    return 0;
}

// ---- TParticle -------------------------------------------------------------

std::shared_ptr<TParticle> TParticle::New() {
    auto p = std::make_shared<TParticle>();
    List.AddLast(p);
    p->VX = static_cast<Float>(4 * plat::Rand(-2, 2));
    p->VY = static_cast<Float>(4 * plat::Rand(-2, 2));
    for (auto car : TCar::List) {
        if (auto player = std::dynamic_pointer_cast<TPlayer>(car)) {
            p->X = player->X;
            p->Y = player->Y;
            break;
        }
    }
    return p;
}

Int TParticle::Update() {
    X = X + VX;
    Y = Y + VY;
    S = S - 0.025f;
    if (S < 0.1f) List.Remove(this);  // last: this may be freed here
    return 0;
}

Int TParticle::Render() {
    plat::SetScale(S, S);
    plat::SetAlpha(S);
    plat::DrawImage(StarImage, X - ScrollX, Y - ScrollY, 0);
    plat::SetScale(1, 1);
    plat::SetAlpha(1);
    return 0;
}

// ---- TCloud ----------------------------------------------------------------

std::shared_ptr<TCloud> TCloud::New() {
    auto c = std::make_shared<TCloud>();
    c->X = static_cast<Float>(-ScreenWidth);
    c->Y = static_cast<Float>(plat::Rand(0, TGameMap::MaxY));
    List.AddLast(c);
    return c;
}

Int TCloud::Update() {
    X = X + 1;
    if (CloudOutOfSight(*this)) List.Remove(this);  // last: this may be freed here
    return 0;
}

Int TCloud::Render() {
    plat::SetAlpha(0.1f);
    plat::SetColor(0, 0, 0);
    plat::DrawImage(CloudImage, X - ScrollX * 0.8f + 4, Y - ScrollY * 0.8f + 8, 0);
    plat::SetColor(255, 255, 255);
    plat::SetAlpha(0.8f);
    plat::DrawImage(CloudImage, X - ScrollX * 0.8f, Y - ScrollY * 0.8f, 0);
    return 0;
}

}  // namespace frost
