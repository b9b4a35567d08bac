/*
 * Parses arbitrary bytes, embedded NULs included, as one settings line; the result is only stored,
 * never checked.
 */
#include <cstddef>
#include <cstdint>
#include <string>

#include "tracing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string line(reinterpret_cast<const char*>(data), size);
    volatile std::int32_t n = frost::ParseSettingNumber(line);
    (void)n;
    return 0;
}
