// Track tracing, settings lines and the track cache.
#include "tracing.h"

namespace frost {

std::size_t DotGrid::Count() const {
    std::size_t n = 0;
    for (auto d : dots) n += d;
    return n;
}

DotGrid SampleTrack(const plat::Pixmap&) { return {}; }
std::vector<CacheRecord> TraceTrackReference(DotGrid) { return {}; }
std::vector<CacheRecord> TraceTrack(const DotGrid&) { return {}; }
std::int32_t ParseSettingNumber(const std::string&) { return 0; }
bool ReadTrackCache(const plat::TStream&, std::vector<CacheRecord>&, std::string&) { return false; }
bool WriteTrackCache(const std::string&, const std::vector<CacheRecord>&, std::string&) { return false; }

}  // namespace frost
