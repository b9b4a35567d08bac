// Snowflakes: each draws its own small image once, then falls, swings and turns.
#include "game.h"

namespace sleigh {

TList<TSnowflake> TSnowflake::list;

namespace {
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
}

// Fills the screen at once: 50 flakes at random heights, and an x of 0 makes Create pick a random
// column.
void TSnowflake::init() {
    for (int i = 0; i < 50; ++i) {
        const Int y = plat::Rand(0, 650);
        Create(0, y);
    }
}

// An x of exactly 0 means a random x in 0..1000. The handle at the centre makes the rotation in
// draw turn the flake about its middle.
Int TSnowflake::Create(Int x, Int y) {
    const Int size = plat::Rand(10, 25);
    auto f = std::make_shared<TSnowflake>();
    f->image = plat::CreateImage(size, size, 1, -1);
    f->image->handle_x = static_cast<Float>(size / 2);
    f->image->handle_y = static_cast<Float>(size / 2);
    f->x = static_cast<Float>(x);
    if (x == 0) f->x = static_cast<Float>(plat::Rand(0, 1000));
    f->y = static_cast<Float>(y);
    // A random phase, so that the flakes sway out of step with each other.
    f->siny = plat::Rand(0, 360);
    f->rotation = 0;
    f->makeflake(size);
    list.AddLast(f);
    return 0;
}

void TSnowflake::makeflake(Int size) {
    const Int h = size / 2;
    plat::TPixmap pix = plat::LockImage(image, 0, true, true);
    pix->ClearPixels(0);
    // Arms are spaced 360 / arms degrees apart using integer division: with 7 arms they are 51
    // degrees apart, so the last arm sits at 357.
    const Int arms = plat::Rand(5, 8);
    for (Int i = 1; i <= arms; ++i) {
        for (Int r = 1; r <= h - 2; ++r) {
            const Float A = static_cast<Float>(i * (360 / arms));
            // At most h - 2 from the centre: always inside the image.
            const Int px = static_cast<Int>(h + SinD(A) * r);
            const Int py = static_cast<Int>(h + CosD(A) * r);
            pix->WritePixel(px, py, kWhite);
            // Every fifth pixel along an arm grows two branches of length r / 2, angled 60 degrees
            // to either side. With size 20 only r = 5 branches, and its branches are two pixels
            // long.
            if (r % 5 != 0) continue;
            for (Int k = 1; k <= r / 2; ++k) {
                const Int ax = static_cast<Int>(px - CosD(A + 30.0f) * k);
                const Int ay = static_cast<Int>(py + SinD(A + 30.0f) * k);
                const Int bx = static_cast<Int>(px + CosD(A - 30.0f) * k);
                const Int by = static_cast<Int>(py - SinD(A - 30.0f) * k);
                if (ax >= 0 && ay >= 0 && ax < size && ay < size) pix->WritePixel(ax, ay, kWhite);
                if (bx >= 0 && by >= 0 && bx < size - 1 && by < size - 1)
                    pix->WritePixel(bx, by, kWhite);
            }
        }
    }
    plat::UnlockImage(image, 0);
}

void TSnowflake::updateAll() {
    ListWalks::updateAll();
    // Adds at most one flake per frame, at the top edge, to bring the count back up toward 50.
    if (list.Count() < 50) Create(0, 0);
}

void TSnowflake::update() {
    y = y + 1.0f;
    if (y > 680.0f) remove();
    // Because y rises by one each frame, the two sines of neighbouring angles move x by at most 2
    // px per frame, in a sway that repeats every 360 frames.
    const Float a = y + static_cast<Float>(siny) - 1.0f;
    const Float b = y + static_cast<Float>(siny);
    x = static_cast<Float>(static_cast<double>(x) + (SinD(a) + SinD(b)));
    rotation = rotation + 1;
}

void TSnowflake::draw() {
    // Puts back the previous rotation, so later draws are not turned.
    const Int oldRotation = static_cast<Int>(plat::GetRotation());
    plat::SetRotation(static_cast<float>(rotation));
    plat::DrawImage(image, x, y, 0);
    plat::SetRotation(static_cast<float>(oldRotation));
}

void TSnowflake::remove() { list.Remove(this); }

}  // namespace sleigh
