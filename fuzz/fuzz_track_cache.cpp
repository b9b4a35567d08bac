#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/stream.h"
#include "tracing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<frost::CacheRecord> records;
    std::string why;
    if (frost::ReadTrackCache(plat::ReadMemory(data, size), records, why)) {
        // An accepted cache is whole records of finite coordinates, three or more.
        if (records.size() < 3 || records.size() * 16 != size) std::abort();
        for (const auto& r : records)
            if (!std::isfinite(r.X1) || !std::isfinite(r.Y1) || !std::isfinite(r.X2) || !std::isfinite(r.Y2))
                std::abort();
    } else if (why.empty()) {
        std::abort();  // a refused cache always says why
    }
    return 0;
}
