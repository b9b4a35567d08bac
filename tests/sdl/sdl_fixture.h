#pragma once
// A fresh SDL backend with a small window per test, drawn on by the software
// renderer under the dummy video driver and read back pixel by pixel.
#include <gtest/gtest.h>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include "platform/backend.h"
#include "platform/platform.h"
#include "platform/sdl.h"

namespace sdltest {

// Lets the binary run by hand too (ctest sets the same).
inline const bool kDummyDriver = [] {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_RENDER_DRIVER", "software", 0);
    return true;
}();

constexpr int kW = 64;
constexpr int kH = 48;

constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kRed = 0xFF0000;
constexpr std::uint32_t kGreen = 0x00FF00;
constexpr std::uint32_t kBlue = 0x0000FF;
constexpr std::uint32_t kYellow = 0xFFFF00;
constexpr std::uint32_t kCyan = 0x00FFFF;
constexpr std::uint32_t kMagenta = 0xFF00FF;
constexpr std::uint32_t kWhite = 0xFFFFFF;

// An image whose pixels are given row by row as opaque RGB colours.
inline plat::TImage MakeImage(int w, int h, std::initializer_list<std::uint32_t> rgb, int flags = 0) {
    plat::TImage img = plat::CreateImage(w, h, 1, flags);
    plat::TPixmap pm = plat::LockImage(img);
    int i = 0;
    for (std::uint32_t c : rgb) {
        plat::WritePixel(pm, i % w, i / w, 0xFF000000u | c);
        ++i;
    }
    plat::UnlockImage(img);
    return img;
}

class SdlTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::UseSdlBackend();
        plat::ResetPlatformState();
        ASSERT_TRUE(plat::Graphics(kW, kH)) << "no SDL window under the dummy driver";
        ASSERT_EQ(plat::sdl::RendererName(), "software");
        plat::SetClsColor(0, 0, 0);
        plat::Cls();
    }
    void TearDown() override { plat::ResetPlatformState(); }

    // Reads the back buffer; later Px calls look at this copy.
    void Grab() {
        screen_ = plat::sdl::ReadBackBuffer();
        ASSERT_TRUE(screen_);
        ASSERT_EQ(screen_->width, kW);
        ASSERT_EQ(screen_->height, kH);
    }
    std::uint32_t Px(int x, int y) const { return screen_->ReadPixel(x, y) & 0xFFFFFFu; }
    int Channel(int x, int y, int shift) const { return static_cast<int>((Px(x, y) >> shift) & 0xFF); }
    // Pixels that differ from the colour given.
    int CountNot(std::uint32_t rgb) const {
        int n = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) n += Px(x, y) != rgb;
        return n;
    }

    plat::TPixmap screen_;
};

}  // namespace sdltest
