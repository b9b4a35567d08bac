#pragma once
// Shared set-up for the play tests: the headless platform, the program's start
// state, tiny images in the class globals and chains built by hand.
#include <gtest/gtest.h>

#include <cstdio>
#include <utility>
#include <vector>

#include "game.h"
#include "platform/backend.h"
#include "platform/headless.h"

namespace playtest {

using namespace frost;
using Point = std::pair<float, float>;

// A fully opaque image with the given handle.
inline TImage Solid(int w, int h, float hx, float hy) {
    TImage img = plat::CreateImage(w, h);
    plat::TPixmap pm = plat::LockImage(img);
    plat::ClearPixels(pm, 0xFFFFFFFFu);
    plat::UnlockImage(img);
    plat::SetImageHandle(img, hx, hy);
    return img;
}

// Segments through the given points, linked in order; element 0 is the head.
// The caller keeps the vector (or the head) to keep the chain alive.
inline std::vector<WirePtr> MakeChain(const std::vector<Point>& pts) {
    std::vector<WirePtr> seg;
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        WirePtr w = TWire::New()->Create(pts[i].first, pts[i].second, pts[i + 1].first, pts[i + 1].second);
        w->hasZapfen = 0;
        if (!seg.empty()) seg.back()->SetChild(w);
        seg.push_back(w);
    }
    return seg;
}

// n segments of the given length straight along (dx, dy) from (x0, y0).
inline std::vector<WirePtr> StraightChain(int n, float x0, float y0, float dx, float dy) {
    std::vector<Point> pts;
    for (int i = 0; i <= n; ++i) pts.push_back({x0 + dx * i, y0 + dy * i});
    return MakeChain(pts);
}

class PlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        rec = &plat::headless::Install();
        SetupClasses();
        ASSERT_TRUE(plat::Graphics(800, 600, 0, 60, 0));
        plat::SetBlend(plat::ALPHABLEND);
        TWire::WireImage = Solid(16, 4, 0, 2);
        TWire::ZapfenImage = Solid(8, 8, 4, 0);
        TCar::CarImage = Solid(16, 8, 8, 8);
        TCloud::CloudImage = Solid(64, 32, 32, 16);
        TSweet::CookieImage = Solid(16, 16, 8, 8);
        TSweet::SugarImage = Solid(12, 12, 6, 6);
        TSweet::Zapfen2Image = Solid(8, 20, 4, 10);
        TPlayer::HeartImage = Solid(10, 10, 5, 5);
        TParticle::StarImage = Solid(8, 8, 4, 4);
    }
    void TearDown() override {
        Reset();
        TWire::CircleMode = 0;
        TWire::SwayMode = 0;
    }

    // A player on the given segment, at its end point.
    std::shared_ptr<TPlayer> PlayerOn(const WirePtr& w) {
        auto p = TPlayer::New();
        p->SetPosition(w);
        return p;
    }

    // Draws of one image in the frame being built.
    std::vector<plat::DrawCall> DrawsOf(const TImage& img) const {
        std::vector<plat::DrawCall> out;
        for (const plat::DrawCall& c : rec->frame)
            if (c.image == img && c.kind == plat::DrawKind::Image) out.push_back(c);
        return out;
    }

    plat::headless::Recorder* rec = nullptr;
};

}  // namespace playtest
