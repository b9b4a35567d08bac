// The level folders that ship in frostline/gfx, checked the way the game will
// use them: the track picture is traced in memory (no cache is written into
// the source tree) and the chain must be one clean left-to-right wire.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "platform/image.h"
#include "tracing.h"

namespace fs = std::filesystem;
using frost::CacheRecord;

namespace {

// How far the chain may step back, how long one segment may be, how far any
// drawn sample may lie from the chain, and the margin the wire keeps from the
// picture's top and bottom.
constexpr float kMaxBackStep = 4.0f;
constexpr float kMaxSegment = 10.0f;
constexpr float kMaxMiss = 6.0f;
constexpr float kEdgeMargin = 16.0f;

// The game loads gfx/track1, gfx/track2, ... up to the first missing number.
std::vector<std::string> LevelNames() {
    std::vector<std::string> out;
    for (int n = 1;; ++n) {
        const std::string name = "track" + std::to_string(n);
        if (!fs::exists(fs::path(LEVELS_DIR) / name)) break;
        out.push_back(name);
    }
    return out;
}

fs::path LevelDir(const std::string& name) { return fs::path(LEVELS_DIR) / name; }

// The three settings lines, strictly numeric (the game would read a typo as 0,
// which silently means "an obstacle on every second segment").
bool ReadSettings(const fs::path& file, std::vector<int>& values, std::string& why) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        why = "cannot open " + file.string();
        return false;
    }
    static const std::regex number(R"(^[ \t]*[+-]?[0-9]+[ \t]*$)");
    std::string line;
    while (values.size() < 3 && std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!std::regex_match(line, number)) {
            why = file.string() + ": line " + std::to_string(values.size() + 1) + " is not a number: \"" + line + "\"";
            return false;
        }
        values.push_back(std::stoi(line));
    }
    if (values.size() < 3) {
        why = file.string() + ": " + std::to_string(values.size()) + " lines, 3 needed";
        return false;
    }
    return true;
}

// PNG colour type from the IHDR chunk: 4 and 6 carry alpha.
int PngColourType(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    char head[26] = {};
    if (!in.read(head, sizeof head)) return -1;
    return static_cast<unsigned char>(head[25]);
}

struct Point {
    float x, y;
};

class ShippedLevel : public ::testing::TestWithParam<std::string> {};

TEST(ShippedLevels, AtLeastThreeCoveringEveryMotionMode) {
    const auto names = LevelNames();
    ASSERT_GE(names.size(), 3u) << "level folders in " << LEVELS_DIR;
    std::set<int> modes;
    for (const auto& name : names) {
        std::vector<int> v;
        std::string why;
        if (ReadSettings(LevelDir(name) / "setting.txt", v, why)) modes.insert(v[2]);
    }
    for (int mode : {0, 1, 2}) EXPECT_TRUE(modes.count(mode)) << "no level with motion mode " << mode;
}

TEST_P(ShippedLevel, SettingsAreThreeNumbers) {
    std::vector<int> v;
    std::string why;
    ASSERT_TRUE(ReadSettings(LevelDir(GetParam()) / "setting.txt", v, why)) << why;
    EXPECT_GE(v[0], 1) << "obstacle chance is 1 in N; N below 1 means 1 in 2 or worse";
    EXPECT_GE(v[1], 1) << "zapfen chance is 1 in N; N below 1 means 1 in 2 or worse";
    EXPECT_TRUE(v[2] == 0 || v[2] == 1 || v[2] == 2) << "motion mode " << v[2];
}

TEST_P(ShippedLevel, NoTrackCacheShipped) {
    // A shipped cache would be read instead of the picture, hiding every edit to it.
    EXPECT_FALSE(fs::exists(LevelDir(GetParam()) / "data.txt"));
}

