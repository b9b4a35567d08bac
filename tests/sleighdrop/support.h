#pragma once
// Shared helpers for the Sleighdrop tests: fixture pictures in a temp folder,
// the headless backend, running the main body and reading recorded draws.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "game.h"
#include "platform/headless.h"

namespace sdtest {

namespace fs = std::filesystem;

// Picture sizes of the fixture set.
constexpr int kArgueW = 40, kArgueH = 30;

inline void WritePicture(const fs::path& path, int w, int h, std::uint32_t argb) {
    plat::Pixmap p(w, h);
    p.ClearPixels(argb);
    ASSERT_TRUE(plat::SavePixmapPNG(p, path.string())) << path;
}

// A folder holding media/ with every picture the game loads, except `skip`.
inline fs::path MakeMediaFolder(const std::string& name, const std::string& skip = "") {
    fs::path dir = fs::temp_directory_path() / ("sleighdrop-test-" + std::to_string(::getpid()) + "-" + name);
    fs::create_directories(dir / "media");
    auto put = [&](const std::string& file, int w, int h, std::uint32_t c) {
        if (file != skip) WritePicture(dir / "media" / file, w, h, c);
    };
    put("background.png", 16, 10, 0xFF203060);
    put("sleigh.png", 200, 110, 0xFF802020);
    for (int i = 1; i <= 4; ++i) put("house" + std::to_string(i) + ".png", 300, 220, 0xFF604030);
    for (int i = 1; i <= 3; ++i) put("present" + std::to_string(i) + ".png", 24, 24, 0xFF20A020);
    for (int i = 1; i <= 3; ++i) put("argue" + std::to_string(i) + ".png", kArgueW, kArgueH, 0xFFE0E0E0);
    return dir;
}

// A media folder that is removed again when the test program ends.
struct TempMedia {
    fs::path dir;
    explicit TempMedia(const std::string& name, const std::string& skip = "")
        : dir(MakeMediaFolder(name, skip)) {}
    ~TempMedia() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

// Runs the main body as the program does; returns the exit code.
inline int RunMain() {
    try {
        return sleigh::SleighdropMain();
    } catch (const plat::AppExit& e) {
        return e.code;
    }
}

// Exit code of a call that is expected to end the program, or nullopt if it returned.
template <class F>
std::optional<int> ExitCodeOf(F&& f) {
    try {
        f();
    } catch (const plat::AppExit& e) {
        return e.code;
    }
    return std::nullopt;
}

// Fresh headless platform, program start state, working folder with all pictures.
class GameTest : public ::testing::Test {
protected:
    void SetUp() override {
        static TempMedia media("all");
        old_dir_ = fs::current_path();
        fs::current_path(media.dir);
        rec_ = &plat::headless::Install();
        sleigh::SetupClasses();
    }
    void TearDown() override {
        rec_->on_present = nullptr;
        sleigh::SetupClasses();
        fs::current_path(old_dir_);
    }
    // Start-up as the main body does it, then frames on demand.
    void Start() { sleigh::StartUp(); }
    void Frame() { sleigh::screen->update(0); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }

    plat::headless::Recorder& rec() { return *rec_; }

    static const plat::DrawCall* FindText(const std::vector<plat::DrawCall>& calls, const std::string& prefix) {
        for (const auto& c : calls)
            if (c.kind == plat::DrawKind::Text && c.text.rfind(prefix, 0) == 0) return &c;
        return nullptr;
    }
    static std::vector<const plat::DrawCall*> DrawsOf(const std::vector<plat::DrawCall>& calls,
                                                       const plat::TImage& img) {
        std::vector<const plat::DrawCall*> out;
        for (const auto& c : calls)
            if ((c.kind == plat::DrawKind::Image || c.kind == plat::DrawKind::ImageRect) && c.image == img) out.push_back(&c);
        return out;
    }

    plat::headless::Recorder* rec_ = nullptr;
    fs::path old_dir_;
};

// A house with the game's chimney geometry, appended to the houses' list
// without the constructor's random draws.
inline std::shared_ptr<sleigh::THouse> PutHouse(int x, int y, int badkids = 0, int imagenr = 0) {
    auto h = std::make_shared<sleigh::THouse>();
    h->imagenr = imagenr;
    h->x = x;
    h->y = y;
    h->chimneyX = 195;
    h->chimneyY = 16;
    h->chimneywidth = 83;
    h->badkids = badkids;
    sleigh::THouse::list.AddLast(h);
    return h;
}

}  // namespace sdtest
