// The car that rides the chain, and the player who drives it.
#include <cmath>
#include <cstdint>

#include "game.h"

namespace frost {

TList<TCar> TCar::List;
TImage TCar::CarImage;
TImage TPlayer::HeartImage;

Int TCar::SetPosition(const WirePtr& W) {
    CurrentWire = W;
    X = W->X2;
    Y = W->Y2;
    return 0;
}

Int TCar::Update() {
    Int KRight = KeyR();
    Int KLeft = KeyL();
    if (KRight != 0 && KLeft != 0) KLeft = 0;  // the right arrow wins

    if (KRight != 0) {
        Speed = Speed + 0.25f;
    } else if (KLeft != 0) {
        Speed = Speed - 0.25f;
    } else if (std::fabs(Speed) < 0.2f) {
        Speed = 0;
    }

    // Whole quarter-pixel steps; the bound is read once, before the first.
    const Float limit = std::fabs(Speed);
    for (Float step = 0.25f; step <= limit; step = step + 0.25f) {
        const Float S = Speed > 0 ? -0.25f : 0.25f;
        // Both ways the car heads for the end point; going backward it turns
        // round through the switch below.
        Float a = GetAngle(X, Y, CurrentWire->X2, CurrentWire->Y2);
        if (S > 0) a = a + 180;
        X = static_cast<Float>(X + CosD(a) * S);
        Y = static_cast<Float>(Y + SinD(a) * S);

        if (getdistance(X, Y, CurrentWire->X2, CurrentWire->Y2) < 1 ||
            getdistance(X, Y, CurrentWire->X1, CurrentWire->Y1) < 1) {
            if (S < 0 && CurrentWire->Child) {
                CurrentWire = CurrentWire->Child;
            } else if (S > 0) {
                if (WirePtr parent = CurrentWire->GetParent()) CurrentWire = parent;
            }
        }
    }

    Speed = Speed * 0.975f;
    return 0;
}

std::shared_ptr<TPlayer> TPlayer::New() {
    auto p = std::make_shared<TPlayer>();
    TCar::List.AddLast(p);
    return p;
}

Int TPlayer::KeyL() {
    if (!plat::KeyDown(plat::KEY_LEFT)) return 0;
    Dir = 1;
    return 1;
}

Int TPlayer::KeyR() {
    if (!plat::KeyDown(plat::KEY_RIGHT)) return 0;
    Dir = 0;
    return 1;
}

namespace {

// The car leans along the chord from five segments behind to five ahead; near
// the start of the chain from five to ten ahead.
Int TiltAlong(const WirePtr& current) {
    WirePtr W1 = current;
    WirePtr W2 = current;
    for (int i = 0; i < 5; ++i) {
        WirePtr parent = W1->GetParent();
        if (!parent) {
            W1 = current;
            for (int j = 0; j < 5 && W1->Child; ++j) W1 = W1->Child;
            W2 = W1;
            break;
        }
        W1 = parent;
    }
    for (int i = 0; i < 5 && W2->Child; ++i) W2 = W2->Child;
    const Float a = GetAngle(W1->X1, W1->Y1, W2->X1, W2->Y1) + 180;
    return static_cast<Int>(a);
}

}  // namespace

Int TPlayer::Update() {
    // Counts down for as long as a game runs; wraps as the game's 32-bit Int
    // arithmetic does instead of overflowing.
    Time = static_cast<Int>(static_cast<std::uint32_t>(Time) - 10u);

    if (CurrentWire) Angle = TiltAlong(CurrentWire);

    // Obstacles, tested with last frame's facing and position.
    const Float facing = Dir == 1 ? -1.0f : 1.0f;
    for (auto sweet : TSweet::List) {
        if (getdistance(X, Y, sweet->X, sweet->Y) >= 128) continue;
        if (!plat::ImagesCollide2(CarImage, static_cast<int>(X), static_cast<int>(Y), 0,
                                  static_cast<float>(Angle), facing, 1, sweet->Img,
                                  static_cast<int>(sweet->X), static_cast<int>(sweet->Y), 0,
                                  static_cast<float>(sweet->Rot), 1, 1))
            continue;
        Live = Live - 1;
        for (int i = 0; i < 21; ++i) TParticle::New();
        TSweet::List.Remove(sweet);
    }

    TCar::Update();

    // The camera glides a 25th of the way toward centring the car.
    const Float tx = X - ScreenWidth / 2;
    const Float ty = Y - ScreenHeight / 2;
    const Float a = GetAngle(tx, ty, ScrollX, ScrollY);
    const Float d = getdistance(tx, ty, ScrollX, ScrollY) / 25;
    ScrollX = static_cast<Float>(ScrollX + CosD(a) * d);
    ScrollY = static_cast<Float>(ScrollY + SinD(a) * d);

    if (CurrentWire && !CurrentWire->Child) {
        Live = 4;
        TGameMap::Load();  // may open the won menu and unwind from there
        ScrollX = 0;
        ScrollY = 0;
        SetPosition(TGameMap::FirstWire->Child);
    }
    return 0;
}

Int TPlayer::Render() {
    plat::SetRotation(static_cast<float>(Angle));
    plat::SetScale(Dir == 1 ? -1.0f : 1.0f, 1);
    plat::DrawImage(CarImage, X - ScrollX, Y - ScrollY, 0);
    plat::SetRotation(0);
    plat::SetScale(1, 1);

    const Int hearts = Live;
    for (Int i = 1; i <= hearts; ++i)
        plat::DrawImage(HeartImage, static_cast<float>(i * 18 + 10), 32, 0);

    if (Live <= 0) {
        Live = 4;  // the menu's own redraws show four hearts and do not reopen it
        if (Menu("Game Over", "Neustart", "Beenden") == 0) plat::ExitProgram(0);
        throw RestartGame{};
    }
    return 0;
}

}  // namespace frost