TEST_P(ShippedLevel, TrackTracesIntoOneCleanWire) {
    const fs::path file = LevelDir(GetParam()) / "track.png";
    const int type = PngColourType(file);
    EXPECT_TRUE(type == 4 || type == 6) << file << " has no alpha channel (colour type " << type << ")";

    const plat::TImage img = plat::LoadImage(file.string(), -1);
    ASSERT_TRUE(img) << "cannot load " << file;
    const plat::Pixmap& pm = *img->pixmaps[0];
    const frost::DotGrid grid = frost::SampleTrack(pm);
    std::vector<CacheRecord> segs = frost::TraceTrack(grid);
    ASSERT_FALSE(segs.empty());
    segs.pop_back();  // the closing segment back to (0, 0), which the game drops
    ASSERT_GE(segs.size(), 3u);

    std::vector<Point> pts{{segs[0].X1, segs[0].Y1}};
    for (const auto& s : segs) pts.push_back({s.X2, s.Y2});

    // From column 0 to the last sampled column.
    EXPECT_EQ(pts.front().x, 0.0f);
    const float last_col = float((pm.width - 1) & ~1);
    EXPECT_GE(pts.back().x, last_col - kMaxBackStep) << "the wire stops short of the picture's right end";

    int back_steps = 0, long_segments = 0, near_edge = 0;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        if (pts[i].y < kEdgeMargin || pts[i].y > pm.height - kEdgeMargin) ++near_edge;
        if (i == 0) continue;
        const float dx = pts[i].x - pts[i - 1].x, dy = pts[i].y - pts[i - 1].y;
        if (dx < -kMaxBackStep) {
            if (back_steps++ < 5) ADD_FAILURE() << "jumps back from (" << pts[i - 1].x << ", " << pts[i - 1].y << ") to (" << pts[i].x << ", " << pts[i].y << ")";
        }
        if (std::hypot(dx, dy) > kMaxSegment) {
            if (long_segments++ < 5) ADD_FAILURE() << "long segment from (" << pts[i - 1].x << ", " << pts[i - 1].y << ") to (" << pts[i].x << ", " << pts[i].y << ")";
        }
    }
    EXPECT_EQ(back_steps, 0);
    EXPECT_EQ(long_segments, 0);
    EXPECT_EQ(near_edge, 0) << "points closer than " << kEdgeMargin << " px to the top or bottom edge";

    // Every drawn sample lies next to the chain: nothing of the track is left behind.
    std::map<int, std::vector<Point>> by_col;  // chain points bucketed by x / 8
    for (const auto& p : pts) by_col[int(p.x) / 8].push_back(p);
    int missed = 0;
    for (int x = 0; x < grid.width; x += 2) {
        for (int y = 0; y < grid.height; y += 2) {
            if (!grid.At(x, y)) continue;
            bool near = false;
            for (int b = x / 8 - 1; b <= x / 8 + 1 && !near; ++b) {
                auto it = by_col.find(b);
                if (it == by_col.end()) continue;
                for (const auto& p : it->second)
                    if (std::hypot(p.x - x, p.y - y) <= kMaxMiss) {
                        near = true;
                        break;
                    }
            }
            if (!near && missed++ < 5) ADD_FAILURE() << "drawn sample (" << x << ", " << y << ") is not on the wire";
        }
    }
    EXPECT_EQ(missed, 0);
}

TEST_P(ShippedLevel, BackdropCoversTheLevel) {
    // The backdrop moves at 0.75 of the camera, which follows the car to the
    // wire's right end and keeps it mid-window: anything smaller shows the
    // clear colour at the right or bottom edge.
    const plat::TImage track = plat::LoadImage((LevelDir(GetParam()) / "track.png").string(), -1);
    ASSERT_TRUE(track);
    const frost::DotGrid grid = frost::SampleTrack(*track->pixmaps[0]);
    const auto segs = frost::TraceTrack(grid);
    ASSERT_GE(segs.size(), 2u);
    float max_x = 0, max_y = 0;
    for (std::size_t i = 0; i + 1 < segs.size(); ++i) {
        max_x = std::max(max_x, segs[i].X2);
        max_y = std::max(max_y, segs[i].Y2);
    }
    const fs::path file = LevelDir(GetParam()) / "bg1.png";
    const plat::TImage bg = plat::LoadImage(file.string(), -1);
    ASSERT_TRUE(bg) << "cannot load " << file;
    EXPECT_GE(bg->width, 0.75f * max_x + 800) << file;
    EXPECT_GE(bg->height, 0.75f * max_y + 600) << file;
}

INSTANTIATE_TEST_SUITE_P(Frostline, ShippedLevel, ::testing::ValuesIn(LevelNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
