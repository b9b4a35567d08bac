// Track tracing, settings lines and the track cache.
#include "tracing.h"

#include <algorithm>
#include <cmath>

#include "game.h"

namespace frost {

namespace {

constexpr TraceInt kStepTrack = 2;    // spacing of the sample grid
constexpr TraceFloat kReach = 200.0f;  // a dot farther than this from the end point is out of reach

DotGrid MakeGrid(TraceInt width, TraceInt height) {
    DotGrid g;
    g.width = std::max(width, 0);
    g.height = std::max(height, 0);
    g.cols = (g.width + 1) / 2;
    g.rows = (g.height + 1) / 2;
    g.dots.assign(std::size_t(g.cols) * std::size_t(g.rows), 0);
    return g;
}

// Column 0 is consumed first: the chain starts at its lowest dot, or at
// (0, 0) when it has none.
void TakeStart(DotGrid& g, TraceFloat& lastX, TraceFloat& lastY) {
    lastX = 0;
    lastY = 0;
    if (g.cols == 0) return;
    for (TraceInt y = 0; y < g.height; y += kStepTrack) {
        if (g.At(0, y)) {
            lastX = 0;
            lastY = static_cast<TraceFloat>(y);
            g.Set(0, y, false);
        }
    }
}

}  // namespace

// A traced chain lies inside its picture (at most 16384 pixels a side), so a
// cache coordinate far beyond that was not written by a trace. Refusing it
// keeps every position of the level small enough that the car, the camera and
// the obstacles never overflow a float distance or an Int conversion, and that
// a cloud's 1-px and a falling obstacle's 4-px steps stay exact until they are
// out of sight (a Float counts whole pixels only up to 2^24).
namespace {
constexpr TraceFloat kMaxCacheCoordinate = 1e7f;
bool InCacheRange(TraceFloat v) { return v >= -kMaxCacheCoordinate && v <= kMaxCacheCoordinate; }
}  // namespace

std::size_t DotGrid::Count() const {
    std::size_t n = 0;
    for (auto d : dots) n += d;
    return n;
}

DotGrid SampleTrack(const plat::Pixmap& pixels) {
    DotGrid g = MakeGrid(pixels.width, pixels.height);
    for (TraceInt x = 0; x < g.width; x += kStepTrack)
        for (TraceInt y = 0; y < g.height; y += kStepTrack)
            g.Set(x, y, pixels.ReadPixel(x, y) != 0);
    return g;
}

std::vector<CacheRecord> TraceTrackReference(DotGrid g) {
    std::vector<CacheRecord> out;
    TraceFloat lastX, lastY;
    TakeStart(g, lastX, lastY);
    const TraceFloat w = static_cast<TraceFloat>(g.width);
    const TraceFloat h = static_cast<TraceFloat>(g.height);
    bool anyFree = true;
    while (anyFree) {
        anyFree = false;
        TraceFloat minDist = -1, curX = 0, curY = 0;
        for (TraceFloat x = 0; x < w; x += kStepTrack) {
            for (TraceFloat y = 0; y < h; y += kStepTrack) {
                const TraceInt ix = static_cast<TraceInt>(x), iy = static_cast<TraceInt>(y);
                if (!g.At(ix, iy)) continue;
                const TraceFloat d = getdistance(x, y, lastX, lastY);
                if (d > kReach) continue;
                if (minDist == -1 || d < std::fabs(minDist - 1)) {
                    curX = x;
                    curY = y;
                    minDist = d;
                } else if (d == minDist) {
                    g.Set(ix, iy, false);
                }
                anyFree = true;
            }
        }
        out.push_back({lastX, lastY, curX, curY});
        if (g.cols > 0 && g.rows > 0) g.Set(static_cast<TraceInt>(curX), static_cast<TraceInt>(curY), false);
        lastX = curX;
        lastY = curY;
    }
    return out;
}

std::vector<CacheRecord> TraceTrack(const DotGrid& grid) {
    DotGrid g = grid;
    std::vector<CacheRecord> out;
    TraceFloat lastX, lastY;
    TakeStart(g, lastX, lastY);

    // Live dots per sampled column, rows ascending: a pass visits only the
    // columns and rows within reach, in the grid's own x-then-y order, so it
    // meets every dot the full scan would meet within reach, in the same order.
    std::vector<std::vector<TraceInt>> live(std::size_t(g.cols));
    for (TraceInt c = 0; c < g.cols; ++c)
        for (TraceInt r = 0; r < g.rows; ++r)
            if (g.dots[std::size_t(c) * g.rows + r]) live[c].push_back(r * kStepTrack);

    bool anyFree = true;
    while (anyFree) {
        anyFree = false;
        TraceFloat minDist = -1, curX = 0, curY = 0;
        // End points are whole, so the box bounds are exact: a dot more than
        // 200 away on one axis is more than 200 away in all.
        const double lx = lastX, ly = lastY;
        const TraceInt cLo = std::max<TraceInt>(0, static_cast<TraceInt>(std::ceil((lx - kReach) / kStepTrack)));
        const TraceInt cHi = std::min<TraceInt>(g.cols - 1, static_cast<TraceInt>(std::floor((lx + kReach) / kStepTrack)));
        const TraceInt yLo = static_cast<TraceInt>(std::ceil(ly - kReach));
        const TraceInt yHi = static_cast<TraceInt>(std::floor(ly + kReach));
        for (TraceInt c = cLo; c <= cHi; ++c) {
            auto& rows = live[c];
            if (rows.empty()) continue;
            const TraceFloat x = static_cast<TraceFloat>(c * kStepTrack);
            std::size_t i = std::lower_bound(rows.begin(), rows.end(), yLo) - rows.begin();
            while (i < rows.size() && rows[i] <= yHi) {
                const TraceFloat y = static_cast<TraceFloat>(rows[i]);
                const TraceFloat d = getdistance(x, y, lastX, lastY);
                if (d > kReach) {
                    ++i;
                    continue;
                }
                anyFree = true;
                if (minDist == -1 || d < std::fabs(minDist - 1)) {
                    curX = x;
                    curY = y;
                    minDist = d;
                } else if (d == minDist) {
                    rows.erase(rows.begin() + std::ptrdiff_t(i));
                    continue;
                }
                ++i;
            }
        }
        out.push_back({lastX, lastY, curX, curY});
        if (anyFree) {
            auto& rows = live[static_cast<std::size_t>(curX) / kStepTrack];
            auto it = std::lower_bound(rows.begin(), rows.end(), static_cast<TraceInt>(curY));
            if (it != rows.end() && *it == static_cast<TraceInt>(curY)) rows.erase(it);
        }
        lastX = curX;
        lastY = curY;
    }
    return out;
}

std::int32_t ParseSettingNumber(const std::string& line) {
    std::size_t i = 0;
    const std::size_t n = line.size();
    while (i < n && (line[i] == ' ' || line[i] == '\t' || line[i] == '\v' || line[i] == '\f')) ++i;
    bool negative = false;
    if (i < n && (line[i] == '+' || line[i] == '-')) {
        negative = line[i] == '-';
        ++i;
    }
    // Unsigned so that overflow wraps as 32-bit arithmetic does.
    std::uint32_t v = 0;
    if (i < n && line[i] == '%') {
        for (++i; i < n && (line[i] == '0' || line[i] == '1'); ++i) v = v * 2u + std::uint32_t(line[i] - '0');
    } else if (i < n && line[i] == '$') {
        for (++i; i < n; ++i) {
            const char ch = line[i];
            std::uint32_t digit;
            if (ch >= '0' && ch <= '9') digit = std::uint32_t(ch - '0');
            else if (ch >= 'a' && ch <= 'f') digit = std::uint32_t(ch - 'a' + 10);
            else if (ch >= 'A' && ch <= 'F') digit = std::uint32_t(ch - 'A' + 10);
            else break;
            v = v * 16u + digit;
        }
    } else {
        for (; i < n && line[i] >= '0' && line[i] <= '9'; ++i) v = v * 10u + std::uint32_t(line[i] - '0');
    }
    if (negative) v = 0u - v;
    return static_cast<std::int32_t>(v);
}

bool ReadTrackCache(const plat::TStream& in, std::vector<CacheRecord>& out, std::string& why) {
    out.clear();
    if (!in) {
        why = "cannot be opened";
        return false;
    }
    if (plat::Eof(in)) {
        why = "is empty";
        return false;
    }
    try {
        while (!plat::Eof(in)) {
            CacheRecord r;
            r.X1 = plat::ReadFloat(in);
            r.Y1 = plat::ReadFloat(in);
            r.X2 = plat::ReadFloat(in);
            r.Y2 = plat::ReadFloat(in);
            if (!std::isfinite(r.X1) || !std::isfinite(r.Y1) || !std::isfinite(r.X2) || !std::isfinite(r.Y2)) {
                why = "holds a coordinate that is not a finite number (record " + std::to_string(out.size() + 1) + ")";
                out.clear();
                return false;
            }
            if (!InCacheRange(r.X1) || !InCacheRange(r.Y1) || !InCacheRange(r.X2) || !InCacheRange(r.Y2)) {
                why = "holds a coordinate beyond +-10000000 (record " + std::to_string(out.size() + 1) + ")";
                out.clear();
                return false;
            }
            out.push_back(r);
        }
    } catch (const plat::StreamReadError&) {
        why = "ends inside a record (its length is not a whole number of 16-byte records)";
        out.clear();
        return false;
    }
    if (out.size() < 3) {
        why = "holds " + std::to_string(out.size()) + (out.size() == 1 ? " record" : " records") +
              ", too few for a track (at least 3)";
        out.clear();
        return false;
    }
    return true;
}

bool WriteTrackCache(const std::string& path, const std::vector<CacheRecord>& records, std::string& why) {
    // Written beside the cache and renamed over it only when complete, so an
    // interrupted write never leaves a partial cache behind. The temporary
    // file is always a new one: a link planted under a fixed name would be
    // written through.
    const std::string prefix = path + ".tmp.";
    std::string tmp;
    plat::TStream s = plat::WriteTempFile(prefix, tmp);
    if (!s) {
        why = "cannot create a temporary file \"" + prefix + "*\"";
        return false;
    }
    for (const CacheRecord& r : records) {
        plat::WriteFloat(s, r.X1);
        plat::WriteFloat(s, r.Y1);
        plat::WriteFloat(s, r.X2);
        plat::WriteFloat(s, r.Y2);
    }
    plat::CloseStream(s);
    if (!plat::StreamOk(s)) {
        plat::DeleteFile(tmp);
        why = "cannot write \"" + tmp + "\"";
        return false;
    }
    if (!plat::RenameFile(tmp, path)) {
        plat::DeleteFile(tmp);
        why = "cannot replace \"" + path + "\"";
        return false;
    }
    return true;
}

}  // namespace frost
