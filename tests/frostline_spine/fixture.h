#pragma once
// Shared helpers: a temporary working folder with the game's pictures and
// level folders, written by the tests themselves.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "game.h"
#include "platform/headless.h"
#include "tracing.h"

namespace spine {

namespace fs = std::filesystem;

inline void WriteText(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

inline std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A picture of w x h, every pixel `fill`, then `paint` may set more.
inline void WritePng(const fs::path& p, int w, int h, std::uint32_t fill,
                     const std::function<void(plat::Pixmap&)>& paint = {}) {
    fs::create_directories(p.parent_path());
    plat::Pixmap pm(w, h);
    pm.ClearPixels(fill);
    if (paint) paint(pm);
    ASSERT_TRUE(plat::SavePixmapPNG(pm, p.string())) << p;
}

// A track picture: transparent, with opaque white dots at the given points.
inline void WriteTrackPng(const fs::path& p, int w, int h, const std::vector<std::pair<int, int>>& dots) {
    WritePng(p, w, h, 0u, [&](plat::Pixmap& pm) {
        for (auto [x, y] : dots) pm.WritePixel(x, y, 0xFFFFFFFFu);
    });
}

// Dots every 2 pixels along row y from x0 to x1 (both included).
inline std::vector<std::pair<int, int>> Row(int y, int x0, int x1) {
    std::vector<std::pair<int, int>> out;
    for (int x = x0; x <= x1; x += 2) out.push_back({x, y});
    return out;
}

inline const char* const kImages[] = {"car", "wire", "zapfen", "cloud", "cookie",
                                      "sugar", "zapfen2", "heart", "star"};

// Switches the working folder to a fresh temporary one for the test's length.
class TempFolder {
public:
    TempFolder() {
        old_ = fs::current_path();
        static int counter = 0;
        dir_ = fs::temp_directory_path() /
               ("frostline_spine_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        fs::current_path(dir_);
    }
    ~TempFolder() {
        fs::current_path(old_);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    const fs::path& path() const { return dir_; }

    // The nine pictures of start-up, small and opaque.
    void WriteImages(const std::string& skip = "") {
        for (const char* n : kImages)
            if (skip != n) WritePng(dir_ / "gfx" / (std::string(n) + ".png"), 7, 5, 0xFFFFFFFFu);
    }

    // A level folder: settings text, a straight track along y = 300 from x 0
    // to `length` (so length / 2 segments), and no background.
    fs::path WriteLevel(int n, const std::string& settings, int length = 400) {
        fs::path d = dir_ / "gfx" / ("track" + std::to_string(n));
        fs::create_directories(d);
        WriteText(d / "setting.txt", settings);
        WriteTrackPng(d / "track.png", length + 2, 302, Row(300, 0, length));
        return d;
    }

private:
    fs::path old_;
    fs::path dir_;
};

// Program-start state on the headless backend with an open 800 x 600 window.
inline plat::headless::Recorder& FreshGame() {
    plat::headless::Recorder& rec = plat::headless::Install();
    frost::SetupClasses();
    return rec;
}

inline plat::headless::Recorder& FreshWindow() {
    plat::headless::Recorder& rec = FreshGame();
    EXPECT_TRUE(plat::Graphics(800, 600, 0, 60, 0));
    plat::SetBlend(plat::ALPHABLEND);
    return rec;
}

// The chain from FirstWire as records.
inline std::vector<frost::CacheRecord> Chain() {
    std::vector<frost::CacheRecord> out;
    for (frost::TWire* w = frost::TGameMap::FirstWire.get(); w; w = w->Child.get())
        out.push_back({w->X1, w->Y1, w->X2, w->Y2});
    return out;
}

// Runs f, expecting the program to end with `code`.
template <class F>
int ExitCodeOf(F&& f) {
    try {
        f();
    } catch (const plat::AppExit& e) {
        return e.code;
    }
    ADD_FAILURE() << "the program did not end";
    return -1;
}

}  // namespace spine
