// Sampling, the walk (reference and restricted scan), settings lines and the cache.
#include <sys/resource.h>

#include <algorithm>
#include <csignal>

#include "fixture.h"
#include "../platform/test_util.h"

using namespace frost;
using spine::fs::path;

namespace {

DotGrid GridOf(int w, int h, const std::vector<std::pair<int, int>>& dots) {
    plat::Pixmap pm(w, h);
    pm.ClearPixels(0);
    for (auto [x, y] : dots) pm.WritePixel(x, y, 0xFFFFFFFFu);
    return SampleTrack(pm);
}

// The chain points: start of the first segment, then every end point.
std::vector<std::pair<Float, Float>> Points(const std::vector<CacheRecord>& segs) {
    std::vector<std::pair<Float, Float>> out;
    if (segs.empty()) return out;
    out.push_back({segs[0].X1, segs[0].Y1});
    for (const auto& s : segs) out.push_back({s.X2, s.Y2});
    return out;
}

// Both walks, which must agree.
std::vector<CacheRecord> Walk(const DotGrid& g) {
    std::vector<CacheRecord> fast = TraceTrack(g);
    EXPECT_EQ(fast, TraceTrackReference(g));
    return fast;
}

TEST(SettingNumber, Lines) {
    const std::pair<std::string, std::int32_t> cases[] = {
        {"5", 5}, {"120", 120}, {"2", 2}, {"3", 3}, {"+3", 3}, {"3 obstacles", 3}, {"3.9", 3},
        {"   3", 3}, {"\t\v\f3", 3}, {"-2", -2}, {"$1F", 31}, {"$1f", 31}, {"-$10", -16}, {"%101", 5},
        {"%102", 2}, {"", 0}, {"obstacles", 0}, {"-", 0}, {"$", 0}, {"%", 0}, {"$G", 0}, {"01", 1},
        {"0", 0}, {"- 5", 0}, {"+-5", 0}, {"\n5", 0}, {"2147483647", 2147483647},
        {"2147483648", -2147483647 - 1},  // 32-bit wrap
        {"4294967297", 1}, {"-2147483648", -2147483647 - 1}, {"$FFFFFFFF", -1}, {"$100000001", 1},
    };
    for (const auto& [text, want] : cases) EXPECT_EQ(ParseSettingNumber(text), want) << '"' << text << '"';
}

TEST(Sampling, EverySecondColumnAndRow) {
    plat::Pixmap pm(9, 5);
    pm.ClearPixels(0xFF000001u);
    DotGrid g = SampleTrack(pm);
    EXPECT_EQ(g.cols, 5);
    EXPECT_EQ(g.rows, 3);
    EXPECT_EQ(g.Count(), 15u);  // x 0,2,4,6,8 and y 0,2,4
    EXPECT_TRUE(g.At(8, 4));
}

TEST(Sampling, ASampleIsSetWhenItsValueIsNotZero) {
    plat::Pixmap pm(6, 2);
    pm.ClearPixels(0);
    pm.WritePixel(0, 0, 0x00FFFFFFu);  // transparent white: set
    pm.WritePixel(2, 0, 0x00000000u);  // transparent black: not set
    pm.WritePixel(4, 0, 0xFF000000u);  // opaque black: set (alpha is part of the value)
    pm.WritePixel(1, 0, 0xFFFFFFFFu);  // odd column: never sampled
    DotGrid g = SampleTrack(pm);
    EXPECT_TRUE(g.At(0, 0));
    EXPECT_FALSE(g.At(2, 0));
    EXPECT_TRUE(g.At(4, 0));
    EXPECT_EQ(g.Count(), 2u);
}

TEST(Sampling, PictureWithoutAlphaGetsAFringeFromMasking) {
    // Black with a white vertical stroke at x 5: after masking, the stroke and
    // the black pixels touching it are set, those farther away are not.
    spine::TempFolder tmp;
    plat::Pixmap pm(12, 6);
    pm.ClearPixels(0xFF000000u);
    for (int y = 0; y < 6; ++y) pm.WritePixel(5, y, 0xFFFFFFFFu);
    // Masking applies to a picture without an alpha channel.
    ASSERT_TRUE(testutil::WriteRgbPng("rgb.png", pm.width, pm.height, pm.pixels));
    TImage img = plat::LoadImage("rgb.png", -1);
    ASSERT_TRUE(img);
    DotGrid g = SampleTrack(*img->pixmaps[0]);
    EXPECT_TRUE(g.At(4, 0));   // touches the stroke
    EXPECT_TRUE(g.At(6, 2));   // touches the stroke
    EXPECT_FALSE(g.At(2, 0));  // three pixels away
    EXPECT_FALSE(g.At(8, 4));
}

TEST(Walk, StartsAtTheLowestDotOfColumnZero) {
    DotGrid g = GridOf(10, 302, {{0, 100}, {0, 300}, {2, 300}});
    auto pts = Points(Walk(g));
    ASSERT_EQ(pts.size(), 3u);
    EXPECT_EQ(pts[0], (std::pair<Float, Float>{0, 300}));
    EXPECT_EQ(pts[1], (std::pair<Float, Float>{2, 300}));
    EXPECT_EQ(pts[2], (std::pair<Float, Float>{0, 0}));  // the closing segment; (0, 100) never a point
}

TEST(Walk, NoDotInColumnZeroStartsAtOrigin) {
    auto pts = Points(Walk(GridOf(10, 10, {{2, 2}, {4, 2}})));
    ASSERT_EQ(pts.size(), 4u);
    EXPECT_EQ(pts[0], (std::pair<Float, Float>{0, 0}));
    EXPECT_EQ(pts[1], (std::pair<Float, Float>{2, 2}));
}

TEST(Walk, StraightRowGives200SegmentsAndAClosingOne) {
    auto segs = Walk(GridOf(402, 302, spine::Row(300, 0, 400)));
    ASSERT_EQ(segs.size(), 201u);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(segs[i], (CacheRecord{Float(2 * i), 300, Float(2 * i + 2), 300})) << i;
    EXPECT_EQ(segs[200], (CacheRecord{400, 300, 0, 0}));
}

// End point (100, 100) is reached along row 98 and a diagonal step.
std::vector<std::pair<int, int>> ToHundred() {
    auto dots = spine::Row(98, 0, 98);
    dots.push_back({100, 100});
    return dots;
}

TEST(Walk, EqualDistanceDotMetLaterIsDeleted) {
    auto dots = ToHundred();
    dots.push_back({98, 102});
    dots.push_back({102, 98});
    auto pts = Points(Walk(GridOf(110, 110, dots)));
    ASSERT_GE(pts.size(), 3u);
    EXPECT_EQ(pts[pts.size() - 3], (std::pair<Float, Float>{100, 100}));
    EXPECT_EQ(pts[pts.size() - 2], (std::pair<Float, Float>{98, 102}));  // the chain ends here
    EXPECT_EQ(pts.back(), (std::pair<Float, Float>{0, 0}));
}

TEST(Walk, FirstMetWinsUnlessAnotherIsMoreThanOnePixelCloser) {
    auto dots = ToHundred();
    dots.push_back({98, 102});
    dots.push_back({102, 100});
    auto pts = Points(Walk(GridOf(110, 110, dots)));
    ASSERT_GE(pts.size(), 4u);
    EXPECT_EQ(pts[pts.size() - 4], (std::pair<Float, Float>{100, 100}));
    EXPECT_EQ(pts[pts.size() - 3], (std::pair<Float, Float>{98, 102}));
    EXPECT_EQ(pts[pts.size() - 2], (std::pair<Float, Float>{102, 100}));
}

TEST(Walk, ReachIs200Included) {
    // 200 away is reached; the next dot is 202 away and ends the chain.
    auto pts = Points(Walk(GridOf(410, 302, {{0, 300}, {200, 300}, {402, 300}})));
    ASSERT_EQ(pts.size(), 3u);
    EXPECT_EQ(pts[1], (std::pair<Float, Float>{200, 300}));
    // Diagonal: (120, 160) from the origin is exactly 200.
    pts = Points(Walk(GridOf(130, 170, {{0, 0}, {120, 160}})));
    ASSERT_EQ(pts.size(), 3u);
    EXPECT_EQ(pts[1], (std::pair<Float, Float>{120, 160}));
    // Straight down and straight up.
    pts = Points(Walk(GridOf(10, 220, {{0, 10}, {2, 10}, {2, 210}})));
    ASSERT_EQ(pts.size(), 4u);
    EXPECT_EQ(pts[2], (std::pair<Float, Float>{2, 210}));
    pts = Points(Walk(GridOf(10, 220, {{0, 210}, {2, 210}, {2, 10}})));
    ASSERT_EQ(pts.size(), 4u);
    EXPECT_EQ(pts[2], (std::pair<Float, Float>{2, 10}));
    // Straight left: along row 100, down column 202, then back to (2, 300).
    auto dots = spine::Row(100, 0, 202);
    for (int y = 102; y <= 300; y += 2) dots.push_back({202, y});
    dots.push_back({2, 300});
    pts = Points(Walk(GridOf(210, 310, dots)));
    ASSERT_GE(pts.size(), 3u);
    EXPECT_EQ(pts[pts.size() - 3], (std::pair<Float, Float>{202, 300}));
    EXPECT_EQ(pts[pts.size() - 2], (std::pair<Float, Float>{2, 300}));
}

TEST(Walk, NothingInReachGivesOnlyTheClosingSegment) {
    auto segs = Walk(GridOf(300, 10, {{0, 4}, {204, 4}}));
    ASSERT_EQ(segs.size(), 1u);
    EXPECT_EQ(segs[0], (CacheRecord{0, 4, 0, 0}));
    EXPECT_EQ(Walk(GridOf(4, 4, {})).size(), 1u);
}

TEST(Walk, RestrictedScanMatchesFullScanOnRandomPictures) {
    std::mt19937 rng(1234);
    for (int round = 0; round < 32; ++round) {
        const int w = 20 + int(rng() % 420), h = 20 + int(rng() % 300);
        const double density = (round % 4 == 0) ? 0.5 : (round % 4 == 1) ? 0.05 : (round % 4 == 2) ? 0.005 : 0.0008;
        plat::Pixmap pm(w, h);
        pm.ClearPixels(0);
        std::uniform_real_distribution<double> u(0, 1);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (u(rng) < density) pm.WritePixel(x, y, 0xFFFFFFFFu);
        DotGrid g = SampleTrack(pm);
        EXPECT_EQ(TraceTrack(g), TraceTrackReference(g)) << "round " << round << " " << w << "x" << h;
    }
}

TEST(Walk, RestrictedScanMatchesFullScanOnDrawnTracks) {
    // Thick, wavy strokes with jumps, loops back and crossings.
    std::mt19937 rng(99);
    for (int round = 0; round < 12; ++round) {
        const int w = 450 + int(rng() % 400), h = 250 + int(rng() % 150);
        plat::Pixmap pm(w, h);
        pm.ClearPixels(0);
        const int thick = 1 + round % 5;
        const double amp = 20 + rng() % 90, period = 60 + rng() % 300;
        auto stamp = [&](double cx, double cy) {
            for (int dy = -thick; dy <= thick; ++dy)
                for (int dx = -thick; dx <= thick; ++dx) {
                    const int x = int(cx) + dx, y = int(cy) + dy;
                    if (x >= 0 && y >= 0 && x < w && y < h) pm.WritePixel(x, y, 0xFF20A040u);
                }
        };
        for (double x = 0; x < w; x += 0.5) {
            if (round % 3 == 1 && std::fmod(x, 300) > 280) continue;  // gaps of 20 px
            stamp(x, h / 2 + amp * std::sin(x / period * 6.283));
        }
        if (round % 3 == 2)  // a loop that comes back over the track
            for (double t = 0; t < 6.283; t += 0.005) stamp(w / 2 + 90 * std::cos(t), h / 2 + 90 * std::sin(t));
        DotGrid g = SampleTrack(pm);
        auto fast = TraceTrack(g);
        EXPECT_EQ(fast, TraceTrackReference(g)) << "round " << round;
        EXPECT_GT(fast.size(), 10u);
    }
}

TEST(TrackCache, RoundTrip) {
    spine::TempFolder tmp;
    std::vector<CacheRecord> recs;
    for (int i = 0; i < 50; ++i) recs.push_back({Float(i * 2), 300.5f, Float(i * 2 + 2), -1e-3f * i});
    std::string why;
    ASSERT_TRUE(WriteTrackCache("data.txt", recs, why)) << why;
    EXPECT_EQ(spine::fs::file_size("data.txt"), 50u * 16);
    EXPECT_FALSE(spine::fs::exists("data.txt.tmp"));
    // Little-endian floats, X1 Y1 X2 Y2.
    const std::string bytes = spine::ReadBytes("data.txt");
    float y1;
    std::memcpy(&y1, bytes.data() + 4, 4);
    EXPECT_EQ(y1, 300.5f);
    std::vector<CacheRecord> back;
    plat::TStream s = plat::ReadFile("data.txt");
    ASSERT_TRUE(ReadTrackCache(s, back, why)) << why;
    plat::CloseStream(s);
    EXPECT_EQ(back, recs);
}

TEST(TrackCache, UnusableCachesAreRefusedWithAReason) {
    auto rec = [](float a, float b, float c, float d) {
        std::string s(16, '\0');
        float v[4] = {a, b, c, d};
        std::memcpy(s.data(), v, 16);
        return s;
    };
    const std::string good = rec(0, 300, 2, 300);
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const std::pair<std::string, std::string> cases[] = {
        {"", "empty"},
        {std::string(15, '\0'), "15 bytes"},
        {good + good + good + "x", "49 bytes"},
        {good, "one record"},
        {good + good, "two records"},
        {good + good + rec(2, nan, 4, 300), "NaN"},
        {good + rec(inf, 0, 0, 0) + good, "infinity"},
        {good + good + rec(0, 0, -inf, 0), "minus infinity"},
        // Finite but far beyond any traced picture: a car or an obstacle there
        // would overflow its Int position in the collision test.
        {good + rec(2, 300, 1e30f, 300) + good, "1e30"},
        {good + good + rec(0, -1.0000001e7f, 2, 300), "just below -1e7"},
        {rec(std::numeric_limits<float>::max(), 0, 0, 0) + good + good, "largest float"},
    };
    for (const auto& [bytes, name] : cases) {
        std::vector<CacheRecord> out{{1, 2, 3, 4}};
        std::string why;
        EXPECT_FALSE(ReadTrackCache(plat::ReadMemory(bytes.data(), bytes.size()), out, why)) << name;
        EXPECT_FALSE(why.empty()) << name;
        EXPECT_TRUE(out.empty()) << name;
    }
    std::vector<CacheRecord> out;
    std::string why;
    const std::string three = good + good + good;
    EXPECT_TRUE(ReadTrackCache(plat::ReadMemory(three.data(), three.size()), out, why)) << why;
    EXPECT_EQ(out.size(), 3u);
    // The bound itself is still a usable coordinate.
    const std::string edge = good + rec(2, 300, 1e7f, -1e7f) + good;
    EXPECT_TRUE(ReadTrackCache(plat::ReadMemory(edge.data(), edge.size()), out, why)) << why;
    EXPECT_EQ(out.size(), 3u);
}

// Names in the folder that start with `prefix`.
std::vector<std::string> EntriesStartingWith(const spine::fs::path& folder, const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& e : spine::fs::directory_iterator(folder))
        if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// Files larger than `bytes` cannot be written while it lives.
struct FileSizeLimit {
    rlimit old{};
    void (*old_handler)(int) = nullptr;
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old);
        old_handler = std::signal(SIGXFSZ, SIG_IGN);  // a failed write instead of the signal
        rlimit low = old;
        low.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &low);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, old_handler);
    }
};

