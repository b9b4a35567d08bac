// Traces generated track pictures with the full-scan reference and with the
// restricted scan the game uses; checks that the chains agree and prints times.
#include <chrono>
#include <cmath>
#include <cstdio>

#include "tracing.h"

namespace {

// A wavy stroke 3 pixels wide from column 0 to the right edge, with a loop
// and a few small gaps, opaque on a transparent background.
plat::Pixmap MakeTrack(int w, int h) {
    plat::Pixmap pm(w, h);
    pm.ClearPixels(0);
    auto stamp = [&](double cx, double cy) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int x = int(cx) + dx, y = int(cy) + dy;
                if (x >= 0 && y >= 0 && x < w && y < h) pm.WritePixel(x, y, 0xFFE0E0F0u);
            }
    };
    const double mid = h * 0.5, amp = h * 0.3;
    for (double x = 0; x < w; x += 0.25) {
        if (std::fmod(x, 700.0) > 690.0) continue;  // a 10-pixel gap now and then
        stamp(x, mid + amp * std::sin(x / 260.0) + 0.1 * amp * std::sin(x / 37.0));
    }
    for (double t = 0; t < 6.2832; t += 0.002) stamp(w * 0.4 + 80 * std::cos(t), mid + 80 * std::sin(t));
    return pm;
}

template <class F>
double Seconds(F&& f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main() {
    {
        const frost::DotGrid grid = frost::SampleTrack(MakeTrack(2000, 600));
        std::vector<frost::CacheRecord> ref, ours;
        const double tRef = Seconds([&] { ref = frost::TraceTrackReference(grid); });
        const double tOurs = Seconds([&] { ours = frost::TraceTrack(grid); });
        const bool same = ref == ours;
        std::printf("2000x600: %zu dots, %zu segments\n", grid.Count(), ours.size());
        std::printf("  full scan        %10.4f s\n", tRef);
        std::printf("  restricted scan  %10.4f s\n", tOurs);
        std::printf("  speed-up         %10.1f x\n", tRef / tOurs);
        std::printf("  chains equal     %s\n", same ? "yes" : "NO");
        if (!same) return 1;
    }
    {
        const frost::DotGrid grid = frost::SampleTrack(MakeTrack(8000, 1200));
        std::vector<frost::CacheRecord> ours;
        const double tOurs = Seconds([&] { ours = frost::TraceTrack(grid); });
        std::printf("8000x1200: %zu dots, %zu segments\n", grid.Count(), ours.size());
        std::printf("  restricted scan  %10.4f s\n", tOurs);
    }
    return 0;
}
