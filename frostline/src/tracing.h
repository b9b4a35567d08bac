#pragma once
// Track tracing, settings lines and the track cache, as plain functions so
// that tests, benchmarks and fuzzers can call them without a running game.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/image.h"
#include "platform/stream.h"

namespace frost {

using TraceFloat = float;
using TraceInt = std::int32_t;

// One segment: start point and end point, in picture pixels.
struct CacheRecord {
    TraceFloat X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    bool operator==(const CacheRecord&) const = default;
};

// The sample grid of a track picture: one flag per even (x, y).
struct DotGrid {
    TraceInt width = 0;   // picture width in pixels
    TraceInt height = 0;  // picture height in pixels
    TraceInt cols = 0;    // (width + 1) / 2 sampled columns
    TraceInt rows = 0;    // (height + 1) / 2 sampled rows
    std::vector<std::uint8_t> dots;  // cols * rows, column-major (x outside)

    bool At(TraceInt x, TraceInt y) const { return dots[std::size_t(x / 2) * rows + y / 2] != 0; }
    void Set(TraceInt x, TraceInt y, bool v) { dots[std::size_t(x / 2) * rows + y / 2] = v ? 1 : 0; }
    std::size_t Count() const;
};

// Samples every second column and row: a dot wherever the 32-bit pixel is not 0.
DotGrid SampleTrack(const plat::Pixmap& pixels);

// The walk over the dots: every segment it appends, the closing segment to
// (0, 0) included as the last element. The reference scans the whole grid
// for every point; TraceTrack visits only the dots within reach and gives
// the same segments.
std::vector<CacheRecord> TraceTrackReference(DotGrid grid);
std::vector<CacheRecord> TraceTrack(const DotGrid& grid);

// A settings line as a number: white space, sign, then %binary, $hex or
// decimal digits; 32-bit wrapping; no digits give 0.
std::int32_t ParseSettingNumber(const std::string& line);

// Reads a whole cache stream. False (with the reason in `why`) when it cannot
// be used: empty, not a whole number of 16-byte records, fewer than three
// records, or a coordinate that is not finite or lies beyond +-1e7.
bool ReadTrackCache(const plat::TStream& in, std::vector<CacheRecord>& out, std::string& why);

// Writes the records to a temporary file beside `path` and renames it over
// `path` once complete. False (with the reason in `why`) when that fails;
// `path` is then left as it was.
bool WriteTrackCache(const std::string& path, const std::vector<CacheRecord>& records, std::string& why);

}  // namespace frost