TEST(TrackCache, AFailedWriteLeavesTheOldCacheAsItWas) {
    spine::TempFolder tmp;
    // The temporary file cannot be made: its name would be longer than a
    // file name may be.
    const std::string longName(250, 'c');
    spine::WriteText(tmp.path() / longName, "old cache");
    std::string why;
    EXPECT_FALSE(WriteTrackCache(longName, {{0, 0, 1, 1}, {1, 1, 2, 2}, {2, 2, 3, 3}}, why));
    EXPECT_NE(why.find(longName + ".tmp"), std::string::npos) << why;
    EXPECT_EQ(spine::ReadBytes(tmp.path() / longName), "old cache");

    // A write that fails part-way (a full disk) leaves the old cache too, and
    // no temporary file.
    spine::WriteText(tmp.path() / "data.txt", "old cache");
    std::vector<CacheRecord> many(5000, CacheRecord{1, 2, 3, 4});
    {
        FileSizeLimit limit(1024);
        EXPECT_FALSE(WriteTrackCache("data.txt", many, why));
    }
    EXPECT_NE(why.find("cannot write"), std::string::npos) << why;
    EXPECT_EQ(spine::ReadBytes(tmp.path() / "data.txt"), "old cache");
    EXPECT_EQ(EntriesStartingWith(tmp.path(), "data.txt"), std::vector<std::string>{"data.txt"});

    // A folder in place of the cache: nothing can replace it; no temporary file stays.
    spine::fs::create_directory(tmp.path() / "cache_dir");
    EXPECT_FALSE(WriteTrackCache("cache_dir", {{0, 0, 1, 1}}, why));
    EXPECT_TRUE(spine::fs::is_directory(tmp.path() / "cache_dir"));
    EXPECT_EQ(EntriesStartingWith(tmp.path(), "cache_dir"), std::vector<std::string>{"cache_dir"});

    // A folder that does not exist.
    EXPECT_FALSE(WriteTrackCache("no/such/folder/data.txt", {{0, 0, 1, 1}}, why));
}

}  // namespace
