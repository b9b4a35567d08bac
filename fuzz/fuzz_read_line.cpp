#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/stream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    plat::TStream s = plat::ReadMemory(data, size);
    std::size_t total = 0;
    // Every call consumes at least one byte until the end, so this ends.
    for (std::size_t guard = 0; !plat::Eof(s); ++guard) {
        std::string line = plat::ReadLine(s);
        total += line.size();
        if (line.find('\r') != std::string::npos || line.find('\n') != std::string::npos) std::abort();
        if (guard > size) std::abort();
    }
    if (total > size) std::abort();
    if (!plat::ReadLine(s).empty()) std::abort();  // at the end: empty text
    return 0;
}
