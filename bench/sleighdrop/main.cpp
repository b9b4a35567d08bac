// Plays an hour of Sleighdrop (144,000 frames at 40 per second) on the headless
// backend, dropping a present every second and keeping the clock from running
// out, and prints the object counts and the cost per frame along the way.
// Flat counts and a flat cost mean nothing grows while the game runs.
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "game.h"
#include "platform/headless.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// 144,000 frames at 40 per second is 3600 seconds; a window of 2000 frames is 50 seconds.
constexpr int kFrames = 144000;
constexpr int kWindow = 2000;  // frames per cost sample

bool WritePicture(const fs::path& path, int w, int h, std::uint32_t argb) {
    plat::Pixmap p(w, h);
    p.ClearPixels(argb);
    return plat::SavePixmapPNG(p, path.string());
}

// The && chain stops writing at the first picture that fails, and the caller then gives up.
bool MakeMedia(const fs::path& dir) {
    fs::create_directories(dir / "media");
    bool ok = WritePicture(dir / "media/background.png", 64, 40, 0xFF203060) &&
              WritePicture(dir / "media/sleigh.png", 200, 110, 0xFF802020);
    for (int i = 1; i <= 4; ++i)
        ok = ok && WritePicture(dir / ("media/house" + std::to_string(i) + ".png"), 300, 220, 0xFF604030);
    for (int i = 1; i <= 3; ++i)
        ok = ok && WritePicture(dir / ("media/present" + std::to_string(i) + ".png"), 24, 24, 0xFF20A020);
    for (int i = 1; i <= 3; ++i)
        ok = ok && WritePicture(dir / ("media/argue" + std::to_string(i) + ".png"), 64, 48, 0xFFE0E0E0);
    return ok;
}

// ru_maxrss is the peak resident size, in kilobytes on Linux, so it can only stay level or rise.
long MaxRssKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

}  // namespace

int main() {
    // The process id keeps simultaneous runs from sharing a folder.
    const fs::path dir = fs::temp_directory_path() / ("sleighdrop-bench-" + std::to_string(::getpid()));
    auto& rec = plat::headless::Install();
    if (!MakeMedia(dir)) {
        std::fprintf(stderr, "cannot write the fixture pictures to %s\n", dir.c_str());
        return 1;
    }
    fs::current_path(dir);

    std::printf("%8s %8s %8s %8s %8s %8s %12s %10s\n", "frame", "minute", "bubbles", "flakes", "presents",
                "messages", "us/frame", "maxrss kB");
    auto windowStart = Clock::now();
    double firstCost = 0, lastCost = 0;
    std::size_t firstBubbles = 0, lastBubbles = 0;
    std::size_t mostBubbles = 0, mostMessages = 0, mostPresents = 0;
    long long hits = 0;

    // The recorder calls this with n, which the code treats as the frame number, so all sampling
    // and the stop happen from inside the game's own loop.
    rec.on_present = [&](int n) {
        sleigh::TPlayerState::time = 1000.0f;  // the hour is played out
        // Every 40 frames, once a second, a space tap drops a present.
        if (n % 40 == 0) rec.Tap(plat::KEY_SPACE);
        mostBubbles = std::max(mostBubbles, sleigh::TArgue::list.Count());
        mostMessages = std::max(mostMessages, sleigh::TMessage::list.Count());
        mostPresents = std::max(mostPresents, sleigh::TPresent::list.Count());
        if (n % kWindow == 0) {
            const auto now = Clock::now();
            // The average over the window just ended; windowStart moves on so windows do not
            // overlap.
            const double us = std::chrono::duration<double, std::micro>(now - windowStart).count() / kWindow;
            windowStart = now;
            if (n == kWindow) {
                firstCost = us;
                firstBubbles = sleigh::TArgue::list.Count();
            }
            lastCost = us;
            lastBubbles = sleigh::TArgue::list.Count();
            // 12,000 frames is five minutes, and n / 2400 gives minutes at 40 frames per second.
            if (n == kWindow || n % 12000 == 0)
                std::printf("%8d %8d %8zu %8zu %8zu %8zu %12.2f %10ld\n", n, n / 2400,
                            sleigh::TArgue::list.Count(), sleigh::TSnowflake::list.Count(),
                            sleigh::TPresent::list.Count(), sleigh::TMessage::list.Count(), us, MaxRssKb());
        }
        if (n == kFrames) rec.RequestClose();
    };

    int code = 0;
    try {
        // The game may end by throwing AppExit, whose code then counts as the exit code.
        code = sleigh::SleighdropMain();
    } catch (const plat::AppExit& e) {
        code = e.code;
    }
    hits = sleigh::TPlayerState::score / sleigh::TPlayerState::SCOREFORHIT;
    std::printf("\nframes played: %d, exit code %d, chimney hits %lld\n", rec.presents, code, hits);
    std::printf("most at once: bubbles %zu, presents %zu, messages %zu\n", mostBubbles, mostPresents,
                mostMessages);
    std::printf("cost per frame: first %d frames %.2f us, last %d frames %.2f us\n", kWindow, firstCost, kWindow,
                lastCost);
    std::printf("bubbles: %zu after the first %d frames, %zu at the end\n", firstBubbles, kWindow, lastBubbles);

    fs::current_path(fs::temp_directory_path());
    std::error_code ec;
    // The working directory left the folder first, and the error_code overload keeps a failed
    // removal from throwing.
    fs::remove_all(dir, ec);
    // Success needs both a zero exit code and exactly kFrames presented frames.
    return code == 0 && rec.presents == kFrames ? 0 : 1;
}
